/*
 * Turns a band, given by centre wavelength and width, into the three motor positions that would
 * produce it. parseRange reads the range from text, the constructor derives from it the untilted
 * edge of both filters, and positionsFor finds the tilt that moves each edge to its place. An
 * unreadable range or an unreachable band comes back as nullopt.
 */
#include "sim/MotorModel.h"

#include "sim/SimProtocol.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace sim {
namespace {

constexpr double kEdgeMargin = MotorModel::kNarrowestFwhm / 2.0;
// Untilted edges sit a little beyond the reachable red end so that even that end needs a tilt.
constexpr double kLongPassNormalFactor = 1.03;
constexpr double kShortPassNormalFactor = 1.06;
constexpr double kStepsPerDegree = 100.0;

std::optional<double> readWavelength(std::string_view text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> tiltFor(double edge, double normalEdge)
{
    // The untilted edge lies above any edge positionsFor lets through, so the ratio stays below 1
    // and the root is real. With a maximum of 700 the long-pass edge is 705 * 1.03 = 726.15;
    // reaching 705 needs about 13.86 degrees, or 1386 steps.
    const double ratio = edge / normalEdge;
    const double sine = std::sqrt(1.0 - ratio * ratio);
    const long steps = std::lround(std::asin(sine) * 180.0 / std::numbers::pi * kStepsPerDegree);
    if (steps < 0 || steps > kMaxPosition)
        return std::nullopt;
    return static_cast<int>(steps);
}

}

std::optional<WavelengthRange> parseRange(std::string_view text)
{
    if (text.size() != 11)
        return std::nullopt;
    const auto minimum = readWavelength(text.substr(0, 5));
    const auto maximum = readWavelength(text.substr(6, 5));
    // A minimum above the margin keeps the lowest edge above zero.
    if (!minimum || !maximum || *minimum >= *maximum || *minimum <= kEdgeMargin)
        return std::nullopt;
    return WavelengthRange{*minimum, *maximum};
}

MotorModel::MotorModel(WavelengthRange range)
    : m_range(range)
    , m_longPassNormalEdge((range.maximum + kEdgeMargin) * kLongPassNormalFactor)
    , m_shortPassNormalEdge((range.maximum + kEdgeMargin) * kShortPassNormalFactor)
{
}

std::optional<MotorPositions> MotorModel::positionsFor(double cwl, double fwhm) const
{
    const double shortEdge = cwl - fwhm / 2.0;
    const double longEdge = cwl + fwhm / 2.0;
    // For 400 to 700 the limits are 395 and 705: a band of 10 at 400 just fits, while one of 20
    // would start at 390 and is refused.
    if (shortEdge < m_range.minimum - kEdgeMargin || longEdge > m_range.maximum + kEdgeMargin)
        return std::nullopt;
    const auto first = tiltFor(shortEdge, m_longPassNormalEdge);
    const auto second = tiltFor(longEdge, m_shortPassNormalEdge);
    if (!first || !second)
        return std::nullopt;
    return MotorPositions{*first, *second, (*first + *second) / 2};
}

}
