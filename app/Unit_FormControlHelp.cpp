/*
 * Builds the help panel as a fixed-size widget with one background-filled child as large as
 * itself, on which the help picture lies; Qt's parent ownership frees both, so no destructor is
 * needed.
 */
#include "app/Unit_FormControlHelp.h"

#include "app/artwork/Artwork.h"
#include "app/FormMainLayout.h"
#include "skin/ClickablePicture.h"
#include "skin/Palette.h"
#include "skin/SkinWidgets.h"

TForm_ControlHelp::TForm_ControlHelp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TForm_ControlHelp"));
    setFixedSize(formmain::kHelpPanelSize);

    Panel_Base = new QWidget(this);
    Panel_Base->setObjectName(QStringLiteral("Panel_Base"));
    Panel_Base->setGeometry(rect());
    skin::fillBackground(Panel_Base, skin::kBackground);

    Image_Help_Base = new ClickablePicture(QStringLiteral("Image_Help_Base"), artwork::helpBase(), QPoint(), Panel_Base);
}
