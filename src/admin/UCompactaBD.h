#pragma once

#include "app/DatabaseMaintenance.h"

#include <QWidget>

class QLabel;

namespace vesk {

/// "Aguarde....": the borderless white window shown while the database is
/// maintained at start and at exit. It paints each step at once and takes
/// no input (the run processes no events while it writes).
class TfrmCompactaBD : public QWidget, public DatabaseMaintenance::WaitDisplay {
    Q_OBJECT
public:
    explicit TfrmCompactaBD(QWidget *parent = nullptr);

    void setTitle(const QString &text) override;
    void setStep(const QString &text, bool done) override;

    QLabel *label1 = nullptr;
    QLabel *lblLimpeza = nullptr;

private:
    void paintNow();
};

} // namespace vesk
