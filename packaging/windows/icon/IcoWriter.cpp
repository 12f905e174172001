// Writes the product mark as a Windows icon file: one PNG picture for each side Windows asks
// for, which icon files may hold since Windows Vista.
//
// Usage: zo_ico_writer FILE.ico

#include "app/artwork/ProductMark.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QtEndian>

#include <cstdio>

namespace {

constexpr int kSides[] = {16, 24, 32, 48, 64, 256};

void append16(QByteArray &out, quint16 value)
{
    const quint16 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&little), 2);
}

void append32(QByteArray &out, quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&little), 4);
}

QByteArray iconFile()
{
    QList<QByteArray> pictures;
    for (const int side : kSides) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        artwork::productIcon(side).save(&buffer, "PNG");
        pictures << png;
    }
    constexpr int kHeaderBytes = 6;
    constexpr int kEntryBytes = 16;
    QByteArray out;
    append16(out, 0);
    append16(out, 1);
    append16(out, quint16(pictures.size()));
    quint32 offset = kHeaderBytes + kEntryBytes * quint32(pictures.size());
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        // A side of 256 does not fit the byte and is written as 0.
        const char side = char(kSides[i] % 256);
        out.append(side).append(side).append(char(0)).append(char(0));
        append16(out, 1);
        append16(out, 32);
        append32(out, quint32(pictures[i].size()));
        append32(out, offset);
        offset += quint32(pictures[i].size());
    }
    for (const QByteArray &png : pictures)
        out += png;
    return out;
}

}

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("Usage: zo_ico_writer FILE.ico\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(iconFile()) < 0 || !file.flush()) {
        std::fprintf(stderr, "zo_ico_writer: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
