#pragma once
// Catches what the firmware log writes (firmwarelog.h) while it lives, as a
// terminal would get it or not.
#include "firmware/firmwarelog.h"

#include <QString>
#include <QTemporaryFile>

#include <unistd.h>

class LogCapture
{
public:
    explicit LogCapture(bool terminal = false)
    {
        m_file.open();
        m_out = fdopen(dup(m_file.handle()), "w+");
        FirmwareLog::setOutput(m_out, terminal);
    }
    ~LogCapture()
    {
        FirmwareLog::setOutput(nullptr, false);
        fclose(m_out);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QString text()
    {
        fflush(m_out);
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    QTemporaryFile m_file;
    FILE *m_out = nullptr;
};
