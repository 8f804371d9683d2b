#pragma once

#include "LayoutModel.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace vesk::leiautex {

/// How one field becomes the characters of its columns, and back.
namespace RecordFormat {

enum class Failure { None, Operation, Format };

struct Rendered {
    QString text;
    Failure failure = Failure::None;
};

/// The characters of `line` at the field's columns; shorter or empty when
/// the line ends earlier.
QString cutField(const QString &line, const LayoutField &field);
QString cutField(const QString &text, int firstColumn, int width);

/// Fixed data: repeated to fill the width, cut to it; "@" stands for a blank.
QString renderFixed(const QString &text, int width);

/// A database value through the field's operator, factor, mask and width.
/// `separator` is the layout's decimal separator for this run. A failure
/// renders as empty text; the caller reports it.
Rendered renderField(const QVariant &value, const LayoutField &field, QChar separator);

/// A value's own text: numbers with up to 15 significant digits and the
/// given decimal separator, date-times as "dd/mm/yyyy hh:nn:ss".
QString naturalText(const QVariant &value, QChar separator);

/// An integer as pharmacy files write it: optional leading blanks, an
/// optional sign and digits only (trailing blanks make it not a number).
std::optional<qint64> strictInteger(const QString &text);

} // namespace RecordFormat
} // namespace vesk::leiautex
