/*
 * Cuts an SQL script into statements line by line and runs them in order through Sql::exec. Each
 * statement is prepared on its own, and the first failure stops the run with a DbError.
 */
#include "SqlScript.h"

#include "Sql.h"

namespace vesk::SqlScript {

QStringList split(const QString &script)
{
    QStringList statements;
    QString current;
    bool inQuote = false;
    // Windows line ends are made plain first, so a line's trimmed end is its real end.
    const QStringList lines = QString(script).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString &line : lines) {
        if (!inQuote && line.trimmed().startsWith(QStringLiteral("--")))
            continue;
        for (QChar c : line)
            if (c == u'\'')
                inQuote = !inQuote;
        current += line + u'\n';
        if (!inQuote && line.trimmed().endsWith(u';')) {
            QString stmt = current.trimmed();
            // Drops the closing semicolon. For example, "a;\n-- x\nb" gives "a" and "b".
            stmt.chop(1);
            if (!stmt.trimmed().isEmpty())
                statements << stmt;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

void run(const QSqlDatabase &db, const QString &script)
{
    for (const QString &stmt : split(script))
        Sql::exec(db, stmt);
}

} // namespace vesk::SqlScript
