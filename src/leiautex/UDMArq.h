#pragma once

#include "ActivityLog.h"
#include "FieldPlan.h"
#include "FolderSettings.h"
#include "LayoutModel.h"
#include "RecordFormat.h"
#include "common/CodePage.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace vesk {
class Interaction;
}

namespace vesk::leiautex {

/// A source row of an export: column values by upper-case name.
using RowValue = std::function<QVariant(const QString &column)>;

/// The library's file engine: the connection it borrows, the person it
/// talks to, the activity log, the loaded layout and the folder values.
/// Created with each screen (or batch run) and freed with it.
class TDMArq {
public:
    TDMArq(QSqlDatabase db, Interaction &ui, ActivityLog &log);

    QSqlDatabase &db() { return m_db; }
    Interaction &ui() { return m_ui; }
    ActivityLog &log() { return m_log; }

    // The call's context (Params of the entry point).
    int userId = 0;
    QString kind;
    QString direction;
    bool automatic = false;

    LoadedLayout layout;
    FolderSettings folders;
    CodePage::Kind codePage = CodePage::Windows1252;

    /// Reads the kind's TPD_LAYCON row and its default layout. False when
    /// the screen must not be shown (the error boxes have been shown).
    bool openKindSettings(const QString &fileKind, const QString &dir);
    /// The (level, kind) rows with automatic-export work pending, lowest
    /// level first. False when the query failed (box shown).
    bool openAutoKindSettings(QList<KindSettings> &pending);
    /// Fills `layout` from the default layout of the kind and direction.
    /// False when the layout table or its fields could not be read; a
    /// missing default layout leaves `layout.loaded` false and returns true.
    bool loadDefaultLayout(const QString &fileKind, const QString &dir, bool quietWhenMissing = false);

    /// RenderField with the log lines of a failure; a failed field is empty.
    QString renderField(const QVariant &value, const LayoutField &field);
    /// The fields of record `record` concatenated; empty when blank.
    QString buildRecord(int record, const RowValue &row);

    /// Appends the record at `position` of the plan, rendered from the
    /// source row `values`, to `out`; reports failed fields like
    /// renderField. False, with nothing appended, when the record is blank.
    bool appendRecord(const FieldPlan &plan, int position, const QVariant *values, QString &out);

    /// The name a file gets from the layout's file-name fields (role 0)
    /// and the row, with its extension: "" when the first field of role 0
    /// or more is not a file-name field. Each part is reduced to a plain
    /// name, so that data never leads the file out of its folder.
    QString fileNameFromFields(const RowValue &row);

    /// The text that refuses a layout whose columns lie outside 1 to
    /// MaskFormatter::MaxWidth; empty when every field is inside them.
    static QString boundsError(int layoutId, const QList<LayoutField> &fields);

    /// The installation's folder for files it writes (TMP, PRODUTOS, the
    /// inconsistency report): the one the program runs with.
    static QString programFolder();

private:
    void reportFailure(RecordFormat::Failure failure, const QVariant &value, const LayoutField &field);

    QSqlDatabase m_db;
    Interaction &m_ui;
    ActivityLog &m_log;
    bool m_operationHeadingWritten = false;
    bool m_formatHeadingWritten = false;
};

} // namespace vesk::leiautex
