#pragma once

#include <QWidget>

class PictureBox;

// The help screen shown in place of the set and scan panels and the position view when the
// third tab is selected. It is one picture and has no behaviour.
class TForm_ControlHelp : public QWidget {
    Q_OBJECT
public:
    explicit TForm_ControlHelp(QWidget *parent);

private:
    QWidget *Panel_Base;
    PictureBox *Image_Help_Base;
};
