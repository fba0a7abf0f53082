// A second local user for tests that check what another user of the same
// computer can and cannot reach: uid 65534 through setpriv. Tests run as
// root in CI; QM_REQUIRE_OTHER_USER() skips with a message where no second
// user can be had, and fails instead under CI=true.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qm::test {

inline constexpr uid_t kOtherUser = 65534;

// Why no second user can be had here, or empty when one can.
inline std::string OtherUserMissing()
{
    if (::geteuid() != 0)
        return "the test does not run as root";
    if (::getpwuid(kOtherUser) == nullptr)
        return "there is no user 65534";
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
        return "setpriv is missing";
    return {};
}

#define QM_REQUIRE_OTHER_USER()                                                                    \
    do {                                                                                           \
        const std::string qmOtherUserMissing = ::qm::test::OtherUserMissing();                     \
        if (!qmOtherUserMissing.empty()) {                                                         \
            const char* qmCi = std::getenv("CI");                                                  \
            if (qmCi && std::string(qmCi) == "true")                                               \
                FAIL() << "no second user under CI: " << qmOtherUserMissing;                       \
            GTEST_SKIP() << "no second user: " << qmOtherUserMissing;                              \
        }                                                                                          \
    } while (0)

// Runs a shell command (given to sh -c, so no single quotes in it) as the
// other user; true when it ended with 0.
inline bool RunAsOtherUser(const std::string& command)
{
    const std::string line = "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '" + command + "'";
    return std::system(line.c_str()) == 0;
}

// A file the other user makes first, mode 0666, with the given content.
// The test keeps it open, as the other user would, to read afterwards what
// was written into it, and removes it at the end.
class OtherUsersFile {
public:
    OtherUsersFile(const std::string& path, const std::string& content) : m_path(path), m_content(content)
    {
        ::unlink(m_path.c_str());
        // printf's octal escapes, so that the content may hold NULs.
        std::string escaped;
        for (unsigned char ch : content) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", ch);
            escaped += octal;
        }
        m_made = RunAsOtherUser("umask 0; printf \"" + escaped + "\" > " + m_path);
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~OtherUsersFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    OtherUsersFile(const OtherUsersFile&) = delete;
    OtherUsersFile& operator=(const OtherUsersFile&) = delete;

    // True when the file is there, the other user's, with mode 0666.
    bool Made() const
    {
        struct stat status {};
        return m_made && m_fd >= 0 && ::fstat(m_fd, &status) == 0 && status.st_uid == kOtherUser &&
               (status.st_mode & 0777) == 0666;
    }
    // What the file holds now, through the descriptor opened at the start.
    std::string Content() const
    {
        std::string bytes(65536, '\0');
        const ssize_t length = ::pread(m_fd, bytes.data(), bytes.size(), 0);
        bytes.resize(length > 0 ? static_cast<size_t>(length) : 0);
        return bytes;
    }
    const std::string& Original() const { return m_content; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::string m_content;
    bool m_made = false;
    int m_fd = -1;
};

}  // namespace qm::test
