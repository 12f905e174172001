/*
 * Chooses the default data folder at build time: the user's application data location or the
 * executable's folder, each with its matching description.
 */
#include "app/DataFolder.h"

#include <QCoreApplication>
#include <QStandardPaths>

#ifdef ZO_DATA_IN_USER_FOLDER

QString defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString defaultDataFolderDescription()
{
    return QStringLiteral("~/.local/share/zevurer-oviv (under $XDG_DATA_HOME when that is set)");
}

#else

QString defaultDataFolder()
{
    // Qt needs the application object for this.
    return QCoreApplication::applicationDirPath();
}

QString defaultDataFolderDescription()
{
    return QStringLiteral("the program's folder");
}

#endif
