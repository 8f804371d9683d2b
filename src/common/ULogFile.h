#pragma once

#include <QDateTime>
#include <QString>

namespace vesk {

/// The daily application log: the installation's folder + "LOG/", one file a day
/// ("Log" + ddMMyy + ".TXT"), one line an event. Each write opens, appends
/// and closes, so a line is on disk when WriteLog returns and two
/// installations sharing the folder do not lose each other's lines.
class TLogFile {
public:
    explicit TLogFile(QString programDir = QString());

    /// Appends "DD/MM/YYYY HH:NN # Vesk # " + message; throws VeskError on
    /// an I/O failure.
    void WriteLog(const QString &message) const;
    void WriteLog(const QString &message, const QDateTime &at) const;

    QString folder() const;
    QString fileFor(const QDate &day) const;

private:
    QString m_programDir;
};

} // namespace vesk
