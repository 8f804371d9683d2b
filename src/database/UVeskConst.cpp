/*
 * Defines the program-wide constant texts declared in the header: captions, grid legends, build
 * switches and file names. `CompactionMarkerName` derives the compaction marker's file name from
 * the distributor's short name.
 */
#include "UVeskConst.h"

namespace vesk::UVeskConst {

const QString DistributorShortName = QStringLiteral("Qmt");
const QString SystemCaption = QStringLiteral("Zareze Rozivozida Qmt - Vesk Web");
// VESK_VERSION must be defined as a string by the build, or this line does not compile.
const QString ProgramVersion = QStringLiteral(VESK_VERSION);
const QString HighlightColour = QStringLiteral("$00FAE3DE");
// These three switches are compared as the texts "S" and "N" by their readers.
const QString FixPendingAtStart = QStringLiteral("S");
const QString RepresentativeTitles = QStringLiteral("S");
const QString FilterTitlesByDueDate = QStringLiteral("N");
const QString PercentualMode = QStringLiteral("PERCENTUAL");

const QString SitAvailable = QStringLiteral("Produto disponível");
const QString SitUnavailable = QStringLiteral("Produto indisponível");
const QString SitCritical = QStringLiteral("Estoque crítico/falta");
const QString SitBilledFull = QStringLiteral("Faturado integralmente");
const QString SitBilledShort = QStringLiteral("Faturado com faltas");
const QString SitMissing = QStringLiteral("Faltou ou sem retorno");
const QString SitControlled = QStringLiteral("Produto controlado");
const QString SitBoughtForShortage = QStringLiteral("Produto comprado por falta");
const QString SitBillingCut = QStringLiteral("Corte no Faturamento");
const QString SitOutOfStock = QStringLiteral("Falta no Estoque");
const QString SitWaiting = QStringLiteral("AGUARDANDO");
const QString CaptionPromotion = QStringLiteral("EM &PROMOÇÃO");
const QString CaptionLaunches = QStringLiteral("&LANÇAMENTOS");

const QString DefaultDatabaseName = QStringLiteral("VeskData.db");

QString CompactionMarkerName()
{
    // Lower-casing "Qmt" and appending gives "qmttemp.db".
    return DistributorShortName.toLower() + QStringLiteral("temp.db");
}

} // namespace vesk::UVeskConst
