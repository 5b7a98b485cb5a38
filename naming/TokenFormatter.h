#pragma once

#include "naming/TokenValue.h"

#include <memory>
#include <optional>

// Turns a token value into text for one option of a kind.
class TokenFormatter {
public:
    virtual ~TokenFormatter() = default;
    // None when this formatter cannot format the value (a date formatter given something else).
    virtual std::optional<QString> stringForObjectValue(const TokenValue& value) const = 0;
};

using TokenFormatterPtr = std::shared_ptr<const TokenFormatter>;
