#pragma once

#include <QString>

namespace vesk::demo {

/// Check digit of the first 12 digits of an EAN-13 (or the first 13 of a
/// DUN-14): weights 1 and 3 alternating from the right-hand digit, which
/// weighs 3.
int gtinCheckDigit(const QString &digits);
/// The 12 given digits followed by their check digit.
QString ean13(const QString &twelveDigits);

/// The 12 given digits (root, branch) followed by the two CNPJ check digits.
QString cnpj(const QString &twelveDigits);

} // namespace vesk::demo
