/*
 * Appends " - " and the compile-time LEIAUTEX_VERSION to a caption, or returns the caption
 * unchanged when that macro is not defined.
 */
#include "LeiautexCaption.h"

namespace vesk::leiautex::LeiautexCaption {

QString caption(const QString &text)
{
#ifdef LEIAUTEX_VERSION
    return text + QStringLiteral(" - ") + QStringLiteral(LEIAUTEX_VERSION);
#else
    return text;
#endif
}

} // namespace vesk::leiautex::LeiautexCaption
