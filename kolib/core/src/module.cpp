/*
 * Represents one ELF module as an object that answers questions about its path, version data,
 * exports and resources. Attach and AttachToAddress wrap a module that is already loaded, Load
 * opens one and owns that reference, and ReadData keeps the file's bytes without running it. The
 * factories throw on failure, while the interface methods return HRESULTs or plain values. Version
 * queries share one block, read from the file on first use under a lock, and work for all three
 * kinds. Export and resource lookups compare link maps, so a find in another module does not
 * count.
 */
#include "module.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "kocore/buffer.h"
#include "kocore/file_stream.h"
#include "kocore/strings.h"
#include "module_paths.h"
#include "path.h"
#include "path_grammar.h"
#include "platform/codepage.h"
#include "platform/elf_exports.h"
#include "platform/resources.h"
#include "platform/win_error.h"
#include "runtime_utils.h"
#include "time_helpers.h"

namespace Vu::System {
namespace {

// ERROR_INVALID_EXE_SIGNATURE's HRESULT: a data module has no loader handle.
constexpr HRESULT kNoModuleHandle = static_cast<HRESULT>(0x800700BEu);
// Version queries borrow these two codes as well: the first for a missing fixed record, the second
// for a missing string.
constexpr DWORD kErrorResourceTypeNotFound = 1813;
constexpr DWORD kErrorResourceNameNotFound = 1814;

// GetVersionString uses its kind as an index here, so the order is part of the interface: kind 1
// is FileDescription.
const char* const kVersionStringKeys[] = {"CompanyName",    "FileDescription",  "InternalName",
                                          "LegalCopyright", "OriginalFileName", "ProductName"};

// The exception carries the HRESULT form of the error, not the bare Win32 number. Callers that
// must not throw run the factories inside Guarded.
[[noreturn]] void Raise(DWORD error, const std::string& message)
{
    throw std::system_error(std::error_code(static_cast<int>(HRESULT_FROM_WIN32(error)), ko::win32_category()),
                            message);
}

// The loader keeps one link map for each loaded object, so two equal pointers mean the same
// module. Other methods here rely on that comparison.
link_map* LinkMapOf(HANDLE handle) noexcept
{
    link_map* map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0)
        return nullptr;
    return map;
}

link_map* LinkMapOfAddress(const void* address) noexcept
{
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
        return nullptr;
    return map;
}

// Works on the text alone apart from the current folder: "/a/b/../c.so" becomes "/a/c.so", and
// symbolic links are not followed. If no absolute path can be formed, the input comes back
// unchanged.
std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// Drops the part below a whole millisecond. File time ticks last 100 ns, so 25,999 ticks become
// 20,000.
Ko::DateTime UtcFromFileTime(uint64_t ticks) noexcept
{
    return Ko::DateTime::FromFileTime(ticks - ticks % Ko::DateTime::TicksPerMillisecond, true);
}

// Each 32-bit half packs two 16-bit numbers, the higher one first: 0x00020005 and 0x00070001 give
// 2.5.7.1.
void FillVersion(uint32_t mostSignificant, uint32_t leastSignificant, Ko::System::VersionNumber* out) noexcept
{
    out->Major = mostSignificant >> 16;
    out->Minor = mostSignificant & 0xFFFF;
    out->Build = leastSignificant >> 16;
    out->Revision = leastSignificant & 0xFFFF;
}

// A resource type or name given as an integer identifier below 0x10000.
bool IsIntegerResource(const char* text) noexcept
{
    // Such a value is a number stored in the pointer and must not be read as text, so this test
    // comes before any access to the characters.
    return reinterpret_cast<uintptr_t>(text) < 0x10000;
}

// The type names of our resource tables for the Windows type numbers.
const char* ResourceTypeName(const char* type) noexcept
{
    if (!IsIntegerResource(type))
        return type;
    // A number without an entry gives null, which GetResource reports as an unknown resource type.
    switch (reinterpret_cast<uintptr_t>(type)) {
    case 2: return qm::platform::kResourceTypeBitmap;
    case 3: return qm::platform::kResourceTypeIcon;
    case 5: return qm::platform::kResourceTypeDialog;
    case 6: return qm::platform::kResourceTypeString;
    case 10: return "RCDATA";
    default: return nullptr;
    }
}

// The identifier of a resource name: an integer, or "#<digits>".
bool ResourceId(const char* name, UINT& id) noexcept
{
    if (IsIntegerResource(name)) {
        id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
        return true;
    }
    if (name[0] != '#' || name[1] == '\0')
        return false;
    uint64_t value = 0;
    for (const char* p = name + 1; *p; ++p) {
        // Stopping once the value has passed 0xFFFF keeps a long run of digits from overflowing.
        // "#101" gives 101; "#65536" gets through the loop and is refused by the check after it.
        if (*p < '0' || *p > '9' || value > 0xFFFF)
            return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (value > 0xFFFF)
        return false;
    id = static_cast<UINT>(value);
    return true;
}

}  // namespace

// Takes no reference of its own, so whoever supplies a handle must keep that module loaded for as
// long as this object is used.
Module* Module::Attach(HANDLE handle)
{
    if (!handle) {
        // The program's handle stays valid for the life of the process.
        HANDLE program = dlopen(nullptr, RTLD_LAZY);
        if (program)
            dlclose(program);
        return new Module(program, Ko::System::ModuleKindAttached, ExecutablePath());
    }
    link_map* map = LinkMapOf(handle);
    if (!map)
        Raise(ERROR_MOD_NOT_FOUND, "the handle names no loaded module");
    // The loader gives the main program an empty name, so its path has to come from
    // ExecutablePath.
    const std::string path = map->l_name && *map->l_name ? AbsolutePath(map->l_name) : ExecutablePath();
    return new Module(handle, Ko::System::ModuleKindAttached, path);
}

// The address yields only a link map, but the symbol lookups need a handle, so the module is
// opened again by the name the loader knows. RTLD_NOLOAD makes sure this never loads anything new.
Module* Module::AttachToAddress(const void* address)
{
    link_map* map = LinkMapOfAddress(address);
    if (!map)
        Raise(ERROR_MOD_NOT_FOUND, "the address lies in no loaded module");
    if (!map->l_name || !*map->l_name)
        return Attach(nullptr);  // the program itself
    // A handle without keeping a reference: the module stays loaded while
    // code in it runs, and an attached module is never unloaded by us.
    HANDLE handle = dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        Raise(ERROR_MOD_NOT_FOUND, std::string("the module ") + map->l_name + " is not loaded");
    dlclose(handle);
    return new Module(handle, Ko::System::ModuleKindAttached, ModuleFileOfAddress(address));
}

// The file is read before the object is made, so a read error throws with nothing to clean up. The
// handle stays null, which is why GetHandle, GetProc and GetResource refuse this kind.
Module* Module::ReadData(const std::string& path)
{
    Bytes bytes = ReadWholeFile(path);
    Module* module = new Module(nullptr, Ko::System::ModuleKindData, AbsolutePath(path));
    if (module)
        module->m_fileBytes = std::move(bytes);
    return module;
}

Module* Module::Load(const std::string& path)
{
    // Always by its full path: a bare name would send the loader searching
    // the library folders.
    const std::string absolute = AbsolutePath(path);
    struct stat info {};
    // Checked ahead of dlopen so that a missing file reports its own system error; a dlopen
    // failure is always reported as ERROR_BAD_EXE_FORMAT.
    if (stat(absolute.c_str(), &info) != 0) {
        qm::platform::SetLastErrorFromErrno(errno);
        RaiseLastError();
    }
    // RTLD_NOW makes an unresolved symbol fail here instead of at some later call, and RTLD_LOCAL
    // keeps the module's symbols out of the lookups of others.
    HANDLE handle = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        Raise(ERROR_BAD_EXE_FORMAT, std::string("cannot load ") + absolute + ": " + (why ? why : "unknown failure"));
    }
    Module* module = new Module(handle, Ko::System::ModuleKindLoaded, absolute);
    if (!module)
        dlclose(handle);
    return module;
}

