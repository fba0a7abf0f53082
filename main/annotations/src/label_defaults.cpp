#include "annotations/label_defaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

const int kLabelDefaultsBlockBytes[kDefaultsBlockCount] = {316, 100, 128, 4200, 68, 44, 60,
                                                          68,  4184, 144, 92, 144, 108, 144};

namespace {

LabelDefaultsHolder& Holder(int block)
{
    static LabelDefaultsHolder holders[kDefaultsBlockCount]{};
    return holders[block];
}

bool AllInstalled()
{
    return CountLabelDefaultsHolders() == kDefaultsBlockCount;
}

// The file is held exclusively while open: no other reader or writer.
class LockedFile {
public:
    LockedFile(const char* path, int flags) : m_fd(::open(path, flags | O_CLOEXEC, 0644))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LockedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

void SetLabelDefaultsHolder(LabelDefaultsBlock block, const LabelDefaultsHolder& holder)
{
    if (block >= 0 && block < kDefaultsBlockCount)
        Holder(block) = holder;
}

void ClearLabelDefaultsHolders()
{
    for (int i = 0; i < kDefaultsBlockCount; ++i)
        Holder(i) = LabelDefaultsHolder{};
}

int CountLabelDefaultsHolders()
{
    int count = 0;
    for (int i = 0; i < kDefaultsBlockCount; ++i)
        if (Holder(i).load != nullptr && Holder(i).save != nullptr)
            ++count;
    return count;
}

CString LabelDefaultsPath(const char* configurationFilePath)
{
    CString path;
    path.Format("%sLabels", configurationFilePath != nullptr ? configurationFilePath : "");
    return path;
}

BOOL LoadLabelDefaults(const char* path)
{
    if (!AllInstalled() || path == nullptr)
        return FALSE;
    for (int i = 0; i < kDefaultsBlockCount; ++i)
        if (Holder(i).prepare != nullptr)
            Holder(i).prepare();
    LockedFile file(path, O_RDONLY);
    if (file.fd() < 0)
        return FALSE;
    BOOL all = TRUE;
    for (int i = 0; i < kDefaultsBlockCount; ++i)
        if (!Holder(i).load(file.fd()))
            all = FALSE;
    return all;
}

BOOL SaveLabelDefaults(const char* path)
{
    if (!AllInstalled() || path == nullptr)
        return FALSE;
    LockedFile file(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (file.fd() < 0)
        return FALSE;
    for (int i = 0; i < kDefaultsBlockCount; ++i)
        if (!Holder(i).save(file.fd()))
            return FALSE;
    return TRUE;
}
