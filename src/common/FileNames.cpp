/*
 * Replaces separators and control characters, trims, then strips leading dots: "../a:b" becomes
 * "_a_b".
 */
#include "FileNames.h"

namespace vesk {

QString plainFileName(QString name)
{
    for (QChar &c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32)
            c = u'_';
    name = name.trimmed();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name;
}

} // namespace vesk
