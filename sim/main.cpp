/*
 * Parses the command line, then either writes a calibration file and exits or runs the simulator;
 * a parse error returns 2.
 */
#include "sim/CalibrationWriter.h"
#include "sim/SimOptions.h"
#include "sim/Simulator.h"

#include <iostream>

int main(int argc, char **argv)
{
    const sim::ParseResult parsed = sim::parseOptions(argc, argv);
    switch (parsed.outcome) {
    case sim::ParseOutcome::Error:
        std::cerr << "zevurer-oviv-sim: " << parsed.error << "\nTry 'zevurer-oviv-sim --help'.\n";
        return 2;
    case sim::ParseOutcome::Help:
        std::cout << sim::helpText();
        return 0;
    case sim::ParseOutcome::Run:
        break;
    }
    if (!parsed.options.writeCalibration.empty())
        return sim::writeCalibrationFile(parsed.options);
    // The simulator refers to these options while it runs, so parsed must stay alive.
    sim::Simulator simulator(parsed.options);
    return simulator.run();
}
