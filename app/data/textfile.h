#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

class QFile;
class QIODevice;

// The instrument and the Windows installations it came from write 8-bit text
// in the Windows-1252 code page with CR LF line ends. Linux's locale codec is
// UTF-8, so relying on it would corrupt accented names; every measurement,
// configuration and profile file therefore goes through these functions.
//
// Decoding is lossless: each byte becomes one character, and the five bytes
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the
// control characters U+0081.. of the same value, so decode then encode gives
// back the original bytes, whatever they were.
namespace TextFile {

QString decode(const QByteArray &bytes);

// Characters outside the code page become '?'.
QByteArray encode(const QString &text);

// Files of the instrument are small (a 10 000-sample measurement is about
// 0.55 MB); anything larger than this is refused as unreadable rather than
// read, so that a hostile or broken file cannot take the memory of the
// machine. Benchmarks raise it; 0 restores the default of 64 MiB.
qint64 maxFileSize();
void setMaxFileSize(qint64 bytes);

// Why a file could not be read.
enum class ReadStatus {
    Ok,
    Missing,      // nothing at the path (or a path that cannot name a file)
    NotAFile,     // a folder, device, socket or pipe
    TooLarge,     // more than maxFileSize() bytes
    Unreadable,   // exists but cannot be opened or read
};

// Reads and decodes a regular file of at most maxFileSize() bytes, line ends
// as they are. On failure *text is left empty and *error (when given) says
// why in the system's words. It is openForReading() followed by the
// device form below.
ReadStatus readDecoded(const QString &path, QString *text, QString *error = nullptr);

// Opens a regular file of at most maxFileSize() bytes for reading, with the
// checks of readDecoded() made before the open (a pipe would block it). On
// failure the file is left closed and *error (when given) says why.
ReadStatus openForReading(const QString &path, QFile *file, QString *error = nullptr);

// Reads and decodes what a device open for reading holds, from its position
// to its end: a file opened by openForReading(), or bytes in memory (a
// QBuffer). More than maxFileSize() bytes is TooLarge, a device that is not
// readable or fails to read Unreadable.
ReadStatus readDecoded(QIODevice &device, QString *text, QString *error = nullptr);

// CR LF becomes LF, in place and in linear time; a CR elsewhere stays.
void toLf(QString &text);

// Reads and decodes the whole file; CR LF becomes LF. A missing, unreadable or
// too large file gives an empty string and *ok = false.
QString read(const QString &path, bool *ok = nullptr);

// Walks decoded text line by line, the way every reader of these files sees
// it: LF ends a line, a CR right before it is not part of the line, and a
// final LF does not start another (empty) line. Empty lines in between are
// kept. The views stay valid while the reader lives.
class LineReader
{
public:
    explicit LineReader(QString text) : m_text(std::move(text)) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    QStringView readLine();
    // The text from `from` (a position inside the last line read) to the
    // end, with CR LF as LF; the reader is then empty. Made in place,
    // without a second copy of the text.
    QString takeFrom(QStringView from);
    // What is left, as it is (for counting, not for keeping).
    QStringView rest() const { return QStringView(m_text).mid(m_pos); }

private:
    QString m_text;
    int m_pos = 0;
};

// The fields of a line, one at a time: split at ';' with empty fields
// dropped, as every reader of these files does (a trailing ';' adds nothing
// and an empty field shifts the rest left). Nothing is kept per field, so a
// line of millions of fields costs no more than the fields a reader takes.
class FieldReader
{
public:
    explicit FieldReader(QStringView line) : m_line(line) {}

    bool next(QStringView *field);
    // The last field still to come, or a null view when none is left.
    QStringView last();

private:
    QStringView m_line;
    int m_pos = 0;
};

// Whether text can stand as one field of a line: it holds no ';', which
// would make it two fields, and no line break, which would end the line.
bool isFieldText(const QString &text);

// Every line of decoded text, as LineReader sees them.
QStringList splitLines(const QString &text);

// read() followed by splitLines().
QStringList readLines(const QString &path, bool *ok = nullptr);

// The bytes write() puts in the file for text: Windows-1252, every LF as
// CR LF.
QByteArray encodeCrLf(const QString &text);

// Writes text encoded as Windows-1252, every LF written as CR LF, as a
// text-mode write on Windows does (so write after read gives back the file's
// bytes, even where a CR stood before a CR LF). Written through AtomicFile
// (app/platform): whole or not at all, a failure leaves any old file
// untouched. Creates the file if needed, not its folder. Returns false on any
// failure.
bool write(const QString &path, const QString &text);

// Each line followed by CR LF, written as write() does.
bool writeLines(const QString &path, const QStringList &lines);

// Atomic replacement of path by exactly these bytes (no conversion), as
// AtomicFile::save.
bool writeBytes(const QString &path, const QByteArray &bytes);

// Files that belong together (a measurement's three files): each is written
// completely to a temporary file first, and only when all of them are on the
// disk do they replace their targets, in the order given (a measurement's
// header last: it is what makes a listing show the measurement). A failure
// leaves none of them, old files as they were. Texts are converted as
// write() converts them.
bool writeAll(const QList<QPair<QString, QString>> &pathsAndTexts);

} // namespace TextFile
