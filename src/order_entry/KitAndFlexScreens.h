#pragma once

namespace vesk {

class Interaction;
class TdmVesk;

/// Gives the order screen its kit choice ("Pesquisa de Kits", then the
/// chosen kit's items and term) and its flex dialog ("Flex do Produto",
/// then the item posted with the value). `dm` and `ui` must outlive every
/// order screen opened afterwards; the shell does this once for the run.
void RegisterKitAndFlexScreens(TdmVesk &dm, Interaction &ui);

} // namespace vesk
