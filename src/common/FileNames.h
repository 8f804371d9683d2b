#pragma once

#include <QString>

namespace vesk {

/// A name from data made safe to use as one file's name in a folder the
/// program chose: path separators, drive colons and control characters
/// become "_", surrounding blanks and leading dots go (no hidden file, no
/// "..").
QString plainFileName(QString name);

} // namespace vesk
