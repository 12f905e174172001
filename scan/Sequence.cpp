/*
 * Turns a step list and a position in it into a progress report, adding up the holds still to
 * come.
 */
#include "scan/Sequence.h"

#include <algorithm>

namespace sequence {

SequenceProgress progressOf(SequenceProgress::Kind kind, const QList<Step> &steps, int stepsDone,
                            qint64 currentLeftMs)
{
    SequenceProgress progress;
    progress.running = true;
    progress.kind = kind;
    progress.step = stepsDone;
    progress.stepCount = int(steps.size());
    if (steps.isEmpty())
        return progress;
    // Before the first step, at 0, the first band is already shown.
    const Step &current = steps.at(std::clamp(stepsDone - 1, 0, int(steps.size()) - 1));
    progress.cwl = current.band.cwl;
    progress.fwhm = current.band.fwhm;
    qint64 leftMs = stepsDone > 0 ? std::max<qint64>(0, currentLeftMs) : 0;
    // The current step sits at index stepsDone - 1, so at step 2 of 3 only index 2 is added.
    for (int i = std::max(stepsDone, 0); i < steps.size(); ++i)
        leftMs += steps.at(i).holdMs.value_or(0);
    progress.secondsLeft = double(leftMs) / 1000.0;
    return progress;
}

}
