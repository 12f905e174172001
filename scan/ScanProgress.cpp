/*
 * Expands scan parameters into the list of bands to visit, and words the progress lines. The walk
 * tests each CWL before adding it, so an END that is hit exactly still gets its step. The text
 * half only formats: a run's line is built on entryLine, a scan's is put together in progressLine,
 * and both close with the same time-left text. Nothing is kept between calls.
 */
#include "scan/ScanProgress.h"

#include "common/NumberText.h"

#include <algorithm>
#include <cmath>

namespace scan {

namespace {

bool isPastEnd(const ScanParameters &parameters, double cwl)
{
    // Equal START and END count as ascending: 500.0 to 500.0 with STEP 1.0 gives one step, since
    // 500.0 is not past END but 501.0 is.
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

QList<sequence::Step> stepsOf(const ScanParameters &parameters, int settleMs)
{
    const double fwhm = numbertext::roundToTenth(parameters.fwhm);
    // A TimeDelay of 1.5 s with settleMs 200 holds the band for 1700 ms.
    const qint64 holdMs = qint64(static_cast<qint32>(parameters.timeDelay * 1000.0)) + settleMs;
    QList<sequence::Step> steps;
    double cwl = numbertext::roundToTenth(parameters.start);
    while (!isPastEnd(parameters, cwl)) {
        // The band edges need hundredths: half of a 20.1 nm FWHM is 10.05 nm.
        steps.append({BandValues{cwl, fwhm, numbertext::roundToHundredth(cwl - fwhm * 0.5),
                                 numbertext::roundToHundredth(cwl + fwhm * 0.5)},
                      holdMs});
        const double next = nextCwl(parameters, cwl);
        // A step too small to change the CWL never reaches END; the rules refuse it before.
        if (next == cwl)
            break;
        cwl = next;
    }
    return steps;
}

namespace {

QString timeLeftText(double secondsLeft)
{
    // Compared after rounding, so 59.96 s never reads as "60.0 s left"; rounded up below it
    // becomes 60 whole seconds, "1 min 00 s left".
    if (numbertext::roundToTenth(secondsLeft) < 60.0)
        return numbertext::formatOneDecimal(secondsLeft) + QStringLiteral(" s left");
    const qint64 wholeSeconds = static_cast<qint64>(std::ceil(secondsLeft));
    return QStringLiteral("%1 min %2 s left").arg(wholeSeconds / 60).arg(wholeSeconds % 60, 2, 10, QLatin1Char('0'));
}

QString separator()
{
    return QStringLiteral(" ") + QChar(0x00B7) + QStringLiteral(" ");
}

}

QString entryLine(int entry, int entryCount, double cwl, double fwhm)
{
    return QStringLiteral("Entry %1 of %2").arg(entry).arg(entryCount) + separator() +
           numbertext::formatOneDecimal(cwl) + QStringLiteral(" nm / ") + numbertext::formatOneDecimal(fwhm) +
           QStringLiteral(" nm");
}

QString progressLine(const SequenceProgress &progress)
{
    if (!progress.running)
        return {};
    if (progress.kind == SequenceProgress::Kind::Run)
        return entryLine(progress.step, progress.stepCount, progress.cwl, progress.fwhm) + separator() +
               timeLeftText(progress.secondsLeft);
    return QStringLiteral("Step %1 of %2").arg(progress.step).arg(progress.stepCount) + separator() +
           numbertext::formatOneDecimal(progress.cwl) + QStringLiteral(" nm") + separator() +
           timeLeftText(progress.secondsLeft);
}

}
