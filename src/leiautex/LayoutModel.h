#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace vesk::leiautex {

/// File kinds (group LPA_TIPARQ) the engine acts on.
namespace FileKind {
inline const QString Orders = QStringLiteral("1");
inline const QString PreInvoices = QStringLiteral("2");
inline const QString Invoices = QStringLiteral("3");
inline const QString Shortages = QStringLiteral("4");
inline const QString Generic = QStringLiteral("5");
inline const QString InvoicesWithBatch = QStringLiteral("6");
inline const QString Products = QStringLiteral("7");
/// Kinds "3" and "6" number their documents by invoice.
inline bool isInvoice(const QString &kind) { return kind == Invoices || kind == InvoicesWithBatch; }
} // namespace FileKind

/// Directions (group LPA_INOUT).
namespace Direction {
inline const QString Import = QStringLiteral("0");
inline const QString Export = QStringLiteral("1");
} // namespace Direction

/// Data types (group LDE_TIPDAD).
namespace DataType {
inline const QString Integer = QStringLiteral("10");
inline const QString DateTime = QStringLiteral("20");
inline const QString Text = QStringLiteral("30");
inline const QString Decimal = QStringLiteral("40");
} // namespace DataType

/// Record roles (group LDE_REGASS).
namespace Role {
constexpr int FileHeader = -1;
constexpr int FileName = 0;
constexpr int DocumentHeader = 1;
constexpr int Item = 2;
constexpr int DocumentTrailer = 9;
constexpr int FileTrailer = 99;
constexpr int FiscalOperations = 90;
constexpr int Titles = 91;
constexpr int TitlesAfterTrailer = 10;
} // namespace Role

/// One field of a layout as the engine sees it: the vocabulary codes
/// already replaced by what they stand for (column name, mask, operator,
/// factor).
struct LayoutField {
    int sequence = 0;
    int record = 0;        // LDE_REGIST
    int role = 0;          // LDE_REGASS
    int firstColumn = 1;   // LDE_COLINI, from 1
    int lastColumn = 1;    // LDE_COLFIM, inclusive
    QString dataType;      // LDE_TIPDAD code
    QString mask;          // DPA_PARCH1 of the format
    QString op;            // DPA_PARCH2 of the format
    QVariant factor;       // DPA_PARNB1 of the format
    QString column;        // DPA_DESRED of the field catalogue, upper case
    QString table;         // DPA_DESCRI of the field catalogue
    QString fixed;         // LDE_DADFIX

    int width() const { return lastColumn - firstColumn + 1; }
    bool hasFixed() const { return !fixed.trimmed().isEmpty(); }
    bool hasColumn() const { return !column.trimmed().isEmpty(); }
    /// A fixed-data field at column 1 names its record.
    bool isIdentifier() const { return firstColumn < 2 && hasFixed(); }
};

/// The TPD_LAYCON row of a file kind and direction.
struct KindSettings {
    bool found = false;
    QString kind;
    QString direction;
    QString folder;       // LCF_DIRETO
    bool autoExport = false;
    bool moveFile = false;
    QString level;        // automatic form only: the PED_EXPAUT level
};

/// The default layout of a kind and direction, loaded for a screen.
struct LoadedLayout {
    bool loaded = false;  // false: "no layout"
    int id = 0;
    QString description;
    QString kind;
    QString direction;
    bool splitByDocument = false;   // LPA_MULPED
    bool splitByStore = false;      // LPA_MULFIL
    bool splitFiles = false;        // LPA_MULARQ
    bool splitCompanies = false;    // LPA_MULEMP
    QVariant defaultClient;         // LPA_CLIDEF
    QString source;                 // LPA_CONSUL, trimmed
    QChar decimalSeparator = u'.';
    bool hasFileHeader = false;
    QList<LayoutField> fields;      // ordered by record, then first column
    QList<QList<int>> records;      // field indexes of each record number, in order
    QList<int> recordNumbers;       // the record numbers, in layout order
    KindSettings settings;

    /// Field indexes of record `record`, empty when it has none.
    QList<int> fieldsOf(int record) const
    {
        const int i = recordNumbers.indexOf(record);
        return i < 0 ? QList<int>() : records[i];
    }
    /// Groups the fields by record number (after `fields` is filled).
    void indexRecords()
    {
        records.clear();
        recordNumbers.clear();
        for (int i = 0; i < fields.size(); ++i) {
            if (recordNumbers.isEmpty() || recordNumbers.last() != fields[i].record) {
                recordNumbers << fields[i].record;
                records << QList<int>();
            }
            records.last() << i;
        }
    }
};

} // namespace vesk::leiautex
