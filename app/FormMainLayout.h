#pragma once

#include <QRect>
#include <QRgb>
#include <QSize>

// Sizes and places of the main window's parts, in pixels of the client area.
namespace formmain {

inline constexpr QSize kClientSize{910, 624};

inline constexpr QRect kPanelTitle{0, 0, 910, 60};
inline constexpr QRect kTitleButtonMinimise{776, 2, 40, 40};
inline constexpr QRect kTitleButtonClose{836, 2, 40, 40};
inline constexpr QRect kSlideBase{560, 10, 120, 27};
inline constexpr QRect kSlideKnob{638, 9, 29, 29};

inline constexpr QRect kPanelTabControl{0, 64, 910, 48};
inline constexpr QRect kTab1{32, 8, 140, 40};
inline constexpr QRect kTab2{172, 8, 140, 40};
inline constexpr QRect kTab3{312, 8, 140, 40};
// Beside the tabs, in window coordinates: why remote control is off, where it is.
inline constexpr QRect kLabelRemoteNotice{470, 68, 416, 42};
inline constexpr int kLabelRemoteNoticePixelSize = 11;

inline constexpr QRect kPanelMain{0, 112, 910, 242};
inline constexpr int kPanelMainHeightWithHelp = 426;
inline constexpr QRect kPanelView{0, 368, 910, 170};
inline constexpr QRect kPanelMessage{0, 554, 910, 70};
inline constexpr QRect kLabelMessage{64, 20, 704, 28};
inline constexpr int kLabelMessagePixelSize = 21;
inline constexpr QRgb kLabelMessageColour = qRgb(164, 164, 164);
// Two lines in the strip between the position view's edge boxes and the message bar.
inline constexpr QRect kLabelPortNotice{24, 526, 862, 28};
inline constexpr int kLabelPortNoticePixelSize = 11;
inline constexpr QRgb kLabelPortNoticeColour = qRgb(255, 255, 0);

// The knob travels between these left edges; the window's alpha follows it from half
// transparent to opaque.
inline constexpr int kSlideKnobLeftMin = 574;
inline constexpr int kSlideKnobLeftMax = 638;
inline constexpr int kAlphaAtLeftStop = 127;
inline constexpr int kAlphaPerPixel = 2;

inline constexpr QSize kDockedPanelSize{910, 242};
inline constexpr QSize kHelpPanelSize{910, 426};
inline constexpr QSize kPositionViewSize{910, 170};

}
