#include "annotations/label_defaults.h"

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/crt_file.h"
#include "platform/replace_file.h"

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

// The file held with no other reader or writer (of this program's) while open.
class ExclusiveFile {
public:
    ExclusiveFile(const char* path, int flags) : m_fd(_sopen(path, flags | _O_BINARY, _SH_DENYRW)) {}
    ~ExclusiveFile()
    {
        if (m_fd >= 0)
            _close(m_fd);
    }
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// What the holders write, gathered in memory before the file is touched.
bool CollectBlocks(std::vector<BYTE>& out)
{
    const int fd = memfd_create("label-defaults", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = true;
    for (int i = 0; i < kDefaultsBlockCount && written; ++i)
        written = Holder(i).save(fd) != FALSE;
    const off_t length = written ? ::lseek(fd, 0, SEEK_CUR) : -1;
    if (length >= 0) {
        out.resize(size_t(length));
        size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, off_t(got));
            if (n <= 0)
                break;
            got += size_t(n);
        }
        written = got == out.size();
    } else {
        written = false;
    }
    ::close(fd);
    return written;
}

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
    ExclusiveFile file(path, _O_RDONLY);
    if (file.fd() < 0)
        return FALSE;
    // A block cut short gives what it holds; the next ones read on from
    // where the file stands (nothing, at its end).
    for (int i = 0; i < kDefaultsBlockCount; ++i)
        Holder(i).load(file.fd());
    return TRUE;
}

BOOL SaveLabelDefaults(const char* path)
{
    if (!AllInstalled() || path == nullptr)
        return FALSE;
    std::vector<BYTE> bytes;
    if (!CollectBlocks(bytes))
        return FALSE;
    // Held exclusively while it is replaced whole: a failed write leaves the
    // old file, never a part of the new one.
    ExclusiveFile file(path, _O_WRONLY | _O_CREAT);
    if (file.fd() < 0)
        return FALSE;
    return qm::platform::ReplaceFileContents(path, bytes.data(), bytes.size()) ? TRUE : FALSE;
}
