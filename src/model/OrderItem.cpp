/*
 * Gives OrderItem a column table and name-based access built on it. Each entry names a
 * `TPD_ITEPED` column, points at its member and flags whether pricing writes it. `findColumn`
 * resolves names, and `value`, `setValue` and `isRealColumn` dispatch on the member's type with
 * `std::visit`. `ZeroValues` and `FirstNonFiniteColumn` walk the same table, so a column added
 * there reaches all of them.
 */
#include "OrderItem.h"

#include <cmath>

namespace vesk {

const std::vector<OrderItem::Column> &OrderItem::columns()
{
    // The third field marks the columns that `ZeroValues` clears. ITP_CPG_IDENTI is marked, but as
    // an optional it is not touched by that loop.
    static const std::vector<Column> cols = {
        {"ITP_PED_PEDPAL", &OrderItem::ITP_PED_PEDPAL, false},
        {"ITP_PRO_IDENTI", &OrderItem::ITP_PRO_IDENTI, false},
        {"ITP_EMBVEN", &OrderItem::ITP_EMBVEN, false},
        {"ITP_QTDEMB", &OrderItem::ITP_QTDEMB, false},
        {"ITP_QTDPED", &OrderItem::ITP_QTDPED, false},
        {"ITP_VLRTAB", &OrderItem::ITP_VLRTAB, true},
        {"ITP_AJTPRC", &OrderItem::ITP_AJTPRC, true},
        {"ITP_ORIVEN", &OrderItem::ITP_ORIVEN, true},
        {"ITP_ORIPER", &OrderItem::ITP_ORIPER, true},
        {"ITP_ORIDES", &OrderItem::ITP_ORIDES, true},
        {"ITP_ORIFAT", &OrderItem::ITP_ORIFAT, true},
        {"ITP_ORILIQ", &OrderItem::ITP_ORILIQ, true},
        {"ITP_VLRVEN", &OrderItem::ITP_VLRVEN, true},
        {"ITP_VLRFAT", &OrderItem::ITP_VLRFAT, true},
        {"ITP_PMAXIC", &OrderItem::ITP_PMAXIC, true},
        {"ITP_PERDES", &OrderItem::ITP_PERDES, true},
        {"ITP_PRZITE", &OrderItem::ITP_PRZITE, true},
        {"ITP_PROMOC", &OrderItem::ITP_PROMOC, true},
        {"ITP_VLRDES", &OrderItem::ITP_VLRDES, true},
        {"ITP_VLRLIQ", &OrderItem::ITP_VLRLIQ, true},
        {"ITP_DISFLX", &OrderItem::ITP_DISFLX, true},
        {"ITP_ACRFLX", &OrderItem::ITP_ACRFLX, true},
        {"ITP_AJTFLX", &OrderItem::ITP_AJTFLX, true},
        {"ITP_SLDFLX", &OrderItem::ITP_SLDFLX, true},
        {"ITP_PERREP", &OrderItem::ITP_PERREP, true},
        {"ITP_VLRREP", &OrderItem::ITP_VLRREP, true},
        {"ITP_ALQICM", &OrderItem::ITP_ALQICM, true},
        {"ITP_BASICM", &OrderItem::ITP_BASICM, true},
        {"ITP_VLRICM", &OrderItem::ITP_VLRICM, true},
        {"ITP_BASIPI", &OrderItem::ITP_BASIPI, true},
        {"ITP_ALQIPI", &OrderItem::ITP_ALQIPI, true},
        {"ITP_VLRIPI", &OrderItem::ITP_VLRIPI, true},
        {"ITP_ICMSTA", &OrderItem::ITP_ICMSTA, true},
        {"ITP_ICMSTB", &OrderItem::ITP_ICMSTB, true},
        {"ITP_ICMSTV", &OrderItem::ITP_ICMSTV, true},
        {"ITP_ICMRTA", &OrderItem::ITP_ICMRTA, true},
        {"ITP_ICMRTB", &OrderItem::ITP_ICMRTB, true},
        {"ITP_ICMRTV", &OrderItem::ITP_ICMRTV, true},
        {"ITP_SITPRO", &OrderItem::ITP_SITPRO, false},
        {"ITP_SIGPOR", &OrderItem::ITP_SIGPOR, false},
        {"ITP_COMFAL", &OrderItem::ITP_COMFAL, false},
        {"ITP_MSGERR", &OrderItem::ITP_MSGERR, false},
        {"ITP_STATUS", &OrderItem::ITP_STATUS, false},
        {"ITP_USUALT", &OrderItem::ITP_USUALT, false},
        {"ITP_DATALT", &OrderItem::ITP_DATALT, false},
        {"ITP_CPG_IDENTI", &OrderItem::ITP_CPG_IDENTI, true},
        {"ITP_PRO_CODEXT", &OrderItem::ITP_PRO_CODEXT, false},
        {"ITP_FOR_IDENTI", &OrderItem::ITP_FOR_IDENTI, false},
        {"ITP_TOTIMD", &OrderItem::ITP_TOTIMD, true},
        {"ITP_PRO_DESCRI", &OrderItem::ITP_PRO_DESCRI, false},
        {"ITP_CORREP", &OrderItem::ITP_CORREP, false},
        {"ITP_AUTPER", &OrderItem::ITP_AUTPER, true},
        {"ITP_VLRIFL", &OrderItem::ITP_VLRIFL, true},
        {"ITP_IFLAPL", &OrderItem::ITP_IFLAPL, true},
        {"ITP_KITDFO", &OrderItem::ITP_KITDFO, true},
        {"ITP_KITDDI", &OrderItem::ITP_KITDDI, true},
        {"ITP_KITDPR", &OrderItem::ITP_KITDPR, true},
        {"ITP_KITVPR", &OrderItem::ITP_KITVPR, true},
        {"ITP_KITDCP", &OrderItem::ITP_KITDCP, true},
        {"ITP_KITDCB", &OrderItem::ITP_KITDCB, true},
        {"ITP_PMCST", &OrderItem::ITP_PMCST, true},
    };
    return cols;
}

namespace {

// A linear scan that ignores case, so "itp_vlrtab" finds ITP_VLRTAB. It returns a pointer into the
// static table, or nullptr for an unknown name.
const OrderItem::Column *findColumn(const QString &name)
{
    for (const auto &c : OrderItem::columns())
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

void OrderItem::ZeroValues()
{
    for (const auto &c : columns()) {
        // Unflagged columns, such as identity, product copy, quantity and status, keep their
        // values.
        if (!c.price)
            continue;
        // Only double and int members are cleared here; text and optional members are skipped.
        if (auto d = std::get_if<double OrderItem::*>(&c.member))
            this->*(*d) = 0.0;
        else if (auto i = std::get_if<int OrderItem::*>(&c.member))
            this->*(*i) = 0;
    }
    ITP_PRZITE = 0;
    // The text loop skips ITP_PROMOC, so it is reset here to "N", its default in the struct.
    ITP_PROMOC = QStringLiteral("N");
}

QString OrderItem::FirstNonFiniteColumn() const
{
    // Only double columns are checked, in table order. With NaN in both ITP_VLRTAB and ITP_VLRLIQ,
    // "ITP_VLRTAB" is returned.
    for (const auto &c : columns())
        if (auto d = std::get_if<double OrderItem::*>(&c.member))
            if (!std::isfinite(this->*(*d)))
                return QLatin1String(c.name);
    return {};
}

QVariant OrderItem::value(const QString &column) const
{
    const Column *c = findColumn(column);
    if (!c)
        return {};
    // T is the member's own type, which chooses the branch at compile time.
    return std::visit([this](auto m) -> QVariant {
        using T = std::decay_t<decltype(this->*m)>;
        if constexpr (std::is_same_v<T, std::optional<int>>) {
            const auto &o = this->*m;
            // An empty link yields a null QVariant typed as int. This is distinct from the invalid
            // QVariant returned for an unknown name.
            return o ? QVariant(*o) : QVariant(QMetaType::fromType<int>());
        } else {
            return QVariant::fromValue(this->*m);
        }
    }, c->member);
}

bool OrderItem::setValue(const QString &column, const QVariant &v)
{
    const Column *c = findColumn(column);
    if (!c)
        return false;
    return std::visit([this, &v](auto m) -> bool {
        using T = std::decay_t<decltype(this->*m)>;
        bool ok = true;
        if constexpr (std::is_same_v<T, std::optional<int>>) {
            // A null clears the link. A value that does not convert still sets the link to 0 (what
            // `toInt` yields) and returns false.
            if (v.isNull())
                this->*m = std::nullopt;
            else
                this->*m = v.toInt(&ok);
        } else if constexpr (std::is_same_v<T, double>) {
            // A null becomes 0.0. A value that fails to convert, or converts to NaN or infinity,
            // leaves the member unchanged and returns false, so no non-finite value enters through
            // this path.
            const double d = v.isNull() ? 0.0 : v.toDouble(&ok);
            if (ok && std::isfinite(d))
                this->*m = d;
            else
                ok = false;
        } else if constexpr (std::is_same_v<T, int>) {
            // A null becomes 0. A value that fails to convert stores 0 and returns false.
            this->*m = v.isNull() ? 0 : v.toInt(&ok);
        } else {
            // Any value is taken as text and the result is true.
            this->*m = v.toString();
        }
        return ok;
    }, c->member);
}

bool OrderItem::isRealColumn(const QString &column)
{
    const Column *c = findColumn(column);
    // False for unknown names and for int, text and optional columns; for example, ITP_PRZITE is
    // an int and gives false.
    return c && std::holds_alternative<double OrderItem::*>(c->member);
}

} // namespace vesk
