// Registry keys: one open key of the registry, its subkeys and values, with
// values read and written as variants.
#pragma once

#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/String.h"
#include "Ko/Variant.h"
#include "platform/registry.h"

namespace Ko::System {

// Value types by variant type when writing: Empty REG_NONE; Bool and the
// 8- to 32-bit integers REG_DWORD; the 64-bit integers REG_QWORD; floats an
// 8-byte double as REG_BINARY; String REG_SZ without terminator; Blob
// REG_BINARY; Vector REG_MULTI_SZ; DateTime and Path their text as REG_SZ.
// Reading maps REG_NONE, REG_SZ, REG_DWORD, REG_QWORD and REG_MULTI_SZ back
// to Empty, String, UInt32, UInt64 and a Vector of Strings; other types come
// back as Blobs. A null name is the key's default value.
struct IRegistryKey : IUnknown {
    static constexpr GUID IID = {0x878776B8, 0xACF8, 0x4FCA, {0x81, 0x1D, 0xAE, 0x39, 0x0D, 0x1A, 0x53, 0x3C}};
    using BaseInterface = IUnknown;

    // The index-th subkey name; 1 when there are no more.
    virtual HRESULT EnumKey(UINT index, KoString** out) = 0;
    // Mode 3 opens an existing subkey; any other mode opens or creates it.
    virtual HRESULT OpenKey(KoString* name, REGSAM access, UINT mode, IRegistryKey** out) = 0;
    // The subkey and everything below it; 1 when refused (missing included).
    virtual HRESULT DeleteTree(KoString* name) = 0;
    // The index-th value name; 1 when there are no more.
    virtual HRESULT EnumValue(UINT index, KoString** out) = 0;
    virtual HRESULT SetValue(KoString* name, const Variant* value) = 0;
    // The value into out (treated as empty); 0x80070002 when missing.
    virtual HRESULT GetValue(KoString* name, Variant* out) = 0;
    // 0 when deleted, 1 when refused (missing included).
    virtual HRESULT DeleteValue(KoString* name) = 0;

protected:
    ~IRegistryKey() = default;
};

// Modes of OpenKey and Ko_CreateRegistryKey.
inline constexpr UINT RegistryOpenExisting = 3;
inline constexpr UINT RegistryOpenOrCreate = 0;

}  // namespace Ko::System

// The subkey of a root key (a predefined key): mode 3 opens an existing key,
// any other mode opens or creates it. A system failure gives E_FAIL with the
// system error recorded as the code.
KO_API HRESULT Ko_CreateRegistryKey(HKEY root, KoString* subKey, REGSAM access, UINT mode,
                                    Ko::System::IRegistryKey** out);

namespace Ko::System {

// Holder of a registry key.
class RegistryKey : public Handle<IRegistryKey> {
public:
    using Handle<IRegistryKey>::Handle;
};

}  // namespace Ko::System
