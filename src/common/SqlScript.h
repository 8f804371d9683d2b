#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace vesk {

/// Runs the SQL files the project keeps in the repository.
namespace SqlScript {

/// Cuts a script into statements: a statement ends with ";" at the end of a
/// line outside quotes; whole-line "--" comments are dropped.
QStringList split(const QString &script);
/// Runs every statement; throws DbError (the failing statement is in its
/// detail, not in the message).
void run(const QSqlDatabase &db, const QString &script);

} // namespace SqlScript
} // namespace vesk
