// Vu::Ipc::SharedMemory: a file mapped into memory as a buffer that several
// processes share. The file stays on disk after the last view is gone.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/object.h"
#include "named_objects.h"
#include "platform/win_error.h"

namespace Vu::Ipc {
namespace {

[[noreturn]] void RaiseErrno(int err)
{
    ko::throw_system_error(HRESULT_FROM_WIN32(qm::platform::SetLastErrorFromErrno(err)));
}

class SharedMemory final : public Ko::Object<SharedMemory, Ko::IBuffer> {
public:
    SharedMemory() noexcept = default;
    ~SharedMemory() override
    {
        if (m_view)
            munmap(m_view, m_size);
        if (m_file != -1)
            close(m_file);
    }

    // Raises the system error of the step that fails.
    void Map(const std::string& path, UINT size, bool readWrite)
    {
        m_file = open(path.c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_CREAT | O_CLOEXEC, 0666);
        if (m_file == -1)
            RaiseErrno(errno);
        struct stat status {};
        if (fstat(m_file, &status) == -1)
            RaiseErrno(errno);
        const uint64_t fileSize = static_cast<uint64_t>(status.st_size);
        const uint64_t mapped = size ? size : fileSize;
        // An empty mapping cannot be made; sizes are 32-bit at the interface.
        if (mapped == 0)
            ko::throw_system_error(HRESULT_FROM_WIN32(ERROR_FILE_INVALID));
        if (mapped > 0xFFFFFFFFull)
            ko::throw_system_error(HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));
        if (mapped > fileSize) {
            // A writable mapping grows its file; a read-only one cannot.
            if (!readWrite)
                ko::throw_system_error(HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
            if (ftruncate(m_file, static_cast<off_t>(mapped)) == -1)
                RaiseErrno(errno);
        }
        void* view = mmap(nullptr, mapped, PROT_READ | (readWrite ? PROT_WRITE : 0), MAP_SHARED, m_file, 0);
        if (view == MAP_FAILED)
            RaiseErrno(errno);
        m_view = static_cast<BYTE*>(view);
        m_size = static_cast<UINT>(mapped);
    }

    BYTE* GetData() override { return m_view; }
    UINT GetSize() override { return m_size; }
    HRESULT Slice(UINT offset, UINT size, Ko::IBuffer** out) override
    {
        return SliceSharedView(this, m_view, m_size, offset, size, out);
    }

private:
    int m_file = -1;
    BYTE* m_view = nullptr;
    UINT m_size = 0;
};

}  // namespace

HRESULT SliceSharedView(Ko::IBuffer* owner, BYTE* data, UINT available, UINT offset, UINT size, Ko::IBuffer** out) noexcept
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (!RangeInside(offset, size, available))
        return SetError(E_BOUNDS);
    BufferView* view = BufferView::Create(owner, data + offset, size);
    if (!view)
        return E_OUTOFMEMORY;
    *out = view;
    return S_OK;
}

Ko::IBuffer* CreateSharedMemory(const std::string& path, UINT size, bool readWrite)
{
    Ko::Handle<SharedMemory> memory;
    *memory.ReleaseAndGetAddressOf() = new SharedMemory();
    if (!memory)
        throw std::bad_alloc();
    memory->Map(path, size, readWrite);  // a failure destroys the partly built object
    SharedMemory* result = memory.Get();
    result->AddRef();
    return result;
}

}  // namespace Vu::Ipc
