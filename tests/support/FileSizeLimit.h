#ifndef TESTS_SUPPORT_FILESIZELIMIT_H
#define TESTS_SUPPORT_FILESIZELIMIT_H

#include <csignal>
#include <sys/resource.h>

namespace testsupport
{
    // Lowers the largest file this process may write, for one scope (as a
    // full disk would stop it); writes beyond fail with EFBIG instead of a
    // signal. ok() tells whether the limit was set.
    class FileSizeLimit
    {
    public:
        explicit FileSizeLimit(rlim_t bytes)
        {
            getrlimit(RLIMIT_FSIZE, &m_old);
            m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = m_old;
            limit.rlim_cur = bytes;
            m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
        ~FileSizeLimit()
        {
            setrlimit(RLIMIT_FSIZE, &m_old);
            std::signal(SIGXFSZ, m_oldHandler);
        }
        FileSizeLimit(const FileSizeLimit&) = delete;
        FileSizeLimit& operator=(const FileSizeLimit&) = delete;

        bool ok() const { return m_ok; }

    private:
        rlimit m_old;
        void (*m_oldHandler)(int);
        bool m_ok;
    };
}

#endif
