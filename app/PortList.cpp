/*
 * Keeps the list sorted by inserting each name at its place.
 */
#include "app/PortList.h"

#include <algorithm>

void PortList::add(const QString &name)
{
    const auto less = [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    };
    // An equal name can only stand here: com3 after COM3 is dropped.
    const auto place = std::lower_bound(m_names.begin(), m_names.end(), name, less);
    if (place != m_names.end() && QString::compare(*place, name, Qt::CaseInsensitive) == 0)
        return;
    m_names.insert(place, name);
}
