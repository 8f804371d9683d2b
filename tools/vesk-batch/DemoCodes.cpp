/*
 * Computes check digits: GTIN digits with weights 3 and 1, and the two CNPJ digits with weights 2
 * to 9, modulo 11.
 */
#include "DemoCodes.h"

namespace vesk::demo {

int gtinCheckDigit(const QString &digits)
{
    int sum = 0;
    int weight = 3;
    for (int i = int(digits.size()) - 1; i >= 0; --i) {
        sum += digits[i].digitValue() * weight;
        weight = weight == 3 ? 1 : 3;
    }
    // A sum of 57 gives 3; the outer % 10 makes a sum ending in 0 give 0, not 10.
    return (10 - sum % 10) % 10;
}

QString ean13(const QString &twelveDigits)
{
    return twelveDigits + QString::number(gtinCheckDigit(twelveDigits));
}

namespace {

int cnpjDigit(const QString &digits)
{
    // Weights 2..9 repeating from the right.
    int sum = 0;
    int weight = 2;
    for (int i = int(digits.size()) - 1; i >= 0; --i) {
        sum += digits[i].digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    // Remainders 0 and 1 both give 0.
    return r < 2 ? 0 : 11 - r;
}

} // namespace

QString cnpj(const QString &twelveDigits)
{
    QString s = twelveDigits;
    s += QString::number(cnpjDigit(s));
    // This digit covers 13 digits, the first check digit included.
    s += QString::number(cnpjDigit(s));
    return s;
}

} // namespace vesk::demo
