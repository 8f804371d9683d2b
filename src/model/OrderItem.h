#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <variant>
#include <vector>

namespace vesk {

/// One row of `TPD_ITEPED`: a product in an order. Product-list rows use
/// the same structure, so that a row is priced exactly like an item.
struct OrderItem {
    // Identity.
    QString ITP_PED_PEDPAL;
    int ITP_PRO_IDENTI = 0;
    QString ITP_PRO_CODEXT;

    // Copy of the product.
    QString ITP_PRO_DESCRI;
    int ITP_FOR_IDENTI = 0;
    QString ITP_EMBVEN;
    double ITP_QTDEMB = 0;
    QString ITP_SIGPOR;
    QString ITP_SITPRO;

    double ITP_QTDPED = 0;
    double ITP_COMFAL = 0;

    // Prices, discounts, pass-on, taxes, kit and flex values.
    double ITP_VLRTAB = 0;
    double ITP_AJTPRC = 0;
    double ITP_ORIVEN = 0;
    double ITP_ORIPER = 0;
    double ITP_ORIDES = 0;
    double ITP_ORIFAT = 0;
    double ITP_ORILIQ = 0;
    double ITP_VLRVEN = 0;
    double ITP_VLRFAT = 0;
    double ITP_PMAXIC = 0;
    double ITP_PERDES = 0;
    int ITP_PRZITE = 0;
    QString ITP_PROMOC = QStringLiteral("N");
    double ITP_VLRDES = 0;
    double ITP_VLRLIQ = 0;
    double ITP_DISFLX = 0;
    double ITP_ACRFLX = 0;
    double ITP_AJTFLX = 0;
    double ITP_SLDFLX = 0;
    double ITP_PERREP = 0;
    double ITP_VLRREP = 0;
    double ITP_ALQICM = 0;
    double ITP_BASICM = 0;
    double ITP_VLRICM = 0;
    double ITP_BASIPI = 0;
    double ITP_ALQIPI = 0;
    double ITP_VLRIPI = 0;
    double ITP_ICMSTA = 0;
    double ITP_ICMSTB = 0;
    double ITP_ICMSTV = 0;
    double ITP_ICMRTA = 0;
    double ITP_ICMRTB = 0;
    double ITP_ICMRTV = 0;
    std::optional<int> ITP_CPG_IDENTI;
    QString ITP_CORREP;
    int ITP_TOTIMD = 0;
    double ITP_AUTPER = 0;
    double ITP_VLRIFL = 0;
    double ITP_IFLAPL = 0;
    double ITP_KITDFO = 0;
    double ITP_KITDDI = 0;
    double ITP_KITDPR = 0;
    double ITP_KITVPR = 0;
    double ITP_KITDCP = 0;
    double ITP_KITDCB = 0;
    double ITP_PMCST = 0;

    // Messages, state, audit.
    QString ITP_MSGERR;
    QString ITP_STATUS;
    int ITP_USUALT = 0;
    QString ITP_DATALT;

    /// Every price, discount, tax, pass-on and flex value to 0, no term,
    /// no promotion: a new row, or an item that cannot be sold.
    void ZeroValues();

    /// Name of the first value column that holds NaN or infinity, or empty.
    QString FirstNonFiniteColumn() const;

    /// A column's value by name (NULL for an empty optional); invalid
    /// QVariant for an unknown name.
    QVariant value(const QString &column) const;
    /// Writes a column by name; false for an unknown name or a value that
    /// does not convert.
    bool setValue(const QString &column, const QVariant &v);

    /// Whether the column is a floating-point column.
    static bool isRealColumn(const QString &column);

    struct Column {
        const char *name;
        std::variant<double OrderItem::*, int OrderItem::*, QString OrderItem::*, std::optional<int> OrderItem::*> member;
        bool price; // a value column that pricing writes (zeroed for unavailable items)
    };
    /// Every column of `TPD_ITEPED`, in table order.
    static const std::vector<Column> &columns();
};

} // namespace vesk
