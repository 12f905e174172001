/*
 * A blank panel fixed to the docked panels' size.
 */
#include "EmptyPanel.h"

#include "FormMainLayout.h"

EmptyPanel::EmptyPanel(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setFixedSize(formmain::kDockedPanelSize);
}
