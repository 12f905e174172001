/*
 * Turns the program's one-line text replies into typed values. A reader first matches the reply's
 * fixed opening, then splits the rest at commas, checks the number of fields and converts them one
 * by one; a single bad field rejects the whole reply. A reported failure or idle state is a valid
 * value, distinct from the empty optional that marks an unrecognised reply. The functions share no
 * state, and the helpers work on views into the caller's text.
 */
#include "integrations/tango/ProtocolReplies.h"

#include <charconv>

namespace zotango {
namespace {

// Returns at least one part: empty text gives one empty part, and "a,,b" gives three with the
// middle one empty. The parts point into text and must not outlive it.
std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // On the last part end is npos, so the length is far too large and substr cuts it at the
        // end of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// The whole text must be the number: from_chars takes no leading space or plus sign, and the end
// check rejects "12x", or "3.5" when an int is wanted. A rejected text may still have changed out.
template <typename Number>
bool readNumber(std::string_view text, Number &out)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// The fields after "<WORD> <STATUS>", when the reply starts so.
std::optional<std::vector<std::string_view>> fieldsAfter(std::string_view reply, std::string_view head)
{
    if (reply == head)
        return std::vector<std::string_view>{};
    // The character after the head must be a comma, so "GETB OKAY" does not pass as "GETB OK". The
    // size test keeps that index in range.
    if (!reply.starts_with(head) || reply.size() == head.size() || reply[head.size()] != ',')
        return std::nullopt;
    return splitAt(reply.substr(head.size() + 1), ',');
}

// Does not check the length itself: callers must first make sure that fields holds three entries
// from first on.
bool readPositions(const std::vector<std::string_view> &fields, std::size_t first, MotorPositions &out)
{
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!readNumber(fields[first + i], out[i]))
            return false;
    return true;
}

std::optional<BandReading> readBandAtCell(const std::vector<std::string_view> &fields)
{
    BandReading reading;
    reading.kind = BandReading::Kind::AtCell;
    Band &band = reading.band;
    // Seven fields are four band numbers and three motor positions. The count is tested first, so
    // the indexing after it stays in range.
    if (fields.size() != 7 || !readNumber(fields[0], band.cwl) || !readNumber(fields[1], band.fwhm)
        || !readNumber(fields[2], band.sw) || !readNumber(fields[3], band.lw)
        || !readPositions(fields, 4, reading.positions))
        return std::nullopt;
    return reading;
}

std::optional<BandReading> readBandOffTable(const std::vector<std::string_view> &fields)
{
    BandReading reading;
    reading.kind = BandReading::Kind::OffTable;
    if (fields.size() != 3 || !readPositions(fields, 0, reading.positions))
        return std::nullopt;
    return reading;
}

// "20:400:700" gives fwhm 20, lowestCwl 400 and highestCwl 700.
std::optional<GridColumn> readGridColumn(std::string_view field)
{
    const auto parts = splitAt(field, ':');
    GridColumn column;
    if (parts.size() != 3 || !readNumber(parts[0], column.fwhm) || !readNumber(parts[1], column.lowestCwl)
        || !readNumber(parts[2], column.highestCwl))
        return std::nullopt;
    return column;
}

// GETB and GETL answer in the same shape after their own word.
std::optional<BandReading> readBandFields(std::string_view reply, std::string_view word)
{
    const std::string head(word);
    // A default BandReading has kind Failed, so the caller can tell a failure the program reported
    // from a reply that could not be read.
    if (reply == head + " FAIL")
        return BandReading{};
    if (const auto fields = fieldsAfter(reply, head + " OK"))
        return readBandAtCell(*fields);
    if (const auto fields = fieldsAfter(reply, head + " NONE"))
        return readBandOffTable(*fields);
    return std::nullopt;
}

}

std::optional<BandReading> readBandReply(std::string_view reply)
{
    return readBandFields(reply, "GETB");
}

std::optional<BandReading> readConfirmedBandReply(std::string_view reply)
{
    return readBandFields(reply, "GETL");
}

