// Vu::System::Module: one executable module behind Ko::System::IModule, of one
// of three kinds (attached, read as data, loaded by this object).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Ko/Module.h"
#include "kocore/object.h"
#include "platform/version_info.h"

namespace Vu::System {

class Module final : public Ko::Object<Module, Ko::System::IModule> {
public:
    // Kind 0 over a loaded module's handle (null: the program). Raises the
    // system error when the handle names no loaded module.
    static Module* Attach(HANDLE handle);
    // Kind 0 over the loaded module that holds the address.
    static Module* AttachToAddress(const void* address);
    // Kind 1: the whole file read into memory. Raises the read's system error.
    static Module* ReadData(const std::string& path);
    // Kind 2: the file loaded for execution. Raises the loader's failure
    // (ERROR_MOD_NOT_FOUND, ERROR_BAD_EXE_FORMAT) with its message.
    static Module* Load(const std::string& path);

    HANDLE GetHandle() override;
    HRESULT GetPath(Ko::IPath** out) override;
    HRESULT GetName(KoString** out) override;
    HRESULT GetFileVersion(Ko::System::VersionNumber* out) override;
    HRESULT GetProductVersion(Ko::System::VersionNumber* out) override;
    HRESULT GetFileDate(Ko::DateTime* out) override;
    HRESULT GetVersionString(UINT kind, KoString** out) override;
    bool HasProc(const char* name) override;
    HRESULT GetProc(const char* name, void** out) override;
    HRESULT GetResource(const char* type, const char* name, Ko::IBuffer** out) override;

    Ko::System::ModuleKind Kind() const noexcept { return m_kind; }
    const std::string& FilePath() const noexcept { return m_path; }
    // The name: the file name without its extension.
    std::string Name() const;
    // The version data's value of a string of table 040904B0; false when the
    // module has no version data or no such string.
    bool VersionString(const char* key, std::string& value);

    ~Module() override;

private:
    Module(HANDLE handle, Ko::System::ModuleKind kind, std::string path) noexcept
        : m_handle(handle), m_kind(kind), m_path(std::move(path))
    {
    }
    // The version block, read once; the system error when there is none.
    HRESULT VersionBlock(const void*& block);
    HRESULT FixedInfo(const VS_FIXEDFILEINFO*& info);
    // Checks `out`, then hands the fixed version record to `read`; the
    // record's absence (recorded) otherwise.
    template <class Read>
    HRESULT ReadFixedInfo(const void* out, Read read);
    // The address of an export of this module itself (not of the modules it
    // depends on, which the loader's lookup would also search).
    void* OwnSymbol(const char* name) const noexcept;

    HANDLE m_handle;
    std::vector<unsigned char> m_fileBytes;  // data modules only
    Ko::System::ModuleKind m_kind;
    std::string m_path;
    std::vector<unsigned char> m_versionBlock;
    std::mutex m_versionLock;
    HRESULT m_versionResult = S_FALSE;  // S_FALSE: not read yet
};

// The module of this library's own file (kind 0).
Module* LibraryModule();

}  // namespace Vu::System
