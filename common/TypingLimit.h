#pragma once

#include <QStringView>

// The operator types at most this many characters into a panel's field. A remote request's text
// is shown whole, however long; the operator may then only shorten it until it fits again.
namespace typinglimit {

inline constexpr int kFieldLength = 5;

// Whether the operator's edit that turned `before` into `after` keeps to the limit: a text that
// fits, a longer one from which the edit only deleted, or no change at all.
bool keepsToLimit(QStringView before, QStringView after, int limit = kFieldLength);

// How many characters a field holding this text lets the operator type.
int fieldLength(QStringView text, int limit = kFieldLength);

}