std::optional<ProgramCondition> readConditionReply(std::string_view reply)
{
    struct Word {
        std::string_view reply;
        ProgramCondition condition;
    };
    static constexpr Word kWords[] = {
        {"GETS NONE", ProgramCondition::NoInstrument}, {"GETS CONNECTING", ProgramCondition::Connecting},
        {"GETS NOTABLE", ProgramCondition::NoTable},   {"GETS READY", ProgramCondition::Ready},
        {"GETS MOVING", ProgramCondition::Moving},     {"GETS SCAN", ProgramCondition::Scanning},
        {"GETS LATE", ProgramCondition::LateReply},
    };
    for (const Word &word : kWords)
        if (reply == word.reply)
            return word.condition;
    // A newer program may tell more; whatever it says beside its known words, it is not ready.
    constexpr std::string_view kHead = "GETS ";
    // "GETS WAITING" becomes Other, while a bare "GETS " names no condition and gives nothing.
    if (reply.starts_with(kHead) && reply.size() > kHead.size())
        return ProgramCondition::Other;
    return std::nullopt;
}

std::optional<ScanProgress> readProgressReply(std::string_view reply)
{
    if (reply == "GETP IDLE")
        return ScanProgress{};
    // For example, "GETP SCAN,3,10,512.5,42" is step 3 of 10 at CWL 512.5 with 42 seconds left. A
    // "GETP RUN" reply gives nothing here; readRunProgressReply handles it.
    const auto fields = fieldsAfter(reply, "GETP SCAN");
    ScanProgress progress;
    progress.scanning = true;
    if (!fields || fields->size() != 4 || !readNumber((*fields)[0], progress.step)
        || !readNumber((*fields)[1], progress.steps) || !readNumber((*fields)[2], progress.cwl)
        || !readNumber((*fields)[3], progress.secondsLeft))
        return std::nullopt;
    return progress;
}

std::optional<RunProgress> readRunProgressReply(std::string_view reply)
{
    // Only the opening of a scan reply is looked at; its fields are not checked here.
    if (reply == "GETP IDLE" || reply.starts_with("GETP SCAN,"))
        return RunProgress{};
    const auto fields = fieldsAfter(reply, "GETP RUN");
    RunProgress run;
    run.running = true;
    if (!fields || fields->size() != 5 || !readNumber((*fields)[0], run.entry) || !readNumber((*fields)[1], run.entries)
        || !readNumber((*fields)[2], run.cwl) || !readNumber((*fields)[3], run.fwhm)
        || !readNumber((*fields)[4], run.secondsLeft))
        return std::nullopt;
    return run;
}

// All eight fields must be present, but the last three, the motor positions, are neither converted
// nor kept. "STEP END" gives nothing, so the end of the list has to be recognised separately, as
// isSuccessReply does.
std::optional<ListStep> readStepReply(std::string_view reply)
{
    const auto fields = fieldsAfter(reply, "STEP OK");
    ListStep step;
    if (!fields || fields->size() != 8 || !readNumber((*fields)[0], step.index)
        || !readNumber((*fields)[1], step.band.cwl) || !readNumber((*fields)[2], step.band.fwhm)
        || !readNumber((*fields)[3], step.band.sw) || !readNumber((*fields)[4], step.band.lw))
        return std::nullopt;
    return step;
}

std::optional<Grid> readGridReply(std::string_view reply)
{
    if (reply == "GETG FAIL")
        return Grid{};
    const auto fields = fieldsAfter(reply, "GETG OK");
    Grid grid;
    // At least one column must follow the step; only "GETG FAIL" yields an empty grid.
    if (!fields || fields->size() < 2 || !readNumber(fields->front(), grid.cwlStep))
        return std::nullopt;
    for (std::size_t i = 1; i < fields->size(); ++i) {
        const auto column = readGridColumn((*fields)[i]);
        if (!column)
            return std::nullopt;
        grid.columns.push_back(*column);
    }
    return grid;
}

std::optional<Identity> readIdentityReply(std::string_view reply)
{
    const auto fields = splitAt(reply, ',');
    // Model and serial may be empty but the maker may not. A comma inside a field would make a
    // fifth part and reject the reply.
    if (fields.size() != 4 || fields[0].empty())
        return std::nullopt;
    return Identity{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), std::string(fields[3])};
}

}
