/*
 * Creates a probe file that removes itself on return; an empty or absent folder fails first.
 */
#include "app/WritableFolder.h"

#include <QDir>
#include <QTemporaryFile>

bool isWritableFolder(const QString &folder)
{
    if (folder.isEmpty() || !QDir(folder).exists())
        return false;
    QTemporaryFile probe(folder + QStringLiteral("/.zevurer-oviv-probe-XXXXXX"));
    return probe.open();
}
