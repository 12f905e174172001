/*
 * Tries isWritableFolder on a real temporary folder and on paths that are not folders.
 */
#include "app/WritableFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(WritableFolderTest, AFolderThatTakesFilesIsWritableAndKeepsNoProbe)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(isWritableFolder(folder.path()));
    // Hidden entries are listed too, so a probe file with a leading dot would also be noticed.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "the probe file stayed behind";
}

TEST(WritableFolderTest, WhatIsNoFolderIsNotWritable)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty path, a missing one and a plain file.
    for (const QString &path : {QString(), folder.filePath(QStringLiteral("missing")), file.fileName()})
        EXPECT_FALSE(isWritableFolder(path)) << path.toStdString();
}

}
