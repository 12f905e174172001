#pragma once

#include <QPixmap>

// Every picture of the main window and the help panel is drawn here and nowhere else, each at
// the size of its place, so a designer can replace the look without touching the window.
namespace artwork {

QPixmap titleBase();
QPixmap titleMinimiseButton();
QPixmap titleCloseButton();
QPixmap slideBase();
QPixmap slideKnob();

// Tab 0 set panel, 1 scan panel, 2 help; the selected and the unselected look.
QPixmap tab(int index, bool selected);

QPixmap messageBase();
QPixmap helpBase();

// Whether the operator's guide fits the help screen in the fonts installed here; a longer
// text would be cut off at the bottom.
bool helpTextFits();

}
