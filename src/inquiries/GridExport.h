#pragma once

#include "ExcelExport.h"

#include <QString>

#include <functional>

namespace vesk {

class GridModel;
class Interaction;

/// The "Exportar grade para Excel" of the pending-titles screens: writes
/// the grid's rows to a new workbook in the data folder's "Planilhas" and
/// opens it with the desktop's program for spreadsheets; where no program
/// opens it, the file's path is shown. Errors are shown, never thrown.
/// Returns the file written, or empty.
QString ExportGridAndOpen(const GridModel &model, ExcelList list, const QString &title, const QString &dataDir,
                          Interaction &ui);

/// Opens a file with the desktop's program for its type; false when no
/// program is registered for it. Tests replace it.
extern std::function<bool(const QString &path)> openWithDesktop;

} // namespace vesk
