#pragma once

#include "common/NarrowText.h"

// A failure with a fixed code ("ERRSE07", "ERRDV03", ...) and its text without the code. The
// remote reply keeps the two apart; the message bar shows them joined.
struct CodedFailure {
    narrowtext::Text code;
    narrowtext::Text text;

    // Code, " : " and text.
    narrowtext::Text message() const;

    friend bool operator==(const CodedFailure &, const CodedFailure &) = default;
};
