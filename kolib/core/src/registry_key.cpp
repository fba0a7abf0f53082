// Vu::System::RegistryKey: one open key of the platform registry behind
// Ko::System::IRegistryKey. Names and text pass to the registry unchanged.
#include <vector>

#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/object.h"
#include "kocore/strings.h"
#include "platform/win_error.h"
#include "registry_key_values.h"
#include "variant_ops.h"

namespace Vu::System {
namespace {

// The subkey and value names the registry hands out fit this many bytes.
constexpr DWORD kNameBytes = 260;

// A null name is the empty one (a key's default value).
const char* NameText(const KoString* name) noexcept
{
    return name && name->data ? name->data : "";
}

HRESULT RecordStatus(LSTATUS status) noexcept
{
    return SetError(HRESULT_FROM_WIN32(static_cast<DWORD>(status)));
}

// Opens (mode 3) or opens-or-creates the subkey; a failure is raised as the
// system error, which the calling entry point records as it ends with E_FAIL.
HKEY OpenSubKey(HKEY parent, const char* name, REGSAM access, UINT mode)
{
    HKEY key = nullptr;
    const LSTATUS status = mode == Ko::System::RegistryOpenExisting
                               ? RegOpenKeyEx(parent, name, 0, access, &key)
                               : RegCreateKeyEx(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                                &key, nullptr);
    if (status != ERROR_SUCCESS)
        ko::throw_system_error(HRESULT_FROM_WIN32(static_cast<DWORD>(status)));
    return key;
}

class RegistryKey final : public Ko::Object<RegistryKey, Ko::System::IRegistryKey> {
public:
    explicit RegistryKey(HKEY key) noexcept : m_key(key) {}
    ~RegistryKey() override { RegCloseKey(m_key); }

    // A new key object over an open key (closed again when none can be made).
    static HRESULT Hand(HKEY key, Ko::System::IRegistryKey** out) noexcept
    {
        auto* object = new RegistryKey(key);
        if (!object) {
            RegCloseKey(key);
            return E_OUTOFMEMORY;
        }
        *out = object;
        return S_OK;
    }

    HRESULT EnumKey(UINT index, KoString** out) override
    {
        if (!out)
            return SetError(E_INVALIDARG);
        char name[kNameBytes + 1];
        DWORD size = sizeof name;
        const LSTATUS status = RegEnumKeyEx(m_key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            return S_FALSE;
        if (status != ERROR_SUCCESS)
            return RecordStatus(status);
        return Ko_CreateString(name, size, out);
    }

    HRESULT OpenKey(KoString* name, REGSAM access, UINT mode, Ko::System::IRegistryKey** out) override
    {
        if (!out)
            return SetError(E_INVALIDARG);
        return Guarded([&] { return Hand(OpenSubKey(m_key, NameText(name), access, mode), out); });
    }

    HRESULT DeleteTree(KoString* name) override
    {
        return RegDeleteTree(m_key, NameText(name)) == ERROR_SUCCESS ? S_OK : S_FALSE;
    }

    HRESULT EnumValue(UINT index, KoString** out) override
    {
        if (!out)
            return SetError(E_INVALIDARG);
        return Guarded([&] {
            std::vector<char> name(kNameBytes + 1);
            DWORD size = static_cast<DWORD>(name.size());
            LSTATUS status = RegEnumValue(m_key, index, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_MORE_DATA) {
                // A longer name: read again with the room the registry asks for.
                DWORD longest = 0;
                status = RegQueryInfoKey(m_key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         &longest, nullptr, nullptr, nullptr);
                if (status == ERROR_SUCCESS) {
                    name.resize(std::size_t{longest} + 1);
                    size = static_cast<DWORD>(name.size());
                    status = RegEnumValue(m_key, index, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
                }
            }
            if (status == ERROR_NO_MORE_ITEMS)
                return S_FALSE;
            if (status != ERROR_SUCCESS)
                return RecordStatus(status);
            return Ko_CreateString(name.data(), size, out);
        });
    }

    HRESULT SetValue(KoString* name, const Ko::Variant* value) override
    {
        if (!value)
            return SetError(E_INVALIDARG);
        return Guarded([&] {
            RegistryData data;
            const HRESULT encoded = EncodeRegistryValue(*value, data);
            if (FAILED(encoded))
                return encoded;
            if (data.bytes.size() > 0xFFFFFFFFu)  // registry sizes are 32-bit; never cut a value short
                return SetError(HRESULT_FROM_WIN32(kErrorFileTooLarge));
            const LSTATUS status = RegSetValueEx(m_key, NameText(name), 0, data.type, data.bytes.data(),
                                                 static_cast<DWORD>(data.bytes.size()));
            return status == ERROR_SUCCESS ? S_OK : RecordStatus(status);
        });
    }

    HRESULT GetValue(KoString* name, Ko::Variant* out) override
    {
        if (!out)
            return SetError(E_INVALIDARG);
        return Guarded([&] {
            DWORD type = REG_NONE;
            DWORD size = 0;
            LSTATUS status = RegQueryValueEx(m_key, NameText(name), nullptr, &type, nullptr, &size);
            if (status != ERROR_SUCCESS)
                return RecordStatus(status);
            std::vector<BYTE> bytes(size);
            if (type != REG_NONE && size) {
                status = RegQueryValueEx(m_key, NameText(name), nullptr, &type, bytes.data(), &size);
                if (status != ERROR_SUCCESS)
                    return RecordStatus(status);
            }
            return DecodeRegistryValue(type, bytes.data(), size, *out);
        });
    }

    HRESULT DeleteValue(KoString* name) override
    {
        return RegDeleteValue(m_key, NameText(name)) == ERROR_SUCCESS ? S_OK : S_FALSE;
    }

private:
    HKEY m_key;
};

}  // namespace
}  // namespace Vu::System

KO_API HRESULT Ko_CreateRegistryKey(HKEY root, KoString* subKey, REGSAM access, UINT mode,
                                    Ko::System::IRegistryKey** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    return Vu::Guarded([&] {
        const HKEY key = Vu::System::OpenSubKey(root, Vu::System::NameText(subKey), access, mode);
        return Vu::System::RegistryKey::Hand(key, out);
    });
}
