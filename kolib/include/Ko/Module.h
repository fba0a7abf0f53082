// Executable modules (programs and shared objects) behind Ko::System::IModule:
// path and name, version data, exported procedures and resources. A module is
// attached to one already loaded, loaded for execution, or read as data
// (its bytes only: nothing of it runs).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/Buffer.h"
#include "Ko/DateTime.h"
#include "Ko/Handle.h"
#include "Ko/Path.h"
#include "Ko/ClientString.h"
#include "Ko/String.h"

namespace Ko::System {

enum ModuleKind : UINT {
    ModuleKindAttached = 0,  // already loaded in the process; never unloaded by the object
    ModuleKindData = 1,      // the file's bytes only
    ModuleKindLoaded = 2,    // loaded by the object, unloaded when it goes
};

// A four-part version number (16 bytes).
struct VersionNumber {
    uint32_t Major;
    uint32_t Minor;
    uint32_t Build;
    uint32_t Revision;
};
static_assert(sizeof(VersionNumber) == 16);

// The strings of GetVersionString (table 040904B0, US English, Unicode).
enum VersionStringKind : UINT {
    VersionCompanyName = 0,
    VersionFileDescription = 1,
    VersionInternalName = 2,
    VersionLegalCopyright = 3,
    VersionOriginalFileName = 4,
    VersionProductName = 5,
};

struct IModule : IUnknown {
    static constexpr GUID IID = {0x3C987B1E, 0xFD14, 0x44E8, {0xBA, 0x37, 0xD7, 0xC1, 0x59, 0x09, 0xFF, 0x35}};
    using BaseInterface = IUnknown;

    // The loader's handle; a data module has none (0x800700BE recorded, null).
    virtual HANDLE GetHandle() = 0;
    virtual HRESULT GetPath(Ko::IPath** out) = 0;
    // The file name without its extension.
    virtual HRESULT GetName(KoString** out) = 0;
    virtual HRESULT GetFileVersion(VersionNumber* out) = 0;
    virtual HRESULT GetProductVersion(VersionNumber* out) = 0;
    // The version data's file date as UTC (most files carry none: 1601-01-01).
    virtual HRESULT GetFileDate(Ko::DateTime* out) = 0;
    virtual HRESULT GetVersionString(UINT kind, KoString** out) = 0;
    // True when the module itself exports a procedure of exactly that name;
    // a data module reads its export table from the file.
    virtual bool HasProc(const char* name) = 0;
    virtual HRESULT GetProc(const char* name, void** out) = 0;
    // A copy of a resource compiled into the module. Type and name are texts
    // or integer identifiers below 0x10000 passed as pointers ("#12" names
    // identifier 12).
    virtual HRESULT GetResource(const char* type, const char* name, Ko::IBuffer** out) = 0;

protected:
    ~IModule() = default;
};

}  // namespace Ko::System

// A module object over an already loaded module (null: the program itself).
KO_API HRESULT Ko_GetModuleFromHandle(HANDLE module, Ko::System::IModule** out);
// Loads the shared object for execution; the object unloads it when it goes.
KO_API HRESULT Ko_LoadModule(Ko::IPath* path, Ko::System::IModule** out);
// Reads the whole file as data; nothing of it is loaded or run.
KO_API HRESULT Ko_LoadModuleData(Ko::IPath* path, Ko::System::IModule** out);

namespace Ko::System {

// Holder of a module; operations on an empty holder record E_POINTER.
class Module : public Handle<IModule> {
public:
    using Handle<IModule>::Handle;
    Module() noexcept = default;
    // The module of an already loaded module's handle; null: the program
    // itself. Empty with the error recorded when there is no such module.
    explicit Module(HANDLE module) noexcept { Ko_GetModuleFromHandle(module, ReleaseAndGetAddressOf()); }
    explicit Module(std::nullptr_t) noexcept : Module(static_cast<HANDLE>(nullptr)) {}

    bool HasProc(const char* name) const noexcept
    {
        if (!m_pointer) {
            Ko_SetError(E_POINTER, nullptr);
            return false;
        }
        return m_pointer->HasProc(name);
    }
    Ko::Path GetPath() const noexcept
    {
        Ko::Path path;
        if (!m_pointer)
            Ko_SetError(E_POINTER, nullptr);
        else
            m_pointer->GetPath(path.ReleaseAndGetAddressOf());
        return path;
    }
    // The file name without its extension; null on failure.
    String GetName() const noexcept
    {
        String name;
        if (!m_pointer)
            Ko_SetError(E_POINTER, nullptr);
        else
            m_pointer->GetName(name.ReleaseAndGetAddressOf());
        return name;
    }
    // One string of the version data (VersionStringKind); null when absent.
    String GetVersionString(UINT kind) const noexcept
    {
        String text;
        if (!m_pointer)
            Ko_SetError(E_POINTER, nullptr);
        else
            m_pointer->GetVersionString(kind, text.ReleaseAndGetAddressOf());
        return text;
    }
};

}  // namespace Ko::System
