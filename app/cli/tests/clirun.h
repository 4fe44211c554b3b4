#pragma once
// Runs dosedesk-cli (DOSEDESK_CLI) as a user does and collects what it says.
#include <QProcess>
#include <QStringList>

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
