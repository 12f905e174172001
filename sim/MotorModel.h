#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace sim {

struct WavelengthRange {
    double minimum = 0.0;
    double maximum = 0.0;
};

// The range text of INFO 2: eleven characters, the minimum in characters 1 to 5 and the maximum
// in characters 7 to 11 (for example 400.0-700.0).
std::optional<WavelengthRange> parseRange(std::string_view text);

using MotorPositions = std::array<int, 3>;

// How the simulated optics realise a band. Motor 1 tilts a long-pass filter that sets the
// short-wavelength edge, motor 2 tilts a short-pass filter that sets the long-wavelength edge,
// and motor 3 turns a compensator plate halfway between the two so that the beam stays put.
// A filter's edge moves towards the blue with its tilt as lambda0 * sqrt(1 - sin^2(theta)),
// and a motor counts hundredths of a degree. The edges reach half the narrowest band beyond
// either end of the range, so a wide band near an end cannot be realised.
class MotorModel {
public:
    static constexpr double kNarrowestFwhm = 10.0;

    explicit MotorModel(WavelengthRange range);

    std::optional<MotorPositions> positionsFor(double cwl, double fwhm) const;

private:
    WavelengthRange m_range;
    double m_longPassNormalEdge;
    double m_shortPassNormalEdge;
};

}
