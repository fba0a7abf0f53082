// Named sections of shared memory without a file: the buffers behind named
// buffer allocations, living while some process has them open.
#include <memory>

#include "kocore/error.h"
#include "kocore/object.h"
#include "named_objects.h"
#include "platform/shared_memory.h"
#include "platform/win_error.h"
#include "time_helpers.h"

namespace Vu::Ipc {
namespace {

class SharedSection final : public Ko::Object<SharedSection, Ko::IBuffer> {
public:
    explicit SharedSection(std::unique_ptr<qm::platform::SharedMemoryRegion> region) noexcept
        : m_region(std::move(region))
    {
    }

    BYTE* GetData() override { return static_cast<BYTE*>(m_region->Data()); }
    UINT GetSize() override { return static_cast<UINT>(m_region->Size()); }
    HRESULT Slice(UINT offset, UINT size, Ko::IBuffer** out) override
    {
        return SliceSharedView(this, GetData(), GetSize(), offset, size, out);
    }

private:
    std::unique_ptr<qm::platform::SharedMemoryRegion> m_region;
};

}  // namespace

Ko::IBuffer* CreateSharedSection(std::string_view name, UINT size)
{
    SetLastError(ERROR_SUCCESS);
    auto region = std::make_unique<qm::platform::SharedMemoryRegion>();
    if (!region->Create(std::string(name).c_str(), size))
        RaiseLastError();
    // The sizes of the interface are 32-bit; a larger section made elsewhere
    // is not cut silently.
    if (region->Size() > 0xFFFFFFFFull)
        ko::throw_system_error(HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));
    auto* section = new SharedSection(std::move(region));
    if (!section)
        throw std::bad_alloc();
    return section;
}

}  // namespace Vu::Ipc