Module::~Module()
{
    // Only a loaded module owns a reference. Closing an attached one would drop a reference that
    // belongs to someone else.
    if (m_kind == Ko::System::ModuleKindLoaded && m_handle)
        dlclose(m_handle);
}

// Removes the folder and the extension but keeps a "lib" prefix: "/opt/libfoo.so" gives "libfoo".
std::string Module::Name() const
{
    return qm::platform::Utf16ToUtf8(PathGrammar::Stem(qm::platform::Utf8ToUtf16(m_path)));
}

HANDLE Module::GetHandle()
{
    if (m_kind == Ko::System::ModuleKindData) {
        SetError(kNoModuleHandle);
        return nullptr;
    }
    return m_handle;
}

HRESULT Module::GetPath(Ko::IPath** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&] { return Vu::Path::CreateInto(qm::platform::Utf8ToUtf16(m_path), out); });
}

HRESULT Module::GetName(KoString** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&]() -> HRESULT {
        *out = NewString(Name());
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}

// Failure is remembered too: once m_versionResult is no longer S_FALSE, the file is not read
// again. The block does not change after that, so the pointer may be used without the lock while
// the module object lives. The error is returned but not recorded, which is left to the callers.
HRESULT Module::VersionBlock(const void*& block)
{
    // Filled once; two threads asking at once wait for the one that reads.
    std::lock_guard lock(m_versionLock);
    if (m_versionResult == S_FALSE) {
        const DWORD size = GetFileVersionInfoSize(m_path.c_str(), nullptr);
        if (size == 0) {
            m_versionResult = LastErrorAsHresult();
        } else {
            m_versionBlock.resize(size);
            m_versionResult = GetFileVersionInfo(m_path.c_str(), 0, size, m_versionBlock.data())
                                  ? S_OK
                                  : LastErrorAsHresult();
        }
    }
    block = m_versionBlock.data();
    return m_versionResult;
}

