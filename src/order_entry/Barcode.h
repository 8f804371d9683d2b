#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace vesk {

/// Bar codes drawn as Interleaved 2 of 5, the way the product details
/// window shows them.
namespace Barcode {

constexpr int Narrow = 1;
constexpr int Wide = 3;
constexpr int Width = 2000;
constexpr int Height = 79;

/// Widths of the elements from left to right, bars and spaces alternating
/// and starting with a bar: the start pattern, each pair of digits (the
/// first as bars, the second as spaces), the stop pattern. A code of an odd
/// count of digits is drawn with a leading zero, as the symbology requires,
/// so every digit is drawn. A code holding anything but digits has no
/// elements: it cannot be encoded.
std::vector<int> interleaved2of5(const QString &code);

/// The code drawn in black on a white picture of Width × Height.
QImage draw(const QString &code);

} // namespace Barcode
} // namespace vesk
