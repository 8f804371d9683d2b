#pragma once

#include "LayoutModel.h"
#include "MaskFormatter.h"
#include "RecordFormat.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace vesk::leiautex {

/// A layout compiled once for a run: every field resolved to the position
/// of its column in the source rows, fixed data rendered already and the
/// mask parsed, so that writing a row appends its records to one buffer
/// without parsing masks or building texts per field. Renders exactly what
/// RecordFormat::renderField renders; the uncommon masks go through it.
class FieldPlan {
public:
    struct Field {
        enum Kind { Nothing, Fixed, Column };
        Kind kind = Nothing;
        const LayoutField *layout = nullptr;
        int column = -1;                 // position in the source row; -1: not in it
        QString fixed;                   // Fixed: the rendered text
        bool general = true;             // true: through renderField
        std::optional<MaskFormatter::Pattern> pattern;
        bool hashText = false;           // text mask with "#"
        int decimals = -1;               // decimal mask with "f"
        QString datePattern;             // date mask, lower case
        int width = 0;
    };

    FieldPlan() = default;
    /// `columnOf` gives a column's position in the source rows, -1 when absent.
    FieldPlan(const LoadedLayout &layout, const std::function<int(const QString &)> &columnOf);

    /// The fields of the record at `position` of LoadedLayout::recordNumbers.
    const QList<Field> &record(int position) const { return m_records[position]; }
    qsizetype recordCount() const { return m_records.size(); }

    static Field compile(const LayoutField &field, int column);
    /// Appends the field's text for `value`; a failure appends nothing.
    static RecordFormat::Failure append(const Field &field, const QVariant &value, QChar separator, QString &out);

private:
    QList<QList<Field>> m_records;
};

} // namespace vesk::leiautex
