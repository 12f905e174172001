#include "sim/Instrument.h"

#include "sim/SimProtocol.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace sim {
namespace {

std::vector<std::string> splitWords(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && static_cast<unsigned char>(line[i]) > ' ')
            ++i;
        if (i > start)
            words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

bool readNumber(const std::string &word, int minimum, int maximum, int &out)
{
    int value = 0;
    // from_chars skips no blanks and takes no plus sign, and the test of end refuses trailing
    // characters such as "12a". A number too large for int comes back as an error, and out is
    // written only on success.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

bool addressesAllMotors(const std::vector<std::string> &words)
{
    int selector = 0;
    // Minimum and maximum are the same value, so no other selector passes.
    return words.size() >= 2 && readNumber(words[1], kAllMotors, kAllMotors, selector);
}

Reaction error()
{
    return {kReplyError, {}};
}

}

// The options are kept by reference and must outlive the instrument; the positions are copied,
// since commands change them.
Instrument::Instrument(const Options &options)
    : m_options(options)
    , m_positions(options.positions)
{
}

Reaction Instrument::handle(std::string_view line)
{
    const auto words = splitWords(line);
    // A blank line has no first word, so it must be answered before front() is used.
    if (words.empty())
        return error();
    // The command runs before a replacement answer is looked up: an overridden GO still moves the
    // motors and keeps its busy time, and a word unknown to interpret can be given a reply too.
    Reaction reaction = interpret(words);
    if (const auto answer = m_options.answers.find(words.front()); answer != m_options.answers.end())
        reaction.reply = answer->second;
    return reaction;
}

bool Instrument::moveByHand(std::string_view line)
{
    const auto words = splitWords(line);
    std::array<int, 3> target{};
    if (words.size() != 1 + target.size() || words.front() != kWordHand)
        return false;
    for (std::size_t i = 0; i < target.size(); ++i)
        if (!readNumber(words[i + 1], 0, kMaxPosition, target[i]))
            return false;
    m_positions = target;
    return true;
}

Reaction Instrument::interpret(const std::vector<std::string> &words)
{
    const std::string &word = words.front();
    if (word == kWordIdentity && words.size() == 1)
        return identify();
    if (word == kWordHome && words.size() == 2 && addressesAllMotors(words))
        return home();
    if (word == kWordPosition && words.size() == 2 && addressesAllMotors(words))
        return position();
    if (word == kWordGo)
        return go(words);
    if (word == kWordInfo)
        return info(words);
    if (word == kWordBken)
        return bken(words);
    return error();
}

Reaction Instrument::identify() const
{
    return {m_options.identity, {}};
}

Reaction Instrument::home()
{
    m_positions = {0, 0, 0};
    return {kReplyHomed, std::chrono::milliseconds(m_options.homeMs)};
}

Reaction Instrument::position() const
{
    return {positionReply(kWordPosition), {}};
}

Reaction Instrument::go(const std::vector<std::string> &words)
{
    std::array<int, 3> target{};
    if (words.size() != 5 || !addressesAllMotors(words))
        return error();
    // The numbers go into target first, so a bad third one leaves all motors where they were.
    for (std::size_t i = 0; i < target.size(); ++i)
        if (!readNumber(words[i + 2], 0, kMaxPosition, target[i]))
            return error();
    // The motors count as moving together, so the longest way sets the time: from 0 0 0 to 100 250
    // 40 at 100 us a step takes 250 * 100 = 25000 us. It must be measured before the new positions
    // are stored.
    int longest = 0;
    for (std::size_t i = 0; i < target.size(); ++i)
        longest = std::max(longest, std::abs(target[i] - m_positions[i]));
    m_positions = target;
    return {positionReply(kWordGo), std::chrono::microseconds(std::int64_t{longest} * m_options.stepUs)};
}

Reaction Instrument::info(const std::vector<std::string> &words) const
{
    int slot = 0;
    if (words.size() != 2 || !readNumber(words[1], 0, kInfoSlots - 1, slot))
        return error();
    // The slot is echoed as it was typed, so "INFO 02" is answered with "INFO 02" and the text of
    // slot 2.
    return {std::string(kWordInfo) + " " + words[1] + " " + m_options.info[static_cast<std::size_t>(slot)], {}};
}

Reaction Instrument::bken(const std::vector<std::string> &words)
{
    int state = 0;
    if (words.size() != 2 || !readNumber(words[1], 0, 1, state))
        return error();
    // A stuck state from the options wins over the requested one, and the reply reports the state
    // that results.
    m_bken = m_options.bkenStuck.value_or(state == 1);
    return {std::string(kWordBken) + (m_bken ? " 1" : " 0"), {}};
}

std::string Instrument::positionReply(const char *word) const
{
    return std::string(word) + " 3 " + std::to_string(m_positions[0]) + " " + std::to_string(m_positions[1]) + " " +
           std::to_string(m_positions[2]);
}

}