HRESULT Module::FixedInfo(const VS_FIXEDFILEINFO*& info)
{
    const void* block = nullptr;
    const HRESULT result = VersionBlock(block);
    if (FAILED(result))
        return SetError(result);
    void* value = nullptr;
    UINT length = 0;
    // The root query "\\" selects the fixed record. The length check keeps a shorter value from
    // being read as a whole structure, and the resulting pointer leads into the cached block.
    if (!VerQueryValue(block, "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return SetError(HRESULT_FROM_WIN32(kErrorResourceTypeNotFound));
    info = static_cast<const VS_FIXEDFILEINFO*>(value);
    return S_OK;
}

// Shared frame of the three fixed-record getters. The out pointer is passed only for the null
// test; read does the writing and runs only on success, so a failed call leaves the caller's value
// untouched.
template <class Read>
HRESULT Module::ReadFixedInfo(const void* out, Read read)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        const VS_FIXEDFILEINFO* info = nullptr;
        const HRESULT result = FixedInfo(info);
        if (SUCCEEDED(result))
            read(*info);
        return result;
    });
}

HRESULT Module::GetFileVersion(Ko::System::VersionNumber* out)
{
    return ReadFixedInfo(out, [&](const VS_FIXEDFILEINFO& info) {
        FillVersion(info.dwFileVersionMS, info.dwFileVersionLS, out);
    });
}

HRESULT Module::GetProductVersion(Ko::System::VersionNumber* out)
{
    return ReadFixedInfo(out, [&](const VS_FIXEDFILEINFO& info) {
        FillVersion(info.dwProductVersionMS, info.dwProductVersionLS, out);
    });
}

HRESULT Module::GetFileDate(Ko::DateTime* out)
{
    // The date is one 64-bit tick count split in two, so the high half is widened before the
    // shift; in 32 bits its value would be lost.
    return ReadFixedInfo(out, [&](const VS_FIXEDFILEINFO& info) {
        *out = UtcFromFileTime((static_cast<uint64_t>(info.dwFileDateMS) << 32) | info.dwFileDateLS);
    });
}

