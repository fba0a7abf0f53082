#include "utility/module_state.h"

#include <sys/utsname.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/codepage.h"

namespace {

std::atomic<OSPResourceHandle>& CurrentHandle()
{
    static std::atomic<OSPResourceHandle> handle{qm::platform::ThisModuleResources()};
    return handle;
}

std::optional<std::span<const unsigned char>> FindIn(OSPResourceHandle table, const char* type, UINT id)
{
    if (table == nullptr || table->module == nullptr)
        return std::nullopt;
    return qm::platform::FindResource(table->module, type, id);
}

// Reads one decimal number at text and moves past it and one following
// separator; 0 when there is none.
uint32_t TakeNumber(const char*& text)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text)
        return 0;
    text = end;
    if (*text == '.')
        ++text;
    return static_cast<uint32_t>(value);
}

}  // namespace

OSPResourceHandle OSPGetResourceHandle()
{
    return CurrentHandle().load();
}

void OSPSetResourceHandle(OSPResourceHandle handle)
{
    CurrentHandle().store(handle);
}

std::optional<std::span<const unsigned char>> OSPFindResource(const char* type, UINT id)
{
    if (type == nullptr)
        return std::nullopt;
    const OSPResourceHandle current = OSPGetResourceHandle();
    if (auto found = FindIn(current, type, id))
        return found;
    const OSPResourceHandle own = qm::platform::ThisModuleResources();
    if (own != current)
        return FindIn(own, type, id);
    return std::nullopt;
}

COSPResourceHandleSwitch::COSPResourceHandleSwitch(OSPResourceHandle handle) : m_previous(OSPGetResourceHandle())
{
    OSPSetResourceHandle(handle);
}

COSPResourceHandleSwitch::~COSPResourceHandleSwitch()
{
    OSPSetResourceHandle(m_previous);
}

COSPOSVersion::COSPOSVersion()
{
    utsname names{};
    if (uname(&names) == 0)
        FillFrom(names.release, names.version);
    else
        FillFrom("", "");
}

void COSPOSVersion::FillFrom(const char* release, const char* version)
{
    std::memset(static_cast<_OSPOSVersionInfo*>(this), 0, sizeof(_OSPOSVersionInfo));
    dwOSVersionInfoSize = sizeof(_OSPOSVersionInfo);
    dwPlatformId = OSP_VER_PLATFORM_WIN32_NT;
    const char* text = release ? release : "";
    dwMajorVersion = TakeNumber(text);
    dwMinorVersion = TakeNumber(text);
    dwBuildNumber = TakeNumber(text);
    // The rest of the release ("-18-amd64") and the kernel's version text,
    // cut to fit with its terminator.
    CString rest(text);
    rest.TrimLeft("-.");
    if (version && *version) {
        if (!rest.IsEmpty())
            rest += " ";
        rest += version;
    }
    const std::string_view tail(rest.GetString());
    const size_t length = qm::platform::Utf8TruncatedLength(tail, sizeof(szCSDVersion) - 1);
    std::memcpy(szCSDVersion, tail.data(), length);
}
