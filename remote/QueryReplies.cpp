/*
 * Turns readings, states and outcomes into the comma-separated reply lines of the remote protocol.
 * A public function picks the reply head that fits the kind or state it is given, then adds the
 * values that belong to it, mostly through joined() and decimals(). Nothing here keeps state or
 * talks to the instrument, so a text depends on the arguments alone. Field order and the number of
 * decimals are what a client's parser relies on, so changing either changes the protocol.
 */
#include "remote/QueryReplies.h"

#include "remote/RemoteProtocol.h"

#include <initializer_list>

namespace remote {

namespace {

using narrowtext::Text;

// QByteArray::number formats in the C locale, never in the user's.
Text decimals(double value, int places)
{
    return Text::number(value, 'f', places);
}

// Puts a separator before every field but the first. An empty field still gets its separator, so
// later fields keep their places: an empty model with serial 123 gives "Zevurer-Oviv,,123,1.0".
Text joined(std::initializer_list<Text> fields)
{
    Text text;
    bool first = true;
    for (const Text &field : fields) {
        if (!first)
            text += kReplyFieldSeparator;
        text += field;
        first = false;
    }
    return text;
}

// The result already holds its two commas, so callers pass it to joined() as one field and the
// line still ends in three.
Text positionFields(const std::array<std::int32_t, 3> &positions)
{
    return joined({Text::number(positions[0]), Text::number(positions[1]), Text::number(positions[2])});
}

// The heads of one band word's three replies.
struct BandHeads {
    // Filled by position in bandReply() and confirmedBandReply(); reordering these members would
    // swap the heads without a compile error.
    const char *atCell;
    const char *noCell;
    const char *failed;
};

Text bandFields(const BandReading &band, const BandHeads &heads)
{
    switch (band.kind) {
    case BandReading::Kind::Cell:
        return joined({heads.atCell, decimals(band.cwl, 1), decimals(band.fwhm, 1), decimals(band.sw, 2),
                       decimals(band.lw, 2), positionFields(band.positions)});
    case BandReading::Kind::NoCell:
        return joined({heads.noCell, positionFields(band.positions)});
    case BandReading::Kind::Failed:
        break;
    }
    // Reached for a failed reading; the reason is not in this text but goes into the stored error
    // code and text.
    return heads.failed;
}

}

Text bandReply(const BandReading &band)
{
    return bandFields(band, {kBandAtCell, kBandNoCell, kBandFail});
}

Text confirmedBandReply(const BandReading &band)
{
    return bandFields(band, {kConfirmedBandAtCell, kConfirmedBandNoCell, kConfirmedBandFail});
}

Text conditionReply(ProgramCondition condition)
{
    switch (condition) {
    case ProgramCondition::NoInstrument:
        return kConditionNoInstrument;
    case ProgramCondition::Connecting:
        return kConditionConnecting;
    case ProgramCondition::NoTable:
        return kConditionNoTable;
    case ProgramCondition::Ready:
        return kConditionReady;
    case ProgramCondition::Moving:
        return kConditionMoving;
    case ProgramCondition::LateReply:
        return kConditionLateReply;
    case ProgramCondition::Scanning:
        break;
    }
    // Standing after the switch, this also answers a value outside the enumeration, so the
    // function returns a text on every path.
    return kConditionScanning;
}

Text progressReply(const SequenceProgress &progress)
{
    if (!progress.running)
        return kProgressIdle;
    if (progress.kind == SequenceProgress::Kind::Run)
        return joined({kProgressRunning, Text::number(progress.step), Text::number(progress.stepCount),
                       decimals(progress.cwl, 1), decimals(progress.fwhm, 1), decimals(progress.secondsLeft, 1)});
    // A scan's line has no FWHM field, so the seconds left are its fifth field, where a run's line
    // has them sixth.
    return joined({kProgressScanning, Text::number(progress.step), Text::number(progress.stepCount),
                   decimals(progress.cwl, 1), decimals(progress.secondsLeft, 1)});
}

Text gridReply(const CalibrationGrid &grid)
{
    // A grid without columns ends after the step, as in "GETG OK,5.0".
    Text text = joined({kGridReply, decimals(grid.cwlStep, 1)});
    for (const GridColumn &column : grid.columns) {
        text += kReplyFieldSeparator;
        text += decimals(column.fwhm, 1) + kGridValueSeparator + decimals(column.lowestCwl, 1) +
                kGridValueSeparator + decimals(column.highestCwl, 1);
    }
    return text;
}

Text identityReply(const InstrumentIdentity &identity)
{
    return joined({kIdentityMaker, identity.model, identity.serial, kProgramVersion});
}

Text listReply(const QList<BandListEntry> &entries)
{
    // The count comes first, so an empty list reads "LGET OK,0". A dwell of 1500 ms is written
    // below as "1.500".
    Text text = joined({kListReply, Text::number(entries.size())});
    for (const BandListEntry &entry : entries) {
        text += kReplyFieldSeparator;
        text += decimals(entry.band.cwl, 1) + kGridValueSeparator + decimals(entry.band.fwhm, 1) +
                kGridValueSeparator + decimals(double(entry.dwellMs) / 1000.0, 3);
    }
    return text;
}

namespace {

Text positionReply(const char *word, const ListPosition &position)
{
    return joined({word, Text::number(position.index), decimals(position.band.cwl, 1), decimals(position.band.fwhm, 1),
                   decimals(position.band.sw, 2), decimals(position.band.lw, 2), positionFields(position.positions)});
}

}

Text currentEntryReply(const std::optional<ListPosition> &current)
{
    return current ? positionReply(kListCurrentReply, *current) : Text(kListNoCurrent);
}

Text stepReply(const ListStepOutcome &outcome)
{
    switch (outcome.kind) {
    case ListStepOutcome::Kind::Moved:
        return positionReply(kStepOk, outcome.reached);
    case ListStepOutcome::Kind::End:
        return kStepEnd;
    case ListStepOutcome::Kind::Started:
    // A step is expected to move or to reach the end; both other kinds are answered as a failure.
    case ListStepOutcome::Kind::Refused:
        break;
    }
    return numbered(kStepFail, outcome.index);
}

Text numbered(const char *word, int index)
{
    // Entries count from 1, so 0 or less means that no entry is concerned: 4 gives "LADC OK,4", 0
    // gives the bare word.
    return index > 0 ? joined({word, Text::number(index)}) : Text(word);
}

Text settleReply(int settleMs)
{
    return joined({kSettleReply, Text::number(settleMs)});
}

Text runRecordReply(const QString &path)
{
    if (path.isEmpty())
        return kNoRunRecord;
    return Text(kRunRecordReply) + kReplyFieldSeparator + narrowtext::fromDisplay(path);
}

}
