#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The system's message texts are narrow strings in the Korean ANSI code page (949): plain
// ASCII except for the signs ≥ and ≤ of the range messages, which are the two-byte
// characters A1 C3 and A1 C2 there and travel so in remote replies. This is the one place
// that knows those bytes; everything else composes texts with the constants below and shows
// them with toDisplay().
namespace narrowtext {

using Text = QByteArray;

inline constexpr char kGreaterOrEqual[] = "\xA1\xC3";
inline constexpr char kLessOrEqual[] = "\xA1\xC2";

// Narrow bytes to what the screen shows; a byte the code page has no character for here
// becomes U+FFFD.
QString toDisplay(QByteArrayView narrow);

// Screen text to narrow bytes; a character outside ASCII and the two signs becomes '?'.
Text fromDisplay(QStringView display);

}
