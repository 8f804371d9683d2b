#pragma once

#include <QString>

#include <functional>

namespace vesk {

/// The first start of an installation whose folder has no database yet:
/// a new empty database with its base data, one with demonstration data,
/// or "ConfDb.ini" pointed at a database that already exists, as a file or
/// on a PostgreSQL server. What was chosen stays: the database made, or the
/// configuration written.
namespace FirstStart {

enum class Choice { Empty, Demonstration, Existing, Server };

/// The database the installation at `home` opens: "DataSource" of its
/// "ConfDb.ini", else "VeskData.db" in `home`.
QString databaseFile(const QString &home);

/// Whether the installation at `home` has no database yet: no server and
/// no "DataSource" configured, and no "VeskData.db". A configured file that is
/// missing is not a first start (a network folder may be away): the start
/// reports it instead.
bool needed(const QString &home);

/// A new database with the base data, "VeskData.db" in `home`. Throws
/// VeskError; nothing is left behind on failure.
void createEmpty(const QString &home);

/// The demonstration data set, "VeskData.db" in `home`, made by
/// `batchProgram` ("vesk-batch"); `waiting` is called now and then while it
/// runs, without events, so that the caller keeps its window painted.
/// Throws VeskError; nothing is left behind on failure.
void createDemonstration(const QString &home, const QString &batchProgram, const std::function<void()> &waiting);

/// Points the installation's "ConfDb.ini" at `database` once it has proved
/// to be a database of this system and of this version. Throws VeskError.
void useExisting(const QString &home, const QString &database);

/// Points the installation's "ConfDb.ini" at a database on a PostgreSQL
/// server, given as "postgresql://user@host:port/database", once it has
/// proved to be a database of this system and of this version. The
/// password is never written there nor taken from the address: it comes
/// from the shipped configuration or the environment, as at every start.
/// Throws VeskError; the configuration is then left as it was.
void useServer(const QString &home, const QString &address);

/// "vesk-batch" installed beside the running program.
QString batchProgram();

} // namespace FirstStart
} // namespace vesk
