#pragma once

#include <QStringList>

// The program's command line as text, its name first. Read before the application object
// exists, so that --help and --version need no display.
QStringList programArguments(int argc, char **argv);
