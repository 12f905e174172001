#include "Unit_FormControlHelp.h"

#include "FormMainLayout.h"
#include "PictureBox.h"
#include "artwork/Artwork.h"

TForm_ControlHelp::TForm_ControlHelp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TForm_ControlHelp"));
    setFixedSize(formmain::kHelpPanelSize);

    Panel_Base = new QWidget(this);
    Panel_Base->setObjectName(QStringLiteral("Panel_Base"));
    Panel_Base->setGeometry(rect());
    QPalette palette = Panel_Base->palette();
    palette.setColor(QPalette::Window, QColor(formmain::kBackground));
    Panel_Base->setPalette(palette);
    Panel_Base->setAutoFillBackground(true);

    Image_Help_Base = new PictureBox(QStringLiteral("Image_Help_Base"), artwork::helpBase(), Panel_Base);
}
