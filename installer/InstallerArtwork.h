#pragma once

#include <QIcon>

class QPainter;

// Everything the installer draws: the window's background picture and the program icon.
namespace installer {

// Paints the whole background picture of the main window (its fixed client size).
void paintInstallerBackground(QPainter &painter);

QIcon installerIcon();

}
