#include "scan/ScanProgress.h"

#include "common/NumberText.h"

#include <algorithm>
#include <cmath>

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

namespace {

QString timeLeftText(double secondsLeft)
{
    if (numbertext::roundToTenth(secondsLeft) < 60.0)
        return numbertext::formatOneDecimal(secondsLeft) + QStringLiteral(" s left");
    const qint64 wholeSeconds = static_cast<qint64>(std::ceil(secondsLeft));
    return QStringLiteral("%1 min %2 s left").arg(wholeSeconds / 60).arg(wholeSeconds % 60, 2, 10, QLatin1Char('0'));
}

}

QString progressLine(const ScanProgress &progress)
{
    if (!progress.running)
        return {};
    const QString separator = QStringLiteral(" ") + QChar(0x00B7) + QStringLiteral(" ");
    return QStringLiteral("Step %1 of %2").arg(progress.stepsDone).arg(progress.stepCount) + separator
        + numbertext::formatOneDecimal(progress.cwl) + QStringLiteral(" nm") + separator
        + timeLeftText(progress.secondsLeft);
}

QString entryLine(int entry, int entryCount, double cwl, double fwhm)
{
    const QString separator = QStringLiteral(" ") + QChar(0x00B7) + QStringLiteral(" ");
    return QStringLiteral("Entry %1 of %2").arg(entry).arg(entryCount) + separator + numbertext::formatOneDecimal(cwl) +
           QStringLiteral(" nm / ") + numbertext::formatOneDecimal(fwhm) + QStringLiteral(" nm");
}

QString progressLine(const ListProgress &progress)
{
    if (!progress.running)
        return {};
    const QString separator = QStringLiteral(" ") + QChar(0x00B7) + QStringLiteral(" ");
    return entryLine(progress.entry, progress.entryCount, progress.cwl, progress.fwhm) + separator +
           timeLeftText(progress.secondsLeft);
}

}
