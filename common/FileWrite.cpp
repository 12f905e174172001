#include "common/FileWrite.h"

#include <QFile>
#include <QFileInfo>

namespace filewrite {

namespace {

// Writes over the old bytes without truncating first, so a full disk can only refuse the
// part beyond the old size; the old bytes, already held by the file, then go back in.
bool overwrite(QFile &file, const QByteArray &content)
{
    return file.seek(0) && file.write(content) == content.size() && file.flush() && file.resize(content.size());
}

Outcome replaceInPlace(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Unbuffered, so a refused write is known at once and no refused bytes linger in a buffer.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return {false, file.errorString()};
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {false, file.errorString()};
    if (overwrite(file, content))
        return {true, {}};
    // A write cut short leaves no error of its own behind.
    const QString error = file.error() != QFileDevice::NoError ? file.errorString()
                                                                : QStringLiteral("not every byte reached the file");
    file.unsetError();
    overwrite(file, old);
    return {false, error};
}

}

Outcome commitChecked(QSaveFile &file)
{
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        file.commit();
        return {false, error};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

Outcome replaceContent(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        const QFileInfo existing(path);
        if (existing.isFile() && existing.isWritable())
            return replaceInPlace(path, content);
        return {false, file.errorString()};
    }
    file.write(content);
    return commitChecked(file);
}

}
