#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace vesk {

/// The statements behind the pending-titles screens: credit positions and
/// open titles of the stores, and the chain managers → representatives →
/// stores → titles. Each returns its SQL and fills the values to bind.
/// Figures of a store are counted once per list even when two
/// representatives share it.
namespace PendingTitles {

/// Titles of every store (storeId 0) or of one, by due date, store code,
/// invoice, title and instalment. Fields: UNI_DESRED, CLI_CODEXT,
/// PEN_NUMNOT, PEN_NUMTIT, PEN_NUMPAR, PEN_DATEMI, PEN_DATVEN, PEN_VLRTIT,
/// PEN_VLRABE, PEN_CLI_IDENTI, CLIENTE.
QString titlesSql(int storeId, QVariantList &values);
/// Titles of one store, newest due date first (the drill-down's last list).
QString storeTitlesSql(int storeId, QVariantList &values);

/// Managers: REP_CODGEA, REP_DESCRI, QTDTITULOS, PRIVENC, ULTVENC,
/// ACL_TITAVC, ACL_TITVEN.
QString managersSql(QVariantList &values);
/// Representatives of a manager: REP_CODEXT, REP_DESCRI, QTDTITULOS,
/// PRIVEN, ULTVEN, ACL_TITAVC, ACL_TITVEN, REP_IDENTI, REP_CODGEA.
QString representativesSql(const QString &managerCode, QVariantList &values);
/// Stores of a representative (repId > 0) or every store with a credit
/// position (repId 0): CLI_CODEXT, CLI_RAZSOC, ACL_LIMCRE, ACL_CREUTI,
/// ACL_CREDSP, ACL_TITAVC, ACL_TITVEN, CLI_IDENTI, CLI_CNPJ, REP, GEA_DESCRI.
QString storesSql(int repId, QVariantList &values);

/// The advanced search's scopes.
enum class Scope { Store, RepresentativeStores, Manager, AllManagers };
/// Fields: unidade, loja, notafiscal, titulo, parcela, emitido,
/// vencimento, valor, emaberto, cliente, gerente, representante, PEN_CLI_IDENTI.
QString advancedSql(Scope scope, const QVariant &key, QVariantList &values);

/// Whether a title is overdue on `today` (due before it; due today is not).
bool isOverdue(const QVariant &dueDate, const QDate &today);

} // namespace PendingTitles
} // namespace vesk

namespace vesk::PendingTitles {
/// The store filter of the drill-down: the name and CNPJ contain the text,
/// the code starts with it.
bool matchesStoreFilter(const QString &code, const QString &name, const QString &cnpj, const QString &text);
/// The advanced search's due-date filter: 0 every title, 1 "A VENCER"
/// (due today or later), 2 "VENCIDOS" (due before today).
bool matchesDueFilter(const QVariant &dueDate, int filter, const QDate &today);
} // namespace vesk::PendingTitles
