/*
 * Holds the column tables of order headers and item discounts. Each entry pairs a column name of
 * `TPD_PEDIDO` or `TPD_ITEMDS` with the member that holds its value. The row writers bind any row
 * through these tables without naming its members. Each table is built once as a function-local
 * static and handed out by reference.
 */
#include "Order.h"

namespace vesk {

const std::vector<Order::Column> &Order::columns()
{
    // Only stored columns are listed. Members such as PED_HORROT and the description fields are
    // absent, so no writer built from this table ever writes them. The four entries marked true
    // are the links that are stored as NULL when 0.
    static const std::vector<Column> cols = {
        {"PED_PEDPAL", &Order::PED_PEDPAL},
        {"PED_MODDIG", &Order::PED_MODDIG},
        {"PED_TIPPED", &Order::PED_TIPPED},
        {"PED_ORIGEM", &Order::PED_ORIGEM},
        {"PED_DATENT", &Order::PED_DATENT},
        {"PED_CNPJ", &Order::PED_CNPJ},
        {"PED_PEDIMP", &Order::PED_PEDIMP},
        {"PED_DATIMP", &Order::PED_DATIMP},
        {"PED_EXTERN", &Order::PED_EXTERN},
        {"PED_GENER1", &Order::PED_GENER1},
        {"PED_GENER2", &Order::PED_GENER2},
        {"PED_GENER3", &Order::PED_GENER3},
        {"PED_GENER4", &Order::PED_GENER4},
        {"PED_SLDFLX", &Order::PED_SLDFLX},
        {"PED_AJTPER", &Order::PED_AJTPER},
        {"PED_AJTPER_VISUAL", &Order::PED_AJTPER_VISUAL},
        {"PED_TOTBRT", &Order::PED_TOTBRT},
        {"PED_QTDITE", &Order::PED_QTDITE},
        {"PED_TOTLIQ", &Order::PED_TOTLIQ},
        {"PED_TOTDES", &Order::PED_TOTDES},
        {"PED_TOTREP", &Order::PED_TOTREP},
        {"PED_OBSNOT", &Order::PED_OBSNOT},
        {"PED_VALIDO", &Order::PED_VALIDO},
        {"PED_DATINI", &Order::PED_DATINI},
        {"PED_DATFIM", &Order::PED_DATFIM},
        {"PED_STATUS", &Order::PED_STATUS},
        {"PED_USUALT", &Order::PED_USUALT},
        {"PED_DATALT", &Order::PED_DATALT},
        {"PED_CLI_IDENTI", &Order::PED_CLI_IDENTI},
        {"PED_UNI_IDENTI", &Order::PED_UNI_IDENTI},
        {"PED_UNI_CODEXT", &Order::PED_UNI_CODEXT},
        {"PED_UNI_UNILOG", &Order::PED_UNI_UNILOG},
        {"PED_UNI_EXTLOG", &Order::PED_UNI_EXTLOG},
        {"PED_CPG_IDENTI", &Order::PED_CPG_IDENTI},
        {"PED_CPG_CODEXT", &Order::PED_CPG_CODEXT},
        {"PED_SITDES", &Order::PED_SITDES},
        {"PED_FOR_IDENTI", &Order::PED_FOR_IDENTI, true},
        {"PED_OPL_IDENTI", &Order::PED_OPL_IDENTI, true},
        {"PED_OPL_CODEXT", &Order::PED_OPL_CODEXT},
        {"PED_KCB_IDENTI", &Order::PED_KCB_IDENTI, true},
        {"PED_KCP_IDENTI", &Order::PED_KCP_IDENTI, true},
    };
    // The vector lives for the rest of the program, so callers may keep references or pointers
    // into it.
    return cols;
}

// Item-discount entries have no optional-link flag; every column is bound by its member type
// alone.
const std::vector<ItemDiscount::Column> &ItemDiscount::columns()
{
    static const std::vector<Column> cols = {
        {"IMD_ITP_PED_PEDPAL", &ItemDiscount::IMD_ITP_PED_PEDPAL},
        {"IMD_ITP_PRO_IDENTI", &ItemDiscount::IMD_ITP_PRO_IDENTI},
        {"IMD_MDE_IDENTI", &ItemDiscount::IMD_MDE_IDENTI},
        {"IMD_SEQUEN", &ItemDiscount::IMD_SEQUEN},
        {"IMD_VLRBAS", &ItemDiscount::IMD_VLRBAS},
        {"IMD_PERCEN", &ItemDiscount::IMD_PERCEN},
        {"IMD_VALOR", &ItemDiscount::IMD_VALOR},
        {"IMD_PRAZO", &ItemDiscount::IMD_PRAZO},
        {"IMD_TIPOPE", &ItemDiscount::IMD_TIPOPE},
        {"IMD_MODAPL", &ItemDiscount::IMD_MODAPL},
        {"IMD_STATUS", &ItemDiscount::IMD_STATUS},
        {"IMD_DATALT", &ItemDiscount::IMD_DATALT},
    };
    return cols;
}

} // namespace vesk
