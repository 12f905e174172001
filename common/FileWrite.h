#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Writing a file so that a failure never costs the old one.
namespace filewrite {

struct Outcome {
    bool written = false;
    // Why nothing was written, for the user.
    QString error;
};

// Renames the save file into place only when every byte written to it reached the disk; a
// write or flush that failed (a full disk, an I/O error) drops the temporary file and keeps
// the old one. Checking here matters because a small file sits whole in the write buffer
// and its failure surfaces only when the buffer is flushed.
Outcome commitChecked(QSaveFile &file);

// Replaces the file's content. Through a temporary file and a rename where one can be made
// beside the file; where the folder takes no new file but the file itself is writable, the
// file is overwritten in place, and put back as it was when a write fails.
Outcome replaceContent(const QString &path, const QByteArray &content);

}
