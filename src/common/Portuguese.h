#pragma once

class QCoreApplication;

namespace vesk {

/// Brazilian Portuguese for the whole run: the default locale (numbers
/// "1.234,56", dates "dd/mm/aaaa", month and day names) and Qt's own texts
/// in standard buttons and dialogs ("Sim", "Não", "Cancelar", the file
/// and print dialogs), from Qt's "qtbase_pt_BR" translation. Returns false
/// when that translation could not be found; the program then runs with
/// Qt's own texts in English.
bool installPortuguese(QCoreApplication &app);

} // namespace vesk
