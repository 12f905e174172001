/*
 * Compares the file behind the open descriptor with the one its path names now.
 */
#include "app/OpenFileCheck.h"

#include <QFile>

#include <sys/stat.h>

namespace openfilecheck {

bool isStillAtItsPath(const QFile &file)
{
    struct stat open {};
    struct stat named {};
    if (::fstat(file.handle(), &open) != 0 || ::stat(QFile::encodeName(file.fileName()).constData(), &named) != 0)
        return false;
    // Inode numbers are unique only within one device.
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}
