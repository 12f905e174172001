#pragma once

#include "common/InstrumentReadings.h"
#include "common/NarrowText.h"
#include "common/ProgramCondition.h"
#include "common/RemoteListTarget.h"

#include <QList>

#include <optional>

// The reply texts of the read-back queries, built from what the program read. CWL and FWHM
// carry one decimal, SW and LW two, motor positions none; the decimal point is always ".".
namespace remote {

// "GETB OK,<CWL>,<FWHM>,<SW>,<LW>,<P1>,<P2>,<P3>", "GETB NONE,<P1>,<P2>,<P3>" or "GETB FAIL".
narrowtext::Text bandReply(const BandReading &band);

// The same fields after "GETL OK", "GETL NONE" or as "GETL FAIL".
narrowtext::Text confirmedBandReply(const BandReading &band);

// "GETS NONE", "GETS CONNECTING", "GETS NOTABLE", "GETS READY", "GETS MOVING", "GETS LATE" or "GETS SCAN".
narrowtext::Text conditionReply(ProgramCondition condition);

// "GETP IDLE", "GETP SCAN,<k>,<N>,<CWL>,<seconds left>" while a scan runs, or
// "GETP RUN,<k>,<N>,<CWL>,<FWHM>,<seconds left>" while a run of the list runs.
narrowtext::Text progressReply(const SequenceProgress &progress);

// "GETG OK,<CWL step>,<FWHM>:<lowest CWL>:<highest CWL>,..." in table order.
narrowtext::Text gridReply(const CalibrationGrid &grid);

// "Zevurer-Oviv,<model>,<serial>,<program version>".
narrowtext::Text identityReply(const InstrumentIdentity &identity);

// The list words. "LGET OK,<count>,<CWL>:<FWHM>:<dwell s>,..." in list order, the dwell with
// three decimals.
narrowtext::Text listReply(const QList<BandListEntry> &entries);

// "LCUR OK,<n>,<CWL>,<FWHM>,<SW>,<LW>,<P1>,<P2>,<P3>" or "LCUR NONE".
narrowtext::Text currentEntryReply(const std::optional<ListPosition> &current);

// "STEP OK,<n>,<CWL>,<FWHM>,<SW>,<LW>,<P1>,<P2>,<P3>", "STEP END", or the failure reply, with
// ",<n>" when the failure concerns one entry.
narrowtext::Text stepReply(const ListStepOutcome &outcome);

// A reply word, with ",<n>" when an entry is named.
narrowtext::Text numbered(const char *word, int index);

// "SETTLE OK,<milliseconds>".
narrowtext::Text settleReply(int settleMs);

// "GETR OK,<path>" or, for no path, "GETR NONE". The path stands as it is after the first comma,
// commas of its own included.
narrowtext::Text runRecordReply(const QString &path);

}
