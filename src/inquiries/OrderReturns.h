#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace vesk {

/// What the distributor sent back for one order: its pre-invoices and
/// invoices, their items and the sums over all of them. A return belongs to
/// the order with the same number and store whose calendar day it carries;
/// times are ignored.
namespace OrderReturns {

struct Key {
    QString number;
    int storeId = 0;
    QDate day;
    QVariantList values() const;
};

struct Header {
    bool found = false;
    QString RPD_PEDPAL;
    QString RPD_DATPED;
    QString PED_PEDIMP;
    QString PED_DATIMP;
    QString PED_EXTERN;
    QString PED_UNI_DESCRI;
    QString PED_TIP_DESCRI;
    QString PED_CPG_DESCRI;
    QString PED_CLI_DESCRI;
};

struct Totals {
    double RPD_TOTBRT = 0;
    double RPD_TOTFAT = 0;
    double RPD_DESFAT = 0;
    double RPD_TOTREP = 0;
    double RPD_TOTLIQ = 0;
    double RPD_ICMSTV = 0;
    double RPD_VLRIPI = 0;
};

Header loadHeader(const QSqlDatabase &db, const Key &key);
Totals loadTotals(const QSqlDatabase &db, const Key &key);
/// The order's returns ordered by service date; values: Key::values().
QString returnsSql();
/// Their items, grouped by pre-invoice and invoice; values: Key::values().
QString itemsSql();

/// How an item was served, the legend's first three entries.
enum BillingIcon { BilledFull = 0, BilledShort = 1, Missing = 2 };
BillingIcon billingIcon(double ordered, double billed);
/// Why it was cut: -1 none, else the legend's entries below "Motivos de corte:".
enum CutIcon { NoCut = -1, BillingCut = 3, OutOfStock = 4 };
CutIcon cutIcon(const QString &situation);

/// The import lines of the header: "Ped. importado em ..." and
/// "Número interno: ...", empty when the order was not bought by file.
QString importedLine(const Header &h);
QString externalLine(const Header &h);

/// A return date as shown, "dd/mm/yyyy hh:nn"; the placeholder year 1
/// (an issue date not yet known) shows empty.
QString dateText(const QVariant &value);

} // namespace OrderReturns
} // namespace vesk
