#include "ScanProgress.h"

#include "NumberText.h"

#include <algorithm>

namespace scan {

namespace {

bool isPastEnd(const ScanParameters &parameters, double cwl)
{
    if (parameters.start > parameters.end)
        return cwl < parameters.end;
    return cwl > parameters.end;
}

double nextCwl(const ScanParameters &parameters, double cwl)
{
    if (parameters.start > parameters.end)
        return numbertext::roundToTenth(cwl - parameters.step);
    return numbertext::roundToTenth(cwl + parameters.step);
}

}

ScanProgress progressOf(const ScanParameters &parameters, int stepsDone, qint64 msSinceStepBegan)
{
    ScanProgress progress;
    progress.running = true;
    progress.stepsDone = stepsDone;
    double cwl = numbertext::roundToTenth(parameters.start);
    progress.cwl = cwl;
    while (!isPastEnd(parameters, cwl)) {
        ++progress.stepCount;
        if (progress.stepCount == stepsDone)
            progress.cwl = cwl;
        const double next = nextCwl(parameters, cwl);
        // A step too small to change the CWL never reaches END; count what can be known.
        if (next == cwl)
            break;
        cwl = next;
    }
    // The dwell as the scan thread measures it: whole milliseconds, truncated.
    const qint64 dwellMs = static_cast<qint32>(parameters.timeDelay * 1000.0);
    const qint64 stepsAfter = std::max(0, progress.stepCount - std::max(stepsDone, 0));
    const qint64 currentLeft = stepsDone > 0 ? std::clamp(dwellMs - msSinceStepBegan, qint64(0), dwellMs) : 0;
    progress.secondsLeft = double(stepsAfter * dwellMs + currentLeft) / 1000.0;
    return progress;
}

}
