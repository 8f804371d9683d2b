#pragma once

#include "model/OrderErrors.h"
#include "model/OrderItem.h"

#include <cmath>

namespace vesk {

/// a / b for a rule step; a zero divisor or a result that is no finite
/// number refuses the item instead of leaving NaN or infinity in it.
inline double RuleDivide(double a, double b, const char *step, const OrderItem &item)
{
    const double r = b != 0 ? a / b : 0;
    if (b == 0 || !std::isfinite(r))
        throw EProdutoInvalido(QStringLiteral("Não foi possível calcular %1 do produto %2: divisão por zero.")
                                   .arg(QString::fromUtf8(step), item.ITP_PRO_CODEXT));
    return r;
}

} // namespace vesk
