#pragma once

#include <QString>
#include <QStringList>

namespace vesk {

/// Where an installation keeps what it writes (the configuration file
/// "ConfDb.ini", the database, TMP, BKP, IMG, IMGMKT, Pedidos, Retornos,
/// LOG, the cache files), apart from where the program's own files are
/// installed.
///
/// The rule, in order: the folder named by VESK_HOME; the program's own
/// folder when it is writable and already holds "ConfDb.ini" or
/// "VeskData.db" (a build folder, an installation copied to a folder of its
/// own); otherwise the person's data folder, $XDG_DATA_HOME/Vesk or
/// ~/.local/share/Vesk. The program sets VESK_HOME for itself at start, so
/// the layout library it loads and the programs it starts use the same
/// folder.
namespace DataFolder {

enum class Source { Environment, ProgramFolder, PersonalFolder };

struct Place {
    QString folder; // absolute, without a trailing separator
    Source source = Source::PersonalFolder;
};

inline constexpr const char *EnvironmentName = "VESK_HOME";

/// The rule on given values (empty texts for unset variables).
Place choose(const QString &programFolder, const QString &veskHome, const QString &xdgDataHome,
             const QString &home);

/// The rule with this process's environment and program folder.
Place locate();

/// locate(); then creates the folder and sets VESK_HOME for this process.
/// Throws VeskError when the folder cannot be created.
Place establish();

/// The installation's folder for files it writes: VESK_HOME when set, else
/// locate().
QString current();

/// The folder of the running program.
QString programFolder();

/// Where a program file shipped beside the program or into the system's
/// configuration may be found, in the order to try: the program's folder,
/// then "etc/vesk" of the installation prefix, then /etc/vesk.
QStringList configurationCandidates(const QString &programFolder, const QString &fileName);

/// Where a library shipped with the program may be found: the program's
/// folder, then "lib/vesk" of the installation prefix.
QStringList libraryCandidates(const QString &programFolder, const QString &fileName);

/// The first of `candidates` that exists; empty when none does.
QString firstExisting(const QStringList &candidates);

/// "VESK_HOME", "pasta do programa" or "pasta pessoal de dados".
QString describe(Source source);

} // namespace DataFolder
} // namespace vesk
