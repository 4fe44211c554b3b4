#pragma once
// Helpers shared by the data tests: fixture files, raw bytes, and a way to make
// a file write fail partway through.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>


inline QString fixturePath(const QString &name)
{
    return QStringLiteral(DATA_FIXTURES_DIR "/") + name;
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

#include "filesizelimit.h"
