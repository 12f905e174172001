/*
 * Builds the request lines that carry numbers and judges whether a reply means success. The
 * builders pass their values, in the order the protocol word expects, through one helper that
 * formats and joins them. Nothing is range-checked here, and no carriage return is added.
 */
#include "integrations/tango/ProtocolRequests.h"

#include <array>
#include <charconv>
#include <initializer_list>

namespace zotango {
namespace {

// The shortest decimal text that reads back as the same double, never in exponent form: the
// program rounds the value itself and reports what it made of it.
std::string numberField(double value, DecimalSeparator separator)
{
    // Fixed notation can be long: the largest double has 309 digits before the point, which 400
    // characters hold.
    std::array<char, 400> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::fixed);
    std::string text = error == std::errc() ? std::string(digits.data(), end) : std::string("nan");
    if (separator == DecimalSeparator::Point)
        return text;
    for (char &c : text)
        if (c == '.')
            c = ',';
    // Whole numbers are quoted too, so 512.5 and 20 with SETC become SETC,"512,5","20".
    return '"' + text + '"';
}

std::string request(std::string_view word, std::initializer_list<double> values, DecimalSeparator separator)
{
    std::string line(word);
    for (const double value : values)
        line += ',' + numberField(value, separator);
    return line;
}

}

std::string setBandRequest(double cwl, double fwhm, DecimalSeparator separator)
{
    return request("SETC", {cwl, fwhm}, separator);
}

std::string setEdgesRequest(double sw, double lw, DecimalSeparator separator)
{
    return request("SETR", {sw, lw}, separator);
}

std::string scanRequest(double start, double end, double fwhm, double step, double dwell,
                        DecimalSeparator separator)
{
    return request(kScan, {start, end, fwhm, step, dwell}, separator);
}

std::string_view commandWord(std::string_view request)
{
    // Without a comma find gives npos and the whole request is the word. The result points into
    // request.
    return request.substr(0, request.find(','));
}

std::string listAddRequest(double cwl, double fwhm, double dwell, DecimalSeparator separator)
{
    return request("LADC", {cwl, fwhm, dwell}, separator);
}

bool isSuccessReply(std::string_view request, std::string_view reply)
{
    const std::string_view word = commandWord(request);
    if (word == kListStep && reply == kListEnd)
        return true;
    const std::string_view first = reply.substr(0, reply.find(','));
    // The exact length leaves room for just the word and " OK": "SETC OK" is 4 + 3 characters, so
    // "SETC NOT OK" fails. Cutting at the comma first lets "LADC OK,3" pass.
    return first.size() == word.size() + 3 && first.starts_with(word) && first.ends_with(" OK");
}

}
