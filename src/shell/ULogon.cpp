#include "ULogon.h"

#include "ULogFile.h"
#include "UDmVesk.h"

namespace vesk {

bool RunLogon(TdmVesk &dm, Interaction &)
{
    // The logon dialog is not wired yet: record that start-up got here.
    try {
        TLogFile(dm.programDir()).WriteLog(QStringLiteral("Validação de Acesso: banco aberto, configurações carregadas"));
    } catch (const VeskError &) {
    }
    return false;
}

} // namespace vesk
