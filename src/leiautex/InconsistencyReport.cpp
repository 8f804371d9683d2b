/*
 * Writes the lines of an inconsistency report to a text file, after checking that the
 * installation's configuration file names an existing server folder and a machine. The overload
 * without a time takes it from the clock; the other takes it as given, and that one moment fixes
 * both the file name and the header's dates. A five-line header (a blank, the creation time, the
 * machine, a blank, a title line) goes before the report lines. Every outcome is shown through
 * `ui`; an empty return means no file was written.
 */
#include "InconsistencyReport.h"

#include "MaskFormatter.h"
#include "common/Clock.h"
#include "common/CodePage.h"
#include "common/IniFile.h"
#include "common/Interaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vesk::leiautex::InconsistencyReport {

namespace {

// The configuration file of the installation, found without regard to the
// case of its name.
QString configFile(const QString &programFolder)
{
    // Only plain files are listed and compared case-insensitively, so "confdb.ini" is found too;
    // the first match in listing order wins, and a missing folder or no match gives an empty path.
    const QDir dir(programFolder);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &e : entries)
        if (e.compare(QLatin1String("ConfDB.Ini"), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return QString();
}

} // namespace

QString write(const QString &programFolder, const QStringList &reportLines, Interaction &ui)
{
    return write(programFolder, reportLines, ui, Clock::now());
}

QString write(const QString &programFolder, const QStringList &reportLines, Interaction &ui, const QDateTime &now)
{
    // Each configuration check stops before any folder or file is created.
    const QString confPath = configFile(programFolder);
    if (confPath.isEmpty()) {
        ui.error(QStringLiteral("Arquivo de configurações não encontrado."));
        return QString();
    }
    const IniFile conf(confPath);
    const QString server = conf.value(QStringLiteral("Vesk"), QStringLiteral("PathServer")).trimmed();
    if (server.isEmpty() || !QFileInfo(server).isDir()) {
        ui.error(QStringLiteral("Erro ao buscar caminho do servidor."));
        return QString();
    }
    const QString machine = conf.value(QStringLiteral("Vesk"), QStringLiteral("Maquina")).trimmed();
    if (machine.isEmpty()) {
        ui.error(QStringLiteral("Erro ao buscar o tipo da maquina."));
        return QString();
    }

    // When "REL" cannot be made, the report goes straight into the program folder, after two
    // warnings.
    QString folder = QDir(programFolder).filePath(QStringLiteral("REL"));
    if (!QDir().mkpath(folder)) {
        ui.warning(QStringLiteral("A pasta %1 não pode ser criada.").arg(folder));
        ui.warning(QStringLiteral("Usando diretório ") + programFolder + u'.');
        folder = programFolder;
    }
    // The name carries no year, so a later report with the same month, day, hour and minute
    // replaces the earlier file.
    const QString path = QDir(folder).filePath(
        QStringLiteral("REL") + MaskFormatter::dateTime(QStringLiteral("mmddhhnn"), now) + QStringLiteral(".TXT"));

    QStringList lines;
    lines << QString()
          << QStringLiteral("Arquivo criado em.: ") + MaskFormatter::dateTime(QStringLiteral("dd/mm/yy hh:nn"), now)
          << QStringLiteral("Rodando no........: ") + machine
          << QString()
          << MaskFormatter::dateTime(QStringLiteral("dd/mm/yyyy hh:nn"), now) + QStringLiteral(" - ") + machine
                 + QStringLiteral(" - Leiautex.");
    lines << reportLines;

    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed write
    // leaves no partial report under the final name.
    QSaveFile file(path);
    QString failure;
    if (!file.open(QIODevice::WriteOnly))
        failure = file.errorString();
    else {
        // The join leaves the last line without a break, so one more CRLF is added.
        file.write(CodePage::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        if (!file.commit())
            failure = file.errorString();
    }
    // A failure to open and a failure to commit both end in the same message, with Qt's error text
    // at the end.
    if (!failure.isEmpty()) {
        ui.error(QStringLiteral("Ocorreu erro na geração do arquivo de relatório de inconsistências. \r\n"
                                "Entre em contato com o suporte.\r\nCódigo do erro: ") + failure);
        return QString();
    }
    // Success is shown through `warning`, not `error`.
    ui.warning(QStringLiteral("Arquivo do relatório de inconsistências gerado com sucesso na pasta:\r\n") + path);
    return path;
}

} // namespace vesk::leiautex::InconsistencyReport
