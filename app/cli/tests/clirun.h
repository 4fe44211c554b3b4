#pragma once
// Runs dosedesk-cli (DOSEDESK_CLI) as a user does and collects what it says;
// also on a full disk.
#include <QProcess>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

struct Run
{
    int code = -1;  // -1: did not finish, or crashed
    QByteArray out;
    QByteArray err;
};

inline Run finish(QProcess &p)
{
    Run r;
    if (!p.waitForFinished(30000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

inline Run cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DOSEDESK_CLI), args);
    return finish(p);
}

#ifdef Q_OS_UNIX
// Runs its program with files limited to a few bytes, as on a full disk: a
// longer write fails with EFBIG.
class FullDiskProcess : public QProcess
{
public:
    explicit FullDiskProcess(rlim_t bytes) : m_bytes(bytes) {}

protected:
    void setupChildProcess() override
    {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{m_bytes, m_bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

private:
    rlim_t m_bytes;
};
#endif
