#include "app/DataFolder.h"

#include "app/WritableFolder.h"

#include <QCoreApplication>
#include <QStandardPaths>

// A copy unpacked into a folder of its own is portable and keeps its data beside itself; an
// installed copy lives under Program Files, which its users may not write to, so each user
// gets the folder Windows keeps for an application's data instead.
QString defaultDataFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (isWritableFolder(programFolder))
        return programFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString defaultDataFolderDescription()
{
    return QStringLiteral("the program's folder when it may be written to (a portable copy), "
                          "otherwise %APPDATA%\\zevurer-oviv");
}
