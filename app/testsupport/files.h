#pragma once
// Files in tests: reading and writing raw bytes, listing a folder, the
// hand-written fixtures of the data tests, and a full disk.
#include "testsupport/filesizelimit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#ifdef DATA_FIXTURES_DIR
inline QString fixturePath(const QString &name)
{
    return QStringLiteral(DATA_FIXTURES_DIR "/") + name;
}
#endif

// Empty when the file cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folder when needed.
inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

inline QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
