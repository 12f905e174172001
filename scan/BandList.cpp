/*
 * Takes entries into a capped list only after checking them against a calibration table, and can
 * recheck the held ones against another table.
 */
#include "scan/BandList.h"

#include "scan/BandListConstants.h"

bandlist::EntryCheck BandList::add(InputMode mode, QStringView first, QStringView second, QStringView dwellSeconds,
                                   const CalibrationTable &table)
{
    // Tested first, so a full list reports itself full even when the input is also wrong.
    if (size() >= bandlist::kMaxEntries)
        return bandlist::EntryCheck::fail({bandlisttext::kListFullCode, bandlisttext::kListFull});
    bandlist::EntryCheck check = bandlist::checkEntry(mode, first, second, dwellSeconds, table);
    if (check.passed)
        m_entries.append(check.value);
    return check;
}

// Gives the zero-based position and failure of the earliest refused entry, leaving it in the list;
// an empty list gives nothing.
std::optional<BandList::Refusal> BandList::firstRefused(const CalibrationTable &table) const
{
    for (int i = 0; i < size(); ++i) {
        const bandlist::EntryCheck check = bandlist::recheckEntry(m_entries.at(i), table);
        if (!check.passed)
            return Refusal{i, check.failure};
    }
    return std::nullopt;
}
