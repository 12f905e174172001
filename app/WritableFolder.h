#pragma once

#include <QString>

// Whether files can be made in the folder right now, found by making one: on Windows the
// folder's attributes do not tell (Program Files is read-only for users only through its
// permissions, which Qt does not read by default).
bool isWritableFolder(const QString &folder);
