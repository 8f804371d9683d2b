/*
 * Writes the daily log file. folder() and fileFor() derive the path from the program folder. Each
 * WriteLog creates the folder when needed, opens the file of the event's day for append, writes
 * one CRLF-ended line encoded through CodePage, and flushes before the file closes. Every failure
 * becomes a VeskError.
 */
#include "ULogFile.h"

#include "common/Clock.h"
#include "common/CodePage.h"
#include "common/DataFolder.h"
#include "common/VeskError.h"

#include <QDir>
#include <QFile>

namespace vesk {

TLogFile::TLogFile(QString programDir) : m_programDir(std::move(programDir))
{
    // Without a folder of its own, the log goes to the installation's.
    if (m_programDir.isEmpty())
        m_programDir = DataFolder::current();
}

QString TLogFile::folder() const
{
    // The trailing slash lets fileFor append a file name directly.
    return QDir(m_programDir).filePath(QStringLiteral("LOG")) + u'/';
}

QString TLogFile::fileFor(const QDate &day) const
{
    // 13 December 2026 gives "Log131226.TXT".
    return folder() + QStringLiteral("Log") + day.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".TXT");
}

void TLogFile::WriteLog(const QString &message) const
{
    WriteLog(message, Clock::now());
}

void TLogFile::WriteLog(const QString &message, const QDateTime &at) const
{
    if (!QDir().mkpath(folder()))
        throw VeskError(QStringLiteral("Erro de E/S ao criar a pasta de log %1").arg(folder()));
    // The file comes from the event's own date, so a back-dated line goes into that day's file.
    QFile f(fileFor(at.date()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw VeskError(QStringLiteral("Erro de E/S ao gravar o log %1: %2").arg(f.fileName(), f.errorString()));
    const QString line = at.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral(" # Vesk # ") + message
                         + QStringLiteral("\r\n");
    const QByteArray bytes = CodePage::encode(line);
    // A short write and a failed flush are both reported.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw VeskError(QStringLiteral("Erro de E/S ao gravar o log %1: %2").arg(f.fileName(), f.errorString()));
}

} // namespace vesk
