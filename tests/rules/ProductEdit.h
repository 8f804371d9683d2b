#pragma once

#include "rules/ReferenceData.h"

namespace vesk::test {

/// Gives one text column of a snapshot's product another value.
inline void setProductText(ReferenceData &ref, std::size_t index, QString ProductFields::*column, const QString &value)
{
    ProductFields f = ref.fieldsOf(ref.products[index]);
    f.*column = value;
    ref.setProduct(index, f);
}

} // namespace vesk::test
