#pragma once

#include <QString>

namespace vesk::leiautex::LeiautexCaption {

/// A screen's caption followed by " - " and the library's version as four
/// numbers, "Compra por Arquivo - 0.1.0.0".
QString caption(const QString &text);

} // namespace vesk::leiautex::LeiautexCaption
