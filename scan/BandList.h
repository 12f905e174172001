#pragma once

#include "scan/BandListRules.h"

#include <QList>

#include <optional>

class CalibrationTable;

// A list of bands that only ever holds entries the rules passed, at most 1000 of them.
class BandList {
public:
    // Where a stored entry fails against the table as it is now.
    struct Refusal {
        int index = 0;
        CodedFailure failure;
    };

    // Adds the entry when the rules pass it and the list has room; the check says why not.
    bandlist::EntryCheck add(InputMode mode, QStringView first, QStringView second, QStringView dwellSeconds,
                             const CalibrationTable &table);
    void clear() { m_entries.clear(); }

    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const BandListEntry &at(int index) const { return m_entries.at(index); }
    const QList<BandListEntry> &entries() const { return m_entries; }

    // The first entry the table refuses now, if any: a list with one never starts.
    std::optional<Refusal> firstRefused(const CalibrationTable &table) const;

private:
    QList<BandListEntry> m_entries;
};
