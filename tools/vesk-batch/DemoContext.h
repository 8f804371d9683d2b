#pragma once

// Shared state of one demo-data run: the connection, the seeded generator,
// the reference date, the size of the profile and what earlier steps made
// that later steps refer to.

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <random>
#include <vector>

namespace vesk::demo {

/// Deterministic random numbers. The engine is the standard 64-bit Mersenne
/// twister, whose output is fixed by the standard; the distributions are our
/// own, because the standard library's are not the same on every platform.
class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : m_engine(seed) {}

    std::uint64_t next() { return m_engine(); }
    /// Whole number in [lo, hi], without modulo bias.
    int between(int lo, int hi);
    /// Real number in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double real(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }
    template <typename T> const T &pick(const std::vector<T> &v) { return v[std::size_t(between(0, int(v.size()) - 1))]; }
    const QString &pick(const QStringList &v) { return v[between(0, int(v.size()) - 1)]; }
    template <typename T> void shuffle(std::vector<T> &v)
    {
        for (int i = int(v.size()) - 1; i > 0; --i)
            std::swap(v[std::size_t(i)], v[std::size_t(between(0, i))]);
    }

private:
    std::mt19937_64 m_engine;
};

/// One prepared INSERT, run once per row with bound values. Table and
/// column names are fixed in the generator's code, never taken from data.
class RowWriter {
public:
    RowWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns);
    void add(const QVariantList &values);
    int count() const { return m_count; }

private:
    QSqlQuery m_query;
    QString m_table;
    int m_columns = 0;
    int m_count = 0;
};

struct DemoProfile {
    QString name;
    int products = 0;
    int stores = 0;
    int units = 0;
    int suppliers = 0;
    int representatives = 0;
    int ordersPerStore = 0;
    int shortageStores = 0;
};

struct DemoUnit {
    int id = 0;
    QString code;
    QString state;
    int column = 0;
};

struct DemoProduct {
    int id = 0;
    QString code;
    QString description;
    QString barcode;
    QString packaging;
    int perPack = 1;
    int supplier = 0;
    QString group;
    QString sign;
    QString fiscalClass;
    bool medicine = true;
    double basePrice = 0; // price of group column 1 in the main list
    double maxPrice = 0;
    QString situations;
    bool deleted = false;
};

struct DemoStore {
    int id = 0;
    QString code;
    QString name;
    QString cnpj;
    QString state;
    QString priceList;
    int priceColumn = 1;
    int unit = 0;
    int paymentTerm = 0;
    int representative = 0;
};

struct DemoTerm {
    int id = 0;
    QString code;
    int days = 0;
};

struct DemoContext {
    QSqlDatabase db;
    DemoRandom rng;
    QDate today;
    DemoProfile profile;
    QString folder; // where the database file lies

    std::vector<DemoUnit> units;
    std::vector<DemoTerm> terms;
    std::vector<int> supplierIds;
    std::vector<QString> supplierCodes;
    std::vector<DemoProduct> products;
    std::vector<DemoStore> stores;
    std::vector<int> representativeIds;
    int ordersWritten = 0;

    DemoContext(const QSqlDatabase &d, std::uint64_t seed, const QDate &t, const DemoProfile &p, const QString &f)
        : db(d), rng(seed), today(t), profile(p), folder(f) {}

    /// "YYYY-MM-DD HH:MM:SS" of today + days at the given time.
    QString at(int days, int hour = 0, int minute = 0, int second = 0) const;
    /// Products the rules may name: not deleted, in catalogue order.
    std::vector<const DemoProduct *> sellable(bool medicines) const;
    /// `n` distinct products drawn from `from`, in the order drawn.
    std::vector<const DemoProduct *> draw(const std::vector<const DemoProduct *> &from, int n);
    const DemoUnit &unit(int id) const;
};

/// Money and percentages are kept to two decimals.
double cents(double v);
/// "12,34": the decimal comma the distributor's per-unit lists use.
QString commaNumber(double v);

/// Short name of supplier `id` for product descriptions, and whether it
/// makes medicines (else hygiene and cosmetics).
QString supplierShortName(int id);
QString supplierName(int id);
bool supplierMakesMedicines(int id);

// The steps, in the order they run.
void fillDistributor(DemoContext &c);
void fillCatalogue(DemoContext &c);
void fillStores(DemoContext &c);
void fillCommercialRules(DemoContext &c);
/// Rows that show the rarer rule behaviours: stops, keyed details by two
/// values, surcharges, a restricted order type, a fixed IPI per unit.
void fillRuleCases(DemoContext &c);
void fillKits(DemoContext &c);
void fillFlexRules(DemoContext &c);
/// More kits (without terms, with a product that cannot be bought) and
/// flex rules that move the price and the balance.
void fillKitAndFlexExtras(DemoContext &c);
// Writers of the kit and flex tables, shared by the first kits and flex
// rules and the ones added beside them.
RowWriter kitHeadWriter(const QSqlDatabase &db);
RowWriter kitProductWriter(const QSqlDatabase &db);
RowWriter periodDiscountWriter(const QSqlDatabase &db);
RowWriter flexRuleWriter(const QSqlDatabase &db);
RowWriter flexDetailWriter(const QSqlDatabase &db);
RowWriter flexRestrictionWriter(const QSqlDatabase &db);
void fillOrdersAndReturns(DemoContext &c);
/// Users, messages and settings, and the contacts file beside the database
/// (`written` collects it).
void fillInstallation(DemoContext &c, QStringList &written);
/// Opens every open order with the order engine, as the order screen does,
/// so that its stored values are the engine's own.
void priceOpenOrders(DemoContext &c);
/// Sample layouts, the exchange folders and an order file to buy.
void fillFileExchange(DemoContext &c, QStringList &written);
/// Writes the marketing pictures into "IMGMKT" beside the database and
/// their rows; `written` collects the files as they are made.
void fillMarketing(DemoContext &c, QStringList &written);
/// The same for a few product photographs in "IMG".
void fillProductPictures(DemoContext &c, QStringList &written);

} // namespace vesk::demo
