#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

class Medicao;

// A file named on the command line, looked at before it is read so that the
// message says what is wrong with it: missing, not readable (with the
// system's reason), not a regular file, or too large to be an instrument
// file. Names that are not valid in the locale's encoding (a Latin-1 name on
// a UTF-8 system) are used as the raw bytes the user gave.
class InputFile
{
public:
    explicit InputFile(const QByteArray &nativePath);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    // Not there at all (as against there but unreadable, too large, ...).
    bool missing() const { return m_missing; }
    // "missing file: PATH", "not readable: PATH (reason)", ...
    QString error() const { return m_error; }
    // The path to give the readers while this object lives.
    QString path() const { return m_path; }

private:
    int m_fd = -1;
    bool m_missing = false;
    QString m_path;
    QString m_error;
};

// The bytes of a command-line argument as the system gave them: the decoded
// argument cannot always be encoded back to them. Call setNativeArguments()
// from main() first.
void setNativeArguments(int argc, char **argv);
QByteArray nativeArgument(const QString &argument);
// A measurement's BASEPATH as given, the native bytes, with one of the
// extensions .head, .dat or .hist cut when the user named one of its files.
QByteArray nativeBasePath(const QString &argument);

// Reads the measurement at nativeBase (its .head, .dat and .hist, each
// checked first) into header and data, which may be the same record. On
// failure prints the message of the first file that is wrong, prefixed by
// the command, and returns false: the caller exits with ExitInput.
bool readMeasurement(const QString &command, const QByteArray &nativeBase, Medicao &header, Medicao &data);
