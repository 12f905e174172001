#pragma once

#include <QWidget>

class ClickablePicture;

// The help screen shown in place of the set and scan panels and the position view when the
// third tab is selected. It is one picture and has no behaviour.
class TForm_ControlHelp : public QWidget {
    Q_OBJECT
public:
    explicit TForm_ControlHelp(QWidget *parent);

private:
    QWidget *Panel_Base;
    ClickablePicture *Image_Help_Base;
};
