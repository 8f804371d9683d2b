/*
 * Stands in for the person during tests: shown messages, questions and picks are recorded in
 * public lists, answers come from queued scripts, and each warning, error, question or pick first
 * checks that no connection of the thread is inside a transaction.
 */
#include "ScriptedInteraction.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>
#ifdef VESK_TEST_LIBPQ
#include <libpq-fe.h>
#endif

namespace vesk::test {

// Asks each open connection not named in `except` for its native handle; SQLite is mid-transaction
// when autocommit is off, PostgreSQL (when built with libpq) when its status is not idle.
bool anyConnectionInTransaction(const QStringList &except)
{
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        if (except.contains(name))
            continue;
        // Passing false looks the connection up without opening it.
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() || !db.driver())
            continue;
        const QVariant handle = db.driver()->handle();
#ifdef VESK_TEST_LIBPQ
        if (db.driverName() == QLatin1String("QPSQL") && handle.isValid()
            && qstrcmp(handle.typeName(), "PGconn*") == 0) {
            PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
            if (conn && PQtransactionStatus(conn) != PQTRANS_IDLE)
                return true;
            continue;
        }
#endif
        if (db.driverName() != QLatin1String("QSQLITE"))
            continue;
        // The handle's type name is checked before the cast, so only a real sqlite3 pointer is
        // read out of the variant.
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            continue;
        sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
        if (raw && sqlite3_get_autocommit(raw) == 0)
            return true;
    }
    return false;
}

void ScriptedInteraction::guard(const char *what, const QString &text) const
{
    if (anyConnectionInTransaction(otherStations))
        ADD_FAILURE() << what << " shown while a transaction is open: " << text.toStdString();
}

void ScriptedInteraction::showWarning(const QString &text, const QString &)
{
    guard("warning", text);
    warnings << text;
    if (whileShown)
        whileShown(text);
}

void ScriptedInteraction::showError(const QString &text, const QString &title)
{
    guard("error", text);
    errors << text;
    errorTitles << title;
    if (whileShown)
        whileShown(text);
}

void ScriptedInteraction::showNotices(const QString &title, const QStringList &lines)
{
    noticeTitles << title;
    // The lines go through showWarning joined by newlines, so a notice also lands in warnings and
    // passes the guard and whileShown.
    showWarning(lines.join(u'\n'), title);
}

bool ScriptedInteraction::askQuestion(const QString &text, bool defaultAnswer)
{
    guard("question", text);
    questions << text;
    // Scripted answers are taken front first; once they run out, each question gets its default.
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

void ScriptedInteraction::showProgress(const QString &, int, int) {}

int ScriptedInteraction::askPick(const QString &title, const QStringList &options, int defaultIndex)
{
    guard("pick list", title);
    Q_UNUSED(options);
    return picks.isEmpty() ? defaultIndex : picks.takeFirst();
}

void ScriptedInteraction::refusedInsideTransaction(const QString &text)
{
    ADD_FAILURE() << "asked inside a write transaction: " << text.toStdString();
}

} // namespace vesk::test
