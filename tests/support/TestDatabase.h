#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

namespace vesk::test {

/// A real database file of this system in a temporary folder, created from
/// the shipped schema, with its own open connection.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    QSqlDatabase &db() { return m_db; }
    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }

    /// Runs one statement with bound values; fails the test on error.
    void exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    /// Closes this connection (before code under test opens the file).
    void close();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QSqlDatabase m_db;
};

} // namespace vesk::test
