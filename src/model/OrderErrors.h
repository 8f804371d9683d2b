#pragma once

#include "common/VeskError.h"

namespace vesk {

/// The order header (unit, order type, payment term) is invalid.
class EPedidoInvalido : public VeskError {
public:
    using VeskError::VeskError;
};

/// The payment term is not valid for the store.
class ECondicaoInvalida : public VeskError {
public:
    using VeskError::VeskError;
};

/// The rules refuse the product in this order.
class EProdutoInvalido : public VeskError {
public:
    using VeskError::VeskError;
};

/// The flex value of an item is outside its limits.
class EFlexInvalido : public VeskError {
public:
    using VeskError::VeskError;
};

} // namespace vesk
