/*
 * Runs external programs through QProcess. It offers a blocking run bounded by a timeout, and a
 * quit request followed by a detached restart.
 */
#include "platform/processrunner.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
class SystemProcessRunner : public ProcessRunner
{
public:
    void runAndWait(const QString &program, int timeoutMs) override
    {
        QProcess process;
        process.start(program, QStringList(), QIODevice::ReadWrite);
        // A program that cannot start makes this return at once.
        process.waitForFinished(timeoutMs);
        process.close();
    }

    void quitAndRestart(const QString &program, const QStringList &arguments) override
    {
        // quit() only asks the event loop to stop, so the detached program is started before the
        // loop actually returns.
        QCoreApplication::quit();
        QProcess::startDetached(program, arguments);
    }
};
} // namespace

ProcessRunner &ProcessRunner::system()
{
    static SystemProcessRunner runner;
    return runner;
}
