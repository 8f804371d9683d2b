#pragma once

#include <QApplication>

#include <functional>

namespace vesk {

class Interaction;

/// The program's application object. No failure may leave a slot or an
/// event handler through the event loop (Qt is not built for it): one that
/// does, a lack of memory included, is caught here, shown, and the program
/// goes on. Slots still catch what they expect; this is the last net.
class VeskApplication : public QApplication {
public:
    VeskApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    /// Runs one delivery; a failure out of it is shown through `ui` and
    /// counts as not handled.
    static bool deliver(const std::function<bool()> &delivery, Interaction &ui);
};

} // namespace vesk
