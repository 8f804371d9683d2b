#pragma once

#include "common/Clock.h"
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace vesk::leiautex {

/// A layout as the editor shows and saves it (TPD_LAYPAR with the kind's
/// TPD_LAYCON switches).
struct EditedLayout {
    int id = 0;                 // 0: a new layout
    QString description;
    bool isDefault = false;
    QString kind;
    QString direction;
    QString source;             // LPA_CONSUL, from the kind
    int defaultClient = 0;
    QString separator = QStringLiteral(".");
    bool splitByDocument = false;
    bool splitByStore = false;
    bool autoExport = false;    // LCF_EXPAUT
    bool exportZeroItems = false; // LCF_ITEZER
    QString folder;             // LCF_DIRETO, shown only
};

/// A field as the editor shows and saves it (TPD_LAYDET, vocabulary codes).
struct EditedField {
    int sequence = 0;           // 0: a new field
    int record = 1;
    int role = 1;
    int firstColumn = 1;
    int lastColumn = 1;
    QString dataType;           // LDE_TIPDAD
    QString format;             // LDE_TIPFOR code
    QString field;              // LDE_CAMGRA code
    QString fixed;
    QString visual;
    QString comment;
    int width() const { return lastColumn - firstColumn + 1; }
};

/// One entry of a vocabulary list.
struct Choice {
    QString code;
    QString name;
    QString extra;   // kinds: source view; catalogue: table; formats: mask
    QString extra2;  // kinds: direction; catalogue: kinds allowed; formats: operator
    QString extra3;  // catalogue: proposed data type; formats: factor
    QString description; // DPA_DESCRI
};

/// The layout editor's rules, without widgets: the vocabulary lists, the
/// checks a layout and a field must pass, and saving each in one
/// transaction. Refusals come back as the messages the person reads.
class LayoutEditor {
public:
    explicit LayoutEditor(QSqlDatabase db);

    /// The moment written into the audit columns.
    std::function<QDateTime()> now = [] { return Clock::now(); };
    /// The program name of the audit columns.
    QString program = QStringLiteral("frmCadLayOut");

    QList<Choice> kinds() const;
    QList<Choice> roles(const QString &kind) const;
    QList<Choice> dataTypes() const;
    QList<Choice> formats(const QString &dataType) const;
    QList<Choice> catalogue(const QString &kind, int role) const;

    QList<EditedLayout> layouts() const;
    EditedLayout layout(int id) const;
    QList<EditedField> fields(int layoutId) const;

    /// The messages that refuse a layout; empty when it can be saved.
    QStringList checkLayout(const EditedLayout &l) const;
    /// The messages that refuse a field: columns outside 1 to 4,096 or
    /// reversed, a format of another data type, a field of another kind.
    QStringList checkField(const EditedLayout &l, const EditedField &f) const;
    /// What the layout's records show after a change: overlapping fields,
    /// and in an import layout of several records, records without their
    /// identifier (fixed data at column 1) or sharing one.
    QStringList warnings(int layoutId) const;

    /// Saves the layout (a new one gets 1 + the highest number, at least
    /// 1001); a default layout takes the mark from the others of its kind
    /// and direction. One transaction. Returns the number, or 0 with `error`.
    int saveLayout(EditedLayout l, QString *error);
    /// Saves the field; a last column moved by d moves the later fields of
    /// the record by d. One transaction. Returns the sequence, or 0.
    int saveField(const EditedLayout &l, EditedField f, QString *error);
    /// Deletes the field; the later fields of its record move left by its width.
    bool deleteField(int layoutId, int sequence, QString *error);
    /// Refused while the layout has fields.
    bool deleteLayout(int layoutId, QString *error);

    /// The preview of each record (record numbers other than 0): the
    /// fields' "Visual" texts repeated to their widths, "@" as blanks.
    static QStringList previewLines(const QList<EditedField> &fields);

private:
    QSqlDatabase m_db;
};

} // namespace vesk::leiautex
