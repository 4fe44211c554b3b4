/*
 * Maps command-line arguments back to the raw bytes the system passed, derives measurement base
 * paths from them, and vets files before any reader opens them. setNativeArguments fills a
 * process-wide list that nativeArgument searches, so it has to run first; otherwise lookups fall
 * back to Qt's encoding of the decoded text. InputFile stats and opens a path and keeps the
 * descriptor open while it lives, so path() stays usable even for names that do not round-trip.
 * readMeasurement vets all three files of a measurement before reading any.
 */
#include "cli/inputfile.h"

#include "cli/command.h"
#include "data/measurementfileset.h"
#include "data/medicao.h"
#include "data/textfile.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QList<QByteArray> &nativeArgs()
{
    // A function-local static: one list per process, created on first use.
    static QList<QByteArray> args;
    return args;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

void setNativeArguments(int argc, char **argv)
{
    // Cleared first, so a second call replaces the stored arguments instead of adding to them.
    nativeArgs().clear();
    for (int i = 0; i < argc; ++i)
        nativeArgs().append(QByteArray(argv[i]));
}

QByteArray nativeArgument(const QString &argument)
{
    for (const QByteArray &raw : nativeArgs()) {
        // The first argv entry whose decoded text equals argument wins; text not found there falls
        // back to Qt's encoding of it.
        if (QFile::decodeName(raw) == argument)
            return raw;
    }
    return QFile::encodeName(argument);
}

QByteArray nativeBasePath(const QString &argument)
{
    // The extensions are cut from the name's own bytes, which need not be
    // valid in the locale's encoding.
    QByteArray base = nativeArgument(argument);
    // At most one extension is cut, the first in the list the bytes end with; a name ending in
    // none passes unchanged.
    for (const char *ext : MeasurementFileSet::travellingExtensions()) {
        if (base.endsWith(ext)) {
            base.chop(int(qstrlen(ext)));
            break;
        }
    }
    return base;
}

InputFile::InputFile(const QByteArray &nativePath)
{
    const QString shown = QFile::decodeName(nativePath);
    struct stat st {};
    // stat runs before open so the message can tell a missing file (ENOENT, the only case that
    // sets m_missing) from other failures.
    if (::stat(nativePath.constData(), &st) != 0) {
        m_missing = errno == ENOENT;
        m_error = errno == ENOENT ? QStringLiteral("missing file: %1").arg(shown)
                                  : QStringLiteral("not readable: %1 (%2)").arg(shown, systemReason(errno));
        return;
    }
    // Directories, devices and pipes are refused here rather than handed to a reader.
    if (!S_ISREG(st.st_mode)) {
        m_error = QStringLiteral("not a regular file: %1").arg(shown);
        return;
    }
    if (qint64(st.st_size) > TextFile::maxFileSize()) {
        // The limit is shown in whole MiB by integer division, so a limit that is not a whole
        // number of MiB is printed rounded down.
        m_error = QStringLiteral("file too large: %1 (%2 bytes; instrument files are at most %3 MiB)")
                      .arg(shown)
                      .arg(qint64(st.st_size))
                      .arg(TextFile::maxFileSize() / (1024 * 1024));
        return;
    }
    // O_CLOEXEC keeps the descriptor out of any child process.
    m_fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = QStringLiteral("not readable: %1 (%2)").arg(shown, systemReason(errno));
        return;
    }
    // A name Qt cannot encode back to its bytes is read through the open
    // descriptor instead.
    m_path = QFile::encodeName(shown) == nativePath ? shown : QStringLiteral("/dev/fd/%1").arg(m_fd);
}

InputFile::~InputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool readMeasurement(const QString &command, const QByteArray &nativeBase, Medicao &header, Medicao &data)
{
    const InputFile head(nativeBase + MeasurementFileSet::headerExtension);
    const InputFile dat(nativeBase + MeasurementFileSet::samplesExtension);
    const InputFile hist(nativeBase + MeasurementFileSet::resultsExtension);
    // All three are vetted before any is read; the first failing one in the order head, dat, hist
    // is the one reported.
    for (const InputFile *file : {&head, &dat, &hist}) {
        if (!file->ok()) {
            printError(command, file->error());
            return false;
        }
    }
    // The header goes into header, samples and results into data; evaluation stops at the first
    // read that fails.
    if (!header.readHeader(head.path()) || !data.readSamples(dat.path()) || !data.readResults(hist.path())) {
        printError(command, QStringLiteral("cannot read the files of %1").arg(QFile::decodeName(nativeBase)));
        return false;
    }
    return true;
}
