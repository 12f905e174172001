/*
 * Waits by running a nested event loop until a timer quits it.
 */
#include "app/EventWait.h"

#include <QEventLoop>
#include <QTimer>

void waitProcessingEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
