#include "app/OpenFileCheck.h"

namespace openfilecheck {

// Windows refuses to delete or rename a file, or to move its folder, while a program holds it
// open without sharing deletion, as Qt opens files: the open file is always the named one.
bool isStillAtItsPath(const QFile &)
{
    return true;
}

}
