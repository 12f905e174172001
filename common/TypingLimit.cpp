#include "common/TypingLimit.h"

#include <algorithm>

namespace typinglimit {

namespace {

// `after` is `before` with one stretch of characters removed.
bool onlyDeleted(QStringView before, QStringView after)
{
    if (after.size() >= before.size())
        return false;
    qsizetype common = 0;
    while (common < after.size() && after[common] == before[common])
        ++common;
    return before.endsWith(after.mid(common));
}

}

bool keepsToLimit(QStringView before, QStringView after, int limit)
{
    return after == before || after.size() <= limit || onlyDeleted(before, after);
}

int fieldLength(QStringView text, int limit)
{
    return std::max(limit, int(text.size()));
}

}
