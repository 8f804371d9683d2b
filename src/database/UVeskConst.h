#pragma once

#include <QString>

namespace vesk {

/// Program-wide constants and build switches.
namespace UVeskConst {

extern const QString DistributorShortName;  // "Qmt"
extern const QString SystemCaption;
extern const QString ProgramVersion;        // the build's version, "0.1.0"
extern const QString HighlightColour;       // grid highlight, $00BBGGRR
extern const QString FixPendingAtStart;     // "S": reopen yesterday's state-2 orders at start
extern const QString RepresentativeTitles;
extern const QString FilterTitlesByDueDate;
extern const QString PercentualMode;

// Legends of the product and return grids.
extern const QString SitAvailable;
extern const QString SitUnavailable;
extern const QString SitCritical;
extern const QString SitBilledFull;
extern const QString SitBilledShort;
extern const QString SitMissing;
extern const QString SitControlled;
extern const QString SitBoughtForShortage;
extern const QString SitBillingCut;
extern const QString SitOutOfStock;
extern const QString SitWaiting;
extern const QString CaptionPromotion;
extern const QString CaptionLaunches;

/// Default file name of the database in the program's folder.
extern const QString DefaultDatabaseName;   // "VeskData.db"
/// Name of the file that marks a compaction in progress.
QString CompactionMarkerName();             // "qmttemp.db"

/// Identifies a database file of this system (SQLite application_id).
constexpr int ApplicationId = 0x5645534B; // "VESK"
/// Version of the schema the program creates.
constexpr int SchemaVersion = 1;

} // namespace UVeskConst
} // namespace vesk
