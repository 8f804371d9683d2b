#pragma once

namespace vesk {

class Interaction;
class TdmVesk;

/// Shows "Validação de Acesso" and logs a user on; fills the user fields of
/// TGlobal. Returns whether a user is logged on.
bool RunLogon(TdmVesk &dm, Interaction &ui);

} // namespace vesk
