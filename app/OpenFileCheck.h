#pragma once

class QFile;

namespace openfilecheck {

// Whether the open file is still the file its name leads to: false once it was deleted,
// renamed, or its folder moved away or replaced, while the program held it open.
bool isStillAtItsPath(const QFile &file);

}
