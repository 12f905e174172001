#include "common/BundledFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

// Windows has no Open Sans of its own: the build copies it into fonts\ beside the program.
void loadBundledFonts()
{
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString &file : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(folder.filePath(file));
}
