#pragma once

#include "common/StatusColors.h"

#include <QColor>

// The colours of every picture the application paints: dark surfaces, light text, an amber
// accent, and the band colours of the position view (yellow for the centre, green for the
// edges, blue for a pressed button).
namespace skin {

inline const QColor kBackground{22, 22, 22};
inline const QColor kWell{13, 13, 13};
inline const QColor kSurface{30, 30, 30};
inline const QColor kSurfaceRaised{42, 42, 42};
inline const QColor kSurfaceSunken{28, 28, 34};
inline const QColor kFieldBackground{35, 35, 35};
inline const QColor kFrame{48, 48, 48};
inline const QColor kEdgeSoft{40, 40, 40};
inline const QColor kEdge{56, 56, 56};
inline const QColor kFrameEdge{70, 70, 70};

inline const QColor kTextBright{232, 232, 232};
inline const QColor kText{178, 178, 178};
inline const QColor kCaption{164, 164, 164};
inline const QColor kTextDim{128, 128, 128};
inline const QColor kDim{110, 110, 110};

inline const QColor kAccent{255, 196, 36};
inline const QColor kYellow{255, 210, 0};
inline const QColor kGreen{40, 220, 90};
inline const QColor kBlue{60, 160, 255};
inline const QColor kBand{130, 130, 130, 150};

// The message bar's colours where a panel speaks the same way: red for the product label
// without an instrument and the marker of a remote client in control, silver for notices,
// lime and yellow for the position view's edge and centre read-outs.
inline const QColor kAlert{statuscolor::kError};
inline const QColor kNotice{statuscolor::kProgress};
inline const QColor kLime{statuscolor::kSuccess};
inline const QColor kBrightYellow{statuscolor::kScanning};

}
