#pragma once
// Shared by the fuzz targets. Every input is read from memory, through the
// readers' device form, which their path form calls; the file system comes
// in only where a property is about files (see throughFiles()).
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include "testsupport/fuzzcheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Bytes as a device open for reading, without a copy.
class MemoryFile : public QBuffer
{
public:
    explicit MemoryFile(const QByteArray &bytes)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }
    MemoryFile(const uint8_t *data, size_t size)
        : MemoryFile(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)))
    {
    }
};

// Writing and renaming files costs far more than parsing a small input, so
// the properties about files (the writers' output, the path form of the
// readers) are checked on one input in 32; the rest stay in memory.
inline bool throughFiles()
{
    static unsigned count = 0;
    return count++ % 32 == 0;
}

// In memory where possible: a file system on a disk would slow the runs
// that go through files.
inline QString scratchPath(const char *name)
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/dosedesk-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/dosedesk-fuzz-XXXXXX"));
    return dir.filePath(QString::fromLatin1(name));
}

inline QString writeInput(const uint8_t *data, size_t size, const char *name)
{
    const QString path = scratchPath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
        fprintf(stderr, "cannot write the input to %s\n", qPrintable(path));
        abort();
    }
    return path;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    return f.readAll();
}
