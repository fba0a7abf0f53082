#include "import_export/temporary_target.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::import_export {

TemporaryTarget::TemporaryTarget(const char* target) : m_target(target ? target : "")
{
    if (m_target.empty())
        return;
    const std::string folder =
        m_target.find('/') == std::string::npos ? "." : m_target.substr(0, m_target.rfind('/'));
    std::string pattern = (folder.empty() ? std::string("/") : folder + "/") + ".~write-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return;
    // mkstemp's 0600 would outlive the rename; the result gets the mode any
    // new file of this process gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    m_path = pattern;
}

TemporaryTarget::~TemporaryTarget()
{
    if (!m_path.empty())
        ::unlink(m_path.c_str());
}

bool TemporaryTarget::Commit()
{
    if (m_path.empty())
        return false;
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (::rename(m_path.c_str(), m_target.c_str()) != 0)
        return false;
    m_path.clear();
    return true;
}

}  // namespace qm::import_export
