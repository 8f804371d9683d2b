#include "VeskApplication.h"

#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/VeskError.h"
#include "common/ui/MessageBoxInteraction.h"

#include <new>

namespace vesk {

VeskApplication::VeskApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool VeskApplication::notify(QObject *receiver, QEvent *event)
{
    static MessageBoxInteraction boxes;
    return deliver([&] { return QApplication::notify(receiver, event); }, boxes);
}

bool VeskApplication::deliver(const std::function<bool()> &delivery, Interaction &ui)
{
    // The failure has unwound whatever transaction was open (they roll
    // back on destruction): the message comes after the rollback.
    QString message;
    try {
        return delivery();
    } catch (const VeskError &e) {
        // The person reads the cause; a database failure's statement goes
        // to the log.
        message = FailureLog::shown(e);
    } catch (const std::bad_alloc &) {
        message = QStringLiteral("Memória insuficiente para concluir a operação.");
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = QStringLiteral("Erro desconhecido.");
    }
    try {
        ui.error(QStringLiteral("A operação não foi concluída: ") + message);
    } catch (...) {
    }
    return false;
}

} // namespace vesk
