#pragma once

#include <QString>
#include <QStringList>

// The serial-port names to try, in ascending text order without regard to case (so COM10
// comes before COM2), each name once.
class PortList {
public:
    void add(const QString &name);
    void clear() { m_names.clear(); }

    int count() const { return int(m_names.size()); }
    const QString &at(int index) const { return m_names.at(index); }
    const QStringList &names() const { return m_names; }

private:
    QStringList m_names;
};
