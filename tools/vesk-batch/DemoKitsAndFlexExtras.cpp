// Kits and flex rules beside the first ones: kits without payment terms of
// their own, one with a period discount and a product that cannot be
// bought, one that may not miss it; flex rules that move the price and
// the balance.
#include "DemoContext.h"

namespace vesk::demo {

namespace {
const QString kNone = QStringLiteral("0");
const QString kYes = QStringLiteral("S");
const QString kNo = QStringLiteral("N");
} // namespace

void fillKitAndFlexExtras(DemoContext &c)
{
    RowWriter heads = kitHeadWriter(c.db);
    RowWriter products = kitProductWriter(c.db);
    RowWriter periodDiscounts = periodDiscountWriter(c.db);
    const QString changed = c.at(-3, 9);
    const QString kit = QStringLiteral("KIT");
    const QString type = QStringLiteral("NR");
    // Kit 4: the larger of the supplier's and the period's discount, no
    // terms of its own, a product that cannot be bought is left out.
    heads.add({4, QStringLiteral("KIT-HIGIENE"), QStringLiteral("KIT HIGIENE PESSOAL"), type, kit, kNone, c.at(-10),
               c.at(30, 23, 59, 59), changed, 80, 150.0, kYes, kNo, kNo, kNo, kNo, kNo, kNo, kYes, kYes, kNone, 1});
    // Kit 5: may not be bought with missing items, and one of its products
    // is out of the catalogue: it makes no order.
    heads.add({5, QStringLiteral("KIT-DOR"), QStringLiteral("KIT DOR E FEBRE (SEM FALTAS)"), type, kit, kNone, c.at(-2),
               QVariant(), changed, 40, 100.0, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kYes, kNone, 1});
    // Kit 6: representatives only.
    heads.add({6, QStringLiteral("KIT-REPRES"), QStringLiteral("KIT REPRESENTANTES"), type, kit, kNone, c.at(-2),
               c.at(20, 23, 59, 59), changed, 40, 200.0, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kYes, kYes,
               QStringLiteral("2"), 1});

    const DemoProduct *gone = nullptr;
    for (const DemoProduct &p : c.products)
        if (p.deleted && !gone)
            gone = &p;
    int n = 0;
    for (const DemoProduct *p : c.draw(c.sellable(false), 8)) {
        const int kitId = n < 4 ? 4 : 6;
        products.add({kitId, p->id, double(4 * c.rng.between(1, 3)), n % 2 ? kYes : kNo, double(c.rng.between(6, 10)),
                      double(c.rng.between(2, 4)), changed});
        if (kitId == 4)
            periodDiscounts.add({1, p->id, 12.0});
        ++n;
    }
    n = 0;
    for (const DemoProduct *p : c.draw(c.sellable(true), 3))
        products.add({5, p->id, double(6 + 6 * (n++)), kNo, 8.0, 2.0, changed});
    if (gone) {
        products.add({4, gone->id, 6.0, kNo, 10.0, 5.0, changed});
        products.add({5, gone->id, 6.0, kNo, 10.0, 5.0, changed});
    }

    RowWriter rules = flexRuleWriter(c.db);
    RowWriter details = flexDetailWriter(c.db);
    RowWriter restrictions = flexRestrictionWriter(c.db);
    const QString star = QStringLiteral("*");
    const QString group = QStringLiteral("GRPITE");
    // Similar products: 2 % off the running price, the order's balance must
    // stay positive (blocks).
    rules.add({QStringLiteral("FLX03"), 3, QStringLiteral("C"), QStringLiteral("D"), kNo, kNone, kYes, group, kNone, kNone,
               kNone, kNone, c.at(-30), QVariant()});
    details.add({QStringLiteral("FLX03"), star, QStringLiteral("SIM"), kNone, kNone, kNone, kNone, 2.0, QVariant(), QVariant()});
    restrictions.add({QStringLiteral("FLX03"), QStringLiteral("SIGPOR"), star, QStringLiteral("B"), QStringLiteral("C1")});
    // Generics earn 1 % of the list price as balance; a surcharge rule
    // whose detail has ended gives nothing.
    rules.add({QStringLiteral("FLX04"), 4, QStringLiteral("B"), QStringLiteral("A"), kNo, QStringLiteral("1"),
               QStringLiteral("A"), group, kNone, kNone, kNone, kNone, QVariant(), QVariant()});
    details.add({QStringLiteral("FLX04"), star, QStringLiteral("GEN"), kNone, kNone, kNone, kNone, 1.0, QVariant(), QVariant()});
    rules.add({QStringLiteral("FLX05"), 5, QStringLiteral("N"), QStringLiteral("A"), kNo, QStringLiteral("1"),
               QStringLiteral("A"), group, kNone, kNone, kNone, kNone, QVariant(), QVariant()});
    details.add({QStringLiteral("FLX05"), star, QStringLiteral("REF"), kNone, kNone, kNone, kNone, 6.0, c.at(-60),
                 c.at(-1, 23, 59, 59)});
    restrictions.add({QStringLiteral("FLX05"), QStringLiteral("TIPUSU"), star, QStringLiteral("R"), QStringLiteral("1")});
}

} // namespace vesk::demo
