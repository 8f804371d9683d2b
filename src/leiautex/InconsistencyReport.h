#pragma once


#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vesk {
class Interaction;
}

namespace vesk::leiautex {

/// The report file every library screen writes from its report pane
/// ("Gravar relatório"): "REL" + "mmddhhnn" + ".TXT" in the program
/// folder's "REL" folder.
namespace InconsistencyReport {

/// Writes the report; shows the outcome through `ui`. Returns the file's
/// path, or an empty text when nothing was written.
QString write(const QString &programFolder, const QStringList &reportLines, Interaction &ui, const QDateTime &now);
/// As above, at the clock's now.
QString write(const QString &programFolder, const QStringList &reportLines, Interaction &ui);

} // namespace InconsistencyReport
} // namespace vesk::leiautex