// Returns false both for missing version data and for a missing string, and records no error
// itself.
bool Module::VersionString(const char* key, std::string& value)
{
    const void* block = nullptr;
    if (FAILED(VersionBlock(block)))
        return false;
    void* text = nullptr;
    UINT length = 0;
    const std::string query = std::string("\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValue(block, query.c_str(), &text, &length) || !text)
        return false;
    // The length counts the closing null, so a value of 3 means two characters. The test for 0
    // keeps the subtraction from wrapping.
    value.assign(static_cast<const char*>(text), length > 0 ? length - 1 : 0);
    return true;
}

HRESULT Module::GetVersionString(UINT kind, KoString** out)
{
    if (!out || kind >= std::size(kVersionStringKeys))
        return SetError(E_INVALIDARG);
    return Guarded([&]() -> HRESULT {
        const void* block = nullptr;
        // Asked for separately so that missing version data returns its own system error, distinct
        // from a missing string. VersionString then gets the cached block.
        const HRESULT result = VersionBlock(block);
        if (FAILED(result))
            return SetError(result);
        std::string value;
        if (!VersionString(kVersionStringKeys[kind], value))
            return SetError(HRESULT_FROM_WIN32(kErrorResourceNameNotFound));
        *out = NewString(value);
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}

// dlsym on a handle also searches the module's dependencies, so a name such as "malloc" may be
// found in the C library. Comparing the link map of the address with the module's own rejects
// that.
void* Module::OwnSymbol(const char* name) const noexcept
{
    link_map* own = LinkMapOf(m_handle);
    if (!own || !name)
        return nullptr;
    void* address = dlsym(m_handle, name);
    if (!address || LinkMapOfAddress(address) != own)
        return nullptr;
    return address;
}

// A data module has no loader entry, so its export table is searched in the bytes held in memory.
// A null name or an exception there gives false.
bool Module::HasProc(const char* name)
{
    if (!name)
        return false;
    if (m_kind == Ko::System::ModuleKindData)
        return GuardedValue(false, [&] { return qm::platform::ElfExportsSymbol(m_fileBytes, name); });
    return OwnSymbol(name) != nullptr;
}

// The address is good only while the module stays loaded. For a module from Load, that may end
// when this object is destroyed.
HRESULT Module::GetProc(const char* name, void** out)
{
    if (!name || !out)
        return SetError(E_INVALIDARG);
    if (m_kind == Ko::System::ModuleKindData)
        return SetError(kNoModuleHandle);
    void* address = OwnSymbol(name);
    if (!address)
        return SetError(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
    *out = address;
    return S_OK;
}

// Checks the type before the name, so if both are unknown the type error is returned. An integer
// name of 0 is a null pointer and counts as a missing argument.
HRESULT Module::GetResource(const char* type, const char* name, Ko::IBuffer** out)
{
    if (!type || !name || !out)
        return SetError(E_INVALIDARG);
    if (m_kind == Ko::System::ModuleKindData)
        return SetError(kNoModuleHandle);
    return Guarded([&]() -> HRESULT {
        const char* typeName = ResourceTypeName(type);
        UINT id = 0;
        if (!typeName)
            return SetError(HRESULT_FROM_WIN32(kErrorResourceTypeNotFound));
        if (!ResourceId(name, id))
            return SetError(HRESULT_FROM_WIN32(kErrorResourceNameNotFound));
        // The tables that could be this module's: the one registered under
        // its target name, and the one of the binary this code is in; only a
        // table that lies inside this module counts.
        link_map* own = LinkMapOf(m_handle);
        std::string target = Name();
        // Tables are looked up under the target name, without the library prefix: "libfoo" is
        // searched as "foo".
        if (target.compare(0, 3, "lib") == 0)
            target.erase(0, 3);
        const qm::platform::ResourceTable* candidates[] = {qm::platform::FindResourceModule(target.c_str()),
                                                           qm::platform::ThisModuleResources()};
        const qm::platform::ResourceTable* table = nullptr;
        for (const qm::platform::ResourceTable* candidate : candidates) {
            // A table's own address shows which module it belongs to, so a table registered under
            // the same name by another module is passed over.
            if (candidate && own && LinkMapOfAddress(candidate) == own) {
                table = candidate;
                break;
            }
        }
        if (!table)
            return SetError(HRESULT_FROM_WIN32(kErrorResourceTypeNotFound));
        for (size_t i = 0; i < table->count; ++i) {
            const qm::platform::ResourceEntry& entry = table->entries[i];
            // Entries that have a text name are skipped, because only numeric identifiers can be
            // asked for.
            if (entry.name == nullptr && entry.id == id && std::strcmp(entry.type, typeName) == 0) {
                // The caller gets a copy, so the data remains usable after the module is unloaded.
                Buffer* buffer = Buffer::CreateCopy(entry.data, entry.size);
                if (!buffer)
                    return E_OUTOFMEMORY;
                *out = buffer;
                return S_OK;
            }
        }
        return SetError(HRESULT_FROM_WIN32(kErrorResourceNameNotFound));
    });
}

// Uses its own address to find the binary this code was linked into, whether that is a shared
// library or the program. Each call makes a new object, and a failure throws.
Module* LibraryModule()
{
    return Module::AttachToAddress(reinterpret_cast<const void*>(&LibraryModule));
}

}  // namespace Vu::System
