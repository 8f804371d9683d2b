#pragma once

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace vesk {

/// One row of `TPD_PEDIDO`.
struct Order {
    QString PED_PEDPAL;
    QString PED_MODDIG;
    QString PED_TIPPED;
    QString PED_ORIGEM;
    QString PED_DATENT;
    QString PED_CNPJ;
    QString PED_PEDIMP;
    QString PED_DATIMP;
    QString PED_EXTERN;
    QString PED_GENER1;
    QString PED_GENER2;
    QString PED_GENER3;
    QString PED_GENER4;
    double PED_SLDFLX = 0;
    double PED_AJTPER = 0;
    double PED_AJTPER_VISUAL = 0;
    double PED_TOTBRT = 0;
    int PED_QTDITE = 0;
    double PED_TOTLIQ = 0;
    double PED_TOTDES = 0;
    double PED_TOTREP = 0;
    QString PED_OBSNOT;
    QString PED_VALIDO;
    QString PED_DATINI;
    QString PED_DATFIM;
    QString PED_STATUS;
    int PED_USUALT = 0;
    QString PED_DATALT;
    int PED_CLI_IDENTI = 0;
    int PED_UNI_IDENTI = 0;
    QString PED_UNI_CODEXT;
    int PED_UNI_UNILOG = 0;
    QString PED_UNI_EXTLOG;
    int PED_CPG_IDENTI = 0;
    QString PED_CPG_CODEXT;
    QString PED_SITDES;
    int PED_FOR_IDENTI = 0;
    int PED_OPL_IDENTI = 0;
    QString PED_OPL_CODEXT;
    int PED_KCB_IDENTI = 0;
    int PED_KCP_IDENTI = 0;

    // Shown, not stored: today's cut-off of the order's unit, the state's
    // name, the sum of the order's returns and the header's names.
    QString PED_HORROT;
    QString PED_STATUS_DESRED;
    double PED_RPD_TOTLIQ = 0;
    QString PED_UNI_DESRED;
    QString PED_CLI_DESCRI;
    QString PED_CPG_DESCRI;
    QString PED_TIPPED_DESRED;

    /// Locked orders ("4" and above, compared as text) are no longer ours.
    bool IsOrderLocked() const { return PED_STATUS > QStringLiteral("2"); }
    bool IsOrderSent() const { return PED_STATUS == QStringLiteral("3"); }

    struct Column {
        const char *name;
        std::variant<double Order::*, int Order::*, QString Order::*, std::optional<int> Order::*> member;
        /// A link that may be absent: 0 (none) is stored as NULL.
        bool optionalLink = false;
    };
    static const std::vector<Column> &columns();
};

/// One row of `TPD_ITEMDS`: a discount applied to an item.
struct ItemDiscount {
    QString IMD_ITP_PED_PEDPAL;
    int IMD_ITP_PRO_IDENTI = 0;
    QString IMD_MDE_IDENTI;
    int IMD_SEQUEN = 0;
    double IMD_VLRBAS = 0;
    double IMD_PERCEN = 0;
    double IMD_VALOR = 0;
    int IMD_PRAZO = 0;
    QString IMD_TIPOPE;
    QString IMD_MODAPL;
    QString IMD_STATUS;
    QString IMD_DATALT;

    struct Column {
        const char *name;
        std::variant<double ItemDiscount::*, int ItemDiscount::*, QString ItemDiscount::*, std::optional<int> ItemDiscount::*> member;
    };
    static const std::vector<Column> &columns();
};

} // namespace vesk
