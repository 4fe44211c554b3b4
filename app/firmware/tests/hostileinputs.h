#pragma once
// Inputs the firmware commands and the update must refuse without paying
// what they would cost: special files, a file too large, decompression bombs.
#include "firmware/firmwarecipher.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace hostile {

// folder/fifo (a FIFO no one writes) and folder/huge (a sparse file of
// hugeBytes); false when they could not be made.
inline bool makeSpecialFiles(const QString &folder, qint64 hugeBytes)
{
    const QByteArray fifo = QFile::encodeName(folder + QStringLiteral("/fifo"));
    struct stat st {};
    if (::stat(fifo.constData(), &st) != 0 && ::mkfifo(fifo.constData(), 0600) != 0)
        return false;
    QFile huge(folder + QStringLiteral("/huge"));
    return huge.open(QIODevice::WriteOnly) && huge.resize(hugeBytes);
}

// A package (before Base64) whose compressed payload inflates to plain but
// declares `declared` bytes (-1: the true size), enciphered with key and
// checked with a 16-bit checksum: the body is compressed here, and the flags
// (outside the enciphered body) say so.
inline QByteArray bombPackage(quint64 key, const QByteArray &plain, qint64 declared)
{
    QByteArray compressed = qCompress(plain, 9);
    if (declared >= 0) {
        for (int i = 0; i < 4; ++i)
            compressed[i] = char(quint32(declared) >> (24 - 8 * i));
    }
    QByteArray bytes = FirmwareCipher(key).encryptToByteArray(compressed, FirmwareCipher::Checksum16, 7);
    bytes[1] = char(FirmwareCipher::Checksum16 | FirmwareCipher::Compressed);
    return bytes;
}

} // namespace hostile
