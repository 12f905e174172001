/*
 * Builds the header band of a panel and updates its product and grid labels. The widgets belong to
 * the panel, which deletes them; the returned struct merely points at them.
 */
#include "skin/PanelHeader.h"

#include "skin/ClickablePicture.h"
#include "skin/ControlPainters.h"
#include "skin/Palette.h"
#include "skin/RemoteMarker.h"
#include "skin/SkinWidgets.h"

#include <QLabel>

namespace skin {

PanelHeader makePanelHeader(QWidget *panel, QSize size)
{
    PanelHeader header;
    // Made first, because Qt stacks later siblings higher and this picture covers the whole panel.
    header.base = new ClickablePicture(QStringLiteral("Image_Base"),
                                       panelBase(size, kHeadingPlace, kProductPlace, kRuleRow),
                                       QRect(QPoint(0, 0), size), panel);
    header.product = makeLabel(panel, "Label_Product", kProductPlace, kHeaderPixelSize, kCaption);
    header.grid = makeLabel(panel, "Label_Grid", kGridPlace, kHintPixelSize, kTextDim, Qt::AlignRight | Qt::AlignVCenter);
    header.remote = new RemoteMarker(panel, kRemotePlace, kHeaderPixelSize);
    return header;
}

void showProduct(QLabel *productLabel, QLabel *gridLabel, bool instrumentOpen, const QString &product,
                 const QString &grid)
{
    // Set on each call, so the red goes again once an instrument is open.
    setTextColour(productLabel, instrumentOpen ? kCaption : kAlert);
    productLabel->setText(product);
    gridLabel->setText(grid);
}

}
