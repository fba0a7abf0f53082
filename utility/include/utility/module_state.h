// Module state: which binary's resources a load reads, switched for a scope
// while resources come from another module, and the operating system's
// version record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/afx.h"
#include "platform/resources.h"

// A module's resource handle is its compiled-in resource table; null stands
// for a binary that has none.
using OSPResourceHandle = const qm::platform::ResourceTable*;

// The module whose resources are loaded now: the binary's own table until a
// caller makes another current. Process-wide, like the program's module state.
OSPResourceHandle OSPGetResourceHandle();
void OSPSetResourceHandle(OSPResourceHandle handle);

// A resource looked up in the current resource module first and then in the
// binary's own table, so that a switched module can still fall back to the
// program's resources.
std::optional<std::span<const unsigned char>> OSPFindResource(const char* type, UINT id);

// Makes a module's resources current for the life of the object.
class COSPResourceHandleSwitch {
public:
    explicit COSPResourceHandleSwitch(OSPResourceHandle handle);
    ~COSPResourceHandleSwitch();
    COSPResourceHandleSwitch(const COSPResourceHandleSwitch&) = delete;
    COSPResourceHandleSwitch& operator=(const COSPResourceHandleSwitch&) = delete;

    OSPResourceHandle GetPrevious() const { return m_previous; }

private:
    OSPResourceHandle m_previous;
};

// The system's version record in its basic layout. On this platform the
// numbers are the kernel release ("6.1.0-18-amd64" gives 6, 1, 0) and the
// service-pack text holds the rest of the release and the kernel version.
struct _OSPOSVersionInfo {
    uint32_t dwOSVersionInfoSize;
    uint32_t dwMajorVersion;
    uint32_t dwMinorVersion;
    uint32_t dwBuildNumber;
    uint32_t dwPlatformId;
    char szCSDVersion[128];
};
static_assert(sizeof(_OSPOSVersionInfo) == 148);

inline constexpr uint32_t OSP_VER_PLATFORM_WIN32_NT = 2;

class COSPOSVersion : public _OSPOSVersionInfo {
public:
    COSPOSVersion();
    // Fills the record from a kernel release and version text (what uname
    // reports); the constructor passes the running kernel's.
    void FillFrom(const char* release, const char* version);
};
