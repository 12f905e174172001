#pragma once

#include <QRgb>

// The message bar's four colours.
namespace statuscolor {

inline constexpr QRgb kError = qRgb(255, 0, 0);       // red: errors
inline constexpr QRgb kProgress = qRgb(192, 192, 192); // silver: progress, notices, refusals
inline constexpr QRgb kSuccess = qRgb(0, 255, 0);     // lime: success
inline constexpr QRgb kScanning = qRgb(255, 255, 0);  // yellow: while a scan runs

}
