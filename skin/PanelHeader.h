#pragma once

#include <QRect>
#include <QString>

class ClickablePicture;
class QLabel;
class QWidget;
class RemoteMarker;

namespace skin {

// The band above a panel's controls, alike on every panel: the heading on the left with the
// remote marker beside it, the product label on the right with the table's grid under it, and
// a rule below. Whatever a panel shows under its heading goes at kUnderHeadingPlace.
inline constexpr QRect kHeadingPlace(56, 24, 180, 28);
inline constexpr QRect kRemotePlace(252, 24, 176, 28);
inline constexpr QRect kProductPlace(440, 24, 416, 28);
inline constexpr QRect kGridPlace(440, 54, 416, 20);
inline constexpr QRect kUnderHeadingPlace(56, 54, 372, 20);
inline constexpr int kRuleRow = 80;
inline constexpr int kHeaderPixelSize = 21;
inline constexpr int kHintPixelSize = 13;

struct PanelHeader {
    ClickablePicture *base = nullptr;
    QLabel *product = nullptr;
    QLabel *grid = nullptr;
    RemoteMarker *remote = nullptr;
};

// The header's picture and labels on a panel of this size: "Image_Base" (the whole panel's
// background), "Label_Product", "Label_Grid" and the remote marker.
PanelHeader makePanelHeader(QWidget *panel, QSize size);

// The product label in grey with an instrument and in red without, and the grid under it.
void showProduct(QLabel *productLabel, QLabel *gridLabel, bool instrumentOpen, const QString &product,
                 const QString &grid);

}
