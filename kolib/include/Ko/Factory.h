// Object factories: classes created by name through Ko::IFactory, the
// library's own factory, and the extension modules of a folder ("*.so" files
// exporting Ko_GetFactory) whose factories the process-wide aggregate routes
// creation requests to.
#pragma once

#include "Ko/Handle.h"
#include "Ko/Module.h"
#include "Ko/Path.h"
#include "Ko/String.h"

namespace Ko {

struct IFactory : IUnknown {
    static constexpr GUID IID = {0xA3C3A629, 0xC85D, 0x484F, {0x88, 0x69, 0x33, 0x2E, 0x3A, 0x20, 0x77, 0xB0}};
    using BaseInterface = IUnknown;

    // The module the factory's code lives in.
    virtual HRESULT GetModule(System::IModule** out) = 0;
    // The class at index: its identifier (16 bytes) and a new name string.
    // Past the last class a factory returns something other than 0.
    virtual HRESULT EnumClasses(UINT index, GUID* classId, KoString** name) = 0;
    // A new object of the named class (one reference).
    virtual HRESULT CreateObject(KoString* name, IUnknown** out) = 0;

protected:
    ~IFactory() = default;
};

// A creator of the library's own factory: takes the factory (borrowed; the
// object keeps its own reference when it needs one) and returns the new
// object's primary interface with one reference, or null when memory ran out.
using FactoryCreator = IUnknown* (*)(IFactory* factory);

struct FactoryClassEntry {
    KoString* name;
    GUID classId;
    FactoryCreator create;
};

// The entry point every extension module exports (and this library too).
using GetFactoryFunction = HRESULT (*)(IFactory** out);
inline constexpr char GetFactoryEntryPoint[] = "Ko_GetFactory";

}  // namespace Ko

// A new factory of this library's own classes, every call.
KO_API HRESULT Ko_GetFactory(Ko::IFactory** out);
// Replaces the process-wide aggregate factory with one built from the folder's
// extension modules (no folder: the program's folder). E_INVALIDARG for no
// folder; E_ACCESSDENIED, the current aggregate kept, when the folder or an
// extension in it can be written by other users.
KO_API HRESULT Ko_LoadExtensions(Ko::IPath* folder);
// The loaded extension at index: 0; 1 past the end; E_NOINTERFACE before any load.
KO_API HRESULT Ko_EnumExtensions(UINT index, Ko::System::IModule** out);
// The aggregate's class at index (E_BOUNDS past the end); 1 before any load.
KO_API HRESULT Ko_EnumObjects(UINT index, GUID* classId, KoString** name);
// A new object of the class from the factory that registered its name
// (extensions of the program's folder are loaded first when none are).
KO_API HRESULT Ko_CreateObject(KoString* className, IUnknown** out);

namespace Ko {

// Holder of a factory.
class Factory : public Handle<IFactory> {
public:
    using Handle<IFactory>::Handle;
};

}  // namespace Ko
