#pragma once
#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;
class QTemporaryFile;

// Every file a user keeps is written whole or not at all, through this
// class: the content goes to a hidden temporary file beside the destination
// (".NAME.XXXXXX", NAME shortened to fit the file system's limit on name
// bytes), is flushed, synced to the disk and its size checked, and only then
// renamed over the destination in one step. On any failure the temporary
// file is removed, an earlier file stays byte for byte as it was, and
// errorString() gives the system's reason ("No space left on device").
//
// A replaced file keeps its permissions; a new one gets those any new file
// gets (the umask). A destination that is a symbolic link is written
// through it; one that is a folder or a file the user may not write is
// refused.
//
// Bytes at once:
//     QString why;
//     if (!AtomicFile::save(path, bytes, &why)) ...
// Writers that take a device (QImage::save):
//     AtomicFile file(path);
//     if (file.open() && image.save(file.device(), "PNG") && file.commit()) ...
// Writers that open a file by name (QPrinter, QPdfWriter): paint into
// temporaryPath(), then commit(Ending::PdfTrailer), which also checks that
// the PDF was finished (a painter may report success on a full disk).
class AtomicFile
{
public:
    // What the complete file ends with.
    enum class Ending { Any, PdfTrailer };

    explicit AtomicFile(const QString &destination);
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file. False when it cannot be made (no such
    // folder, no permission, a read-only file system, ...).
    bool open();
    // The temporary file, open for writing from its start.
    QIODevice *device() const;
    // Appends bytes to it.
    bool write(const QByteArray &bytes);
    // For writers that open the file by name; the temporary file is closed
    // here and opened again by commit().
    QString temporaryPath();

    // Flushes, syncs and checks the temporary file (its size against what
    // was written, or its ending), then renames it over the destination.
    bool commit(Ending ending = Ending::Any);
    // The checks of commit() without the rename, for files that go
    // together: finish every one of them, then commit each.
    bool finish(Ending ending = Ending::Any);

    // Whether this file is synced to the disk before the rename (the
    // default; see setSyncToDisk). A cache that is rebuilt when damaged
    // need not wait for the disk.
    void setDurable(bool durable) { m_durable = durable; }

    // The final path written (the destination, or the file its link names).
    QString destination() const { return m_destination; }
    // The system's reason for the last failure.
    QString errorString() const { return m_error; }

    // The whole of bytes at path; *error (when given) gets the reason.
    static bool save(const QString &path, const QByteArray &bytes, QString *error = nullptr);

    // Whether commit() syncs each file to the disk before the rename (the
    // default). Only a program that writes files it can make again (a
    // generated benchmark archive) turns it off, for the whole process; a
    // power cut may then leave such a file empty.
    static void setSyncToDisk(bool sync);

    // At most this many bytes of the destination's name go into the
    // temporary file's name.
    static constexpr int kNameBytes = 200;
    // The name part of the temporary file: fileName cut at a character
    // boundary to at most kNameBytes bytes in the file system's encoding.
    static QString shortenedName(const QString &fileName);

private:
    bool fail(const QString &reason);

    QString m_destination;
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_error;
    bool m_byName = false;
    bool m_finished = false;
    bool m_failed = false;
    bool m_durable = true;
};
