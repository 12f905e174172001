/*
 * Turns readings the caller passes in into single reply texts, without asking the instrument
 * itself. Each public function starts from a constant for its case and, where that case carries
 * values, appends them as text with a fixed number of decimals. The two band replies share one
 * formatter and differ only in the heads they hand to it. No state is kept between calls.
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

// The separator goes before each field but the first, whatever the field holds. An empty model or
// serial thus keeps its place as two separators in a row, and the field count stays the same.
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

// The result goes into joined() as one field, but its own separators make it three fields in the
// reply.
Text positionFields(const std::array<std::int32_t, 3> &positions)
{
    return joined({Text::number(positions[0]), Text::number(positions[1]), Text::number(positions[2])});
}

// The heads of one band word's three replies.
struct BandHeads {
    const char *atCell;
    const char *noCell;
    const char *failed;
};

Text bandFields(const BandReading &band, const BandHeads &heads)
{
    switch (band.kind) {
    case BandReading::Kind::Cell:
        // The order and decimals are part of the reply's format: CWL 512.5, FWHM 20, SW 502.5, LW
        // 522.5 and positions 1, 2, 3 give "512.5,20.0,502.50,522.50,1,2,3" after the head.
        return joined({heads.atCell, decimals(band.cwl, 1), decimals(band.fwhm, 1), decimals(band.sw, 2),
                       decimals(band.lw, 2), positionFields(band.positions)});
    case BandReading::Kind::NoCell:
        return joined({heads.noCell, positionFields(band.positions)});
    case BandReading::Kind::Failed:
        // Failed leaves the switch for the shared return, which also answers for a value outside
        // the enum. Having no default label lets a compiler warn when a new kind has no case here.
        break;
    }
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
    case ProgramCondition::Scanning:
        // Scanning uses the return below the switch, so the function gives a text on every path.
        break;
    }
    return kConditionScanning;
}

Text progressReply(const ScanProgress &progress)
{
    // When nothing runs the idle text goes out alone, whatever the other members hold.
    if (!progress.running)
        return kProgressIdle;
    return joined({kProgressScanning, Text::number(progress.stepsDone), Text::number(progress.stepCount),
                   decimals(progress.cwl, 1), decimals(progress.secondsLeft, 1)});
}

Text gridReply(const CalibrationGrid &grid)
{
    // Without columns the reply ends after the CWL step.
    Text text = joined({kGridReply, decimals(grid.cwlStep, 1)});
    for (const GridColumn &column : grid.columns) {
        text += kReplyFieldSeparator;
        // The three values of a column form one field: FWHM 20 with CWL from 400 to 700 gives
        // "20.0:400.0:700.0".
        text += decimals(column.fwhm, 1) + kGridValueSeparator + decimals(column.lowestCwl, 1) +
                kGridValueSeparator + decimals(column.highestCwl, 1);
    }
    return text;
}

Text identityReply(const InstrumentIdentity &identity)
{
    return joined({kIdentityMaker, identity.model, identity.serial, kProgramVersion});
}

}
