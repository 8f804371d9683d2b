/*
 * Exports a pending-titles grid to a new spreadsheet file, then tries to open it. A busy cursor
 * covers the export. `excelFileName` and `ExportGridToExcel` do the writing. `openWithDesktop`
 * then hands the file to the desktop, or a warning gives its path.
 */
#include "GridExport.h"

#include "screens/InquiryGrid.h"
#include "common/Clock.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/VeskError.h"
#include "common/ui/TesLib.h"

#include <QApplication>
#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>

namespace vesk {

namespace {

bool openFile(const QString &path)
{
    // Both xdg tools must be on the PATH, or the file is reported as not opened.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (opener.isEmpty() || mime.isEmpty())
        return false;
    // xdg-open "succeeds" even when nothing is registered for the type:
    // ask first whether a program takes spreadsheets.
    QProcess query;
    query.start(mime, {QStringLiteral("query"), QStringLiteral("default"),
                       QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")});
    // A query still running after 5 seconds, a non-zero exit code or empty output all count as "no
    // program". For example, the file is then only reported with its path.
    if (!query.waitForFinished(5000) || query.exitCode() != 0 || query.readAllStandardOutput().trimmed().isEmpty())
        return false;
    // The file's name has blanks: quoted for the command line (a quote
    // inside is written three times, as the splitter reads it).
    QString quoted = path;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return RunProgram(opener + QStringLiteral(" \"") + quoted + QLatin1Char('"'));
}

} // namespace

// Tests can assign another opener. An empty function also sends the user to the warning with the
// path.
std::function<bool(const QString &path)> openWithDesktop = &openFile;

QString ExportGridAndOpen(const GridModel &model, ExcelList list, const QString &title, const QString &dataDir, Interaction &ui)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString path;
    try {
        ExcelGrid grid;
        grid.list = list;
        grid.fields = model.fields();
        grid.rows = model.allRows();
        grid.title = title;
        // The stamp includes milliseconds, so exports made in the same second still get separate
        // files.
        path = excelFileName(dataDir, list, Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
        ExportGridToExcel(grid, path);
    } catch (const VeskError &e) {
        QApplication::restoreOverrideCursor();
        ui.error(FailureLog::shown(e));
        return QString();
    }
    QApplication::restoreOverrideCursor();
    if (!openWithDesktop || !openWithDesktop(path))
        ui.warning(QStringLiteral("Nenhum programa de planilhas está associado a arquivos .xlsx neste computador.\n"
                                  "A planilha foi gravada em:\n") + path);
    return path;
}

} // namespace vesk
