// Kits offered to the stores, with their products, payment terms and
// period discounts, and the flex rules that bound price changes.
#include "DemoContext.h"

namespace vesk::demo {

namespace {
// Fills the unused key and value columns of the flex rows.
const QString kNone = QStringLiteral("0");
} // namespace

// Column order for TPD_KITCAB. The 22 values given to each add must follow it exactly, as the
// heads in fillKits do.
RowWriter kitHeadWriter(const QSqlDatabase &db)
{
    return RowWriter(db, QStringLiteral("TPD_KITCAB"),
                     {QStringLiteral("KCB_IDENTI"), QStringLiteral("KCB_CODEXT"), QStringLiteral("KCB_DESCRI"),
                      QStringLiteral("KCB_TIPPED"), QStringLiteral("KCB_ORIGEM"), QStringLiteral("KCB_STATUS"),
                      QStringLiteral("KCB_DATINI"), QStringLiteral("KCB_DATFIM"), QStringLiteral("KCB_DATALT"),
                      QStringLiteral("KCB_QTDKIT"), QStringLiteral("KCB_VLRMIN"), QStringLiteral("KCB_MAXDES"),
                      QStringLiteral("KCB_SOMPRO"), QStringLiteral("KCB_SOMCPG"), QStringLiteral("KCB_DESFOR"),
                      QStringLiteral("KCB_DESDIS"), QStringLiteral("KCB_DESPRO"), QStringLiteral("KCB_DESCPG"),
                      QStringLiteral("KCB_FATFAL"), QStringLiteral("KCB_GLOBAL"), QStringLiteral("KCB_TIPUSU"),
                      QStringLiteral("KCB_EMP_IDENTI")});
}

// Seven columns, matching the seven values per product in fillKits.
RowWriter kitProductWriter(const QSqlDatabase &db)
{
    return RowWriter(db, QStringLiteral("TPD_KITPRO"),
                     {QStringLiteral("KPR_KCB_IDENTI"), QStringLiteral("KPR_PRO_IDENTI"), QStringLiteral("KPR_QTDPED"),
                      QStringLiteral("KPR_OBRIGA"), QStringLiteral("KPR_PERDES"), QStringLiteral("KPR_DESPRO"),
                      QStringLiteral("KPR_DATALT")});
}

// Links a TPD_VIGDES period, through KDP_KVD_IDENTI, to a product and its discount.
RowWriter periodDiscountWriter(const QSqlDatabase &db)
{
    return RowWriter(db, QStringLiteral("TPD_DESPRO"),
                     {QStringLiteral("KDP_KVD_IDENTI"), QStringLiteral("KDP_PRO_IDENTI"), QStringLiteral("KDP_DESPRO")});
}

// Fourteen columns per rule. The five FLM_CHAVE columns name the keys whose values the detail rows
// fill in FLD_VLRCH1 to FLD_VLRCH5.
RowWriter flexRuleWriter(const QSqlDatabase &db)
{
    return RowWriter(db, QStringLiteral("TPD_FLXMET"),
                     {QStringLiteral("FLM_IDENTI"), QStringLiteral("FLM_SEQUEN"), QStringLiteral("FLM_TIPFLX"),
                      QStringLiteral("FLM_ACRDES"), QStringLiteral("FLM_PARAR"), QStringLiteral("FLM_TIPLIM"),
                      QStringLiteral("FLM_CTRMIN"), QStringLiteral("FLM_CHAVE1"), QStringLiteral("FLM_CHAVE2"),
                      QStringLiteral("FLM_CHAVE3"), QStringLiteral("FLM_CHAVE4"), QStringLiteral("FLM_CHAVE5"),
                      QStringLiteral("FLM_DATINI"), QStringLiteral("FLM_DATFIM")});
}

// Ten columns. FLD_VLRCH1 to FLD_VLRCH5 line up with FLM_CHAVE1 to FLM_CHAVE5 of the rule named in
// FLD_FLM_IDENTI.
RowWriter flexDetailWriter(const QSqlDatabase &db)
{
    return RowWriter(db, QStringLiteral("TPD_FLXDET"),
                     {QStringLiteral("FLD_FLM_IDENTI"), QStringLiteral("FLD_EMBVEN"), QStringLiteral("FLD_VLRCH1"),
                      QStringLiteral("FLD_VLRCH2"), QStringLiteral("FLD_VLRCH3"), QStringLiteral("FLD_VLRCH4"),
                      QStringLiteral("FLD_VLRCH5"), QStringLiteral("FLD_PERCEN"), QStringLiteral("FLD_DATINI"),
                      QStringLiteral("FLD_DATFIM")});
}

// Five columns: rule, key name, FLR_EMBVEN, the FLR_RESBLQ flag and the key value.
RowWriter flexRestrictionWriter(const QSqlDatabase &db)
{
    return RowWriter(db, QStringLiteral("TPD_FLXRES"),
                     {QStringLiteral("FLR_FLM_IDENTI"), QStringLiteral("FLR_CHAVE"), QStringLiteral("FLR_EMBVEN"),
                      QStringLiteral("FLR_RESBLQ"), QStringLiteral("FLR_VLRCHV")});
}

// Writes three kits. Kit 1 has a discount period; kit 2 is tied to up to three stores; kit 3 ended
// a month ago. It reads c.stores and the sellable products, so it must run after those are filled.
void fillKits(DemoContext &c)
{
    RowWriter heads = kitHeadWriter(c.db);
    RowWriter stores(c.db, QStringLiteral("TPD_KITCLI"),
                     {QStringLiteral("KCL_KCB_IDENTI"), QStringLiteral("KCL_CLI_IDENTI"), QStringLiteral("KCL_QTDPED"),
                      QStringLiteral("KCL_QTDKIT"), QStringLiteral("KCL_QTDPER"), QStringLiteral("KCL_COMKIT"),
                      QStringLiteral("KCL_STATUS"), QStringLiteral("KCL_DATALT")});
    RowWriter products = kitProductWriter(c.db);
    RowWriter terms(c.db, QStringLiteral("TPD_KITCPG"),
                    {QStringLiteral("KCP_KCB_IDENTI"), QStringLiteral("KCP_CPG_IDENTI"), QStringLiteral("KCP_DATALT"),
                     QStringLiteral("KCP_IDENTI")});
    RowWriter periods(c.db, QStringLiteral("TPD_VIGDES"),
                      {QStringLiteral("KVD_IDENTI"), QStringLiteral("KVD_DATINI"), QStringLiteral("KVD_DATFIM")});
    RowWriter periodDiscounts = periodDiscountWriter(c.db);

    // One change stamp is shared by every kit row, so they all look changed at the same moment.
    const QString changed = c.at(-15, 8);
    heads.add({1, QStringLiteral("KIT-GRIPE"), QStringLiteral("KIT GRIPE E RESFRIADO"), QStringLiteral("NR"), QStringLiteral("KIT"),
               QStringLiteral("0"), c.at(-15), c.at(45, 23, 59, 59), changed, 200, 300.0, QStringLiteral("N"), QStringLiteral("S"),
               QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
               QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("0"), 1});
    heads.add({2, QStringLiteral("KIT-VERAO"), QStringLiteral("KIT VERAO PROTECAO SOLAR"), QStringLiteral("NR"), QStringLiteral("KIT"),
               QStringLiteral("0"), c.at(-5), c.at(60, 23, 59, 59), changed, 50, 500.0, QStringLiteral("S"), QStringLiteral("N"),
               QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
               QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("0"), 1});
    // This kit's window closed 30 days ago, leaving one expired kit beside the two current ones.
    heads.add({3, QStringLiteral("KIT-INVERNO"), QStringLiteral("KIT INVERNO (ENCERRADO)"), QStringLiteral("NR"), QStringLiteral("KIT"),
               QStringLiteral("0"), c.at(-120), c.at(-30, 23, 59, 59), changed, 100, 200.0, QStringLiteral("N"), QStringLiteral("S"),
               QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
               QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("0"), 1});
    // Only kit 2 gets store rows. With fewer than three stores it gets as many rows as there are
    // stores, and none when c.stores is empty.
    for (std::size_t i = 0; i < c.stores.size() && i < 3; ++i)
        stores.add({2, c.stores[i].id, 0, 0, 0, QVariant(), QStringLiteral("0"), changed});

    // Period 1 spans kit 1's dates exactly; the period discounts below refer to it by this id.
    periods.add({1, c.at(-15), c.at(45, 23, 59, 59)});
    int kit = 0;
    // Kit numbers follow this list: kit 1 and kit 3 get medicines, kit 2 gets products that are
    // not medicines. The list must stay in step with the heads written above.
    for (bool medicines : {true, false, true}) {
        ++kit;
        for (const DemoProduct *p : c.draw(c.sellable(medicines), 5)) {
            // Values in a braced list are evaluated left to right, so the draws always come in the
            // same order. The quantity is 6 or 12, and KPR_OBRIGA is "S" with even odds.
            products.add({kit, p->id, double(6 * c.rng.between(1, 2)), c.rng.chance(0.5) ? QStringLiteral("S") : QStringLiteral("N"),
                          double(c.rng.between(5, 10)), double(c.rng.between(1, 3)), changed});
            // Only kit 1's products get the 4.0 discount under period 1.
            if (kit == 1)
                periodDiscounts.add({1, p->id, 4.0});
        }
    }
    // Kit 1 offers terms 2 and 3 from writeTerms' numbering, and kits 2 and 3 offer term 2 only.
    // KCP_IDENTI runs 1 to 4 so each row has its own identity.
    terms.add({1, 2, changed, 1});
    terms.add({1, 3, changed, 2});
    terms.add({2, 2, changed, 3});
    terms.add({3, 2, changed, 4});
}

// Writes two rules, FLX01 and FLX02, with their detail rows and restrictions. Rows are linked by
// these codes, so a renamed rule must be renamed in all three tables.
void fillFlexRules(DemoContext &c)
{
    RowWriter rules = flexRuleWriter(c.db);
    RowWriter details = flexDetailWriter(c.db);
    RowWriter restrictions = flexRestrictionWriter(c.db);
    const QString star = QStringLiteral("*");
    // Discount limits by item group, balance of order plus representative.
    rules.add({QStringLiteral("FLX01"), 1, QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("N"), QStringLiteral("1"),
               QStringLiteral("A"), QStringLiteral("GRPITE"), kNone, kNone, kNone, kNone, QVariant(), QVariant()});
    // Each pair becomes one FLX01 detail row, with the group in FLD_VLRCH1 under FLM_CHAVE1
    // "GRPITE". "GEN" gets 8 and "REF" gets 3.
    const std::pair<const char *, double> limits[] = {{"GEN", 8}, {"SIM", 5}, {"REF", 3}, {"HPC", 4}};
    for (const auto &[group, percent] : limits)
        details.add({QStringLiteral("FLX01"), star, QString::fromLatin1(group), kNone, kNone, kNone, kNone, percent, QVariant(), QVariant()});
    // Surcharge limit for everything, for representatives only.
    rules.add({QStringLiteral("FLX02"), 2, QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("0"),
               QStringLiteral("S"), kNone, kNone, kNone, kNone, kNone, QVariant(), QVariant()});
    // FLX02 has no keys, so its single 10.0 row applies to every item.
    details.add({QStringLiteral("FLX02"), star, kNone, kNone, kNone, kNone, kNone, 10.0, QVariant(), QVariant()});
    // FLX01 restrictions use the key "SIGPOR" with FLR_RESBLQ "B", one row for each of the four
    // values.
    for (const char *sign : {"B1", "A2", "A3", "C1"})
        restrictions.add({QStringLiteral("FLX01"), QStringLiteral("SIGPOR"), star, QStringLiteral("B"), QString::fromLatin1(sign)});
    // FLX02 restrictions use the key "TIPUSU" with FLR_RESBLQ "R", one row for each of the values
    // "2", "4" and "5".
    for (const char *type : {"2", "4", "5"})
        restrictions.add({QStringLiteral("FLX02"), QStringLiteral("TIPUSU"), star, QStringLiteral("R"), QString::fromLatin1(type)});
}

} // namespace vesk::demo
