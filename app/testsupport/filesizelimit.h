#pragma once
// Makes file writes of this process fail partway, as on a full disk.

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>

// While alive, no file of this process can grow beyond `bytes`: a longer write
// fails with EFBIG after writing the first bytes, as on a full disk. Works for
// root as well, unlike permission tricks.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};
#endif
