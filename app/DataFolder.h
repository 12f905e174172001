#pragma once

#include <QString>

// Where the program keeps VudaDoruzada.ini, Cal/ and Log/ when the command line names no folder.
// A copy run from a folder of its own keeps them beside itself. A copy installed for the whole
// system lives in a folder its users may not write to, so each user gets a data folder of their
// own instead ($XDG_DATA_HOME/zevurer-oviv), the one a per-user installation uses as well.
QString defaultDataFolder();

// The same folder as the help text names it, the same for every user.
QString defaultDataFolderDescription();
