/*
 * Fills an object's property set from a configuration file named after its class, or writes that
 * file from the object's values when loading fails. ConfigureFromClassFile asks the object for its
 * class name, FactoryModule finds the module behind it and whether that module's file was renamed,
 * and ConfigurationFileName turns these into a file name inside the Config folder. The work is
 * best effort: the result codes are dropped, so the caller is not told of a failure.
 */
#include "object_configuration.h"

#include <cctype>

#include "Ko/Ko.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "platform/file_system.h"
#include "platform/win_error.h"

namespace Vu {
namespace {

constexpr char kConfigFolder[] = "Config";

std::string TextOf(KoString* string)
{
    StringHolder held(string);
    return std::string(held.View());
}

// The module prefix of the factory that made the object; false when the
// object names no factory or module.
bool FactoryModule(Ko::IObjectInfo* info, std::string& name, bool& renamed)
{
    Ko::Handle<Ko::IFactory> factory;
    if (FAILED(info->GetFactory(factory.ReleaseAndGetAddressOf())) || !factory)
        return false;
    Ko::Handle<Ko::System::IModule> module;
    if (FAILED(factory->GetModule(module.ReleaseAndGetAddressOf())) || !module)
        return false;
    KoString* moduleName = nullptr;
    if (FAILED(module->GetName(&moduleName)))
        return false;
    // Filled in before the path steps, so a later failure returns false with name already set;
    // renamed is written only on success.
    name = TextOf(moduleName);
    Ko::Handle<Ko::IPath> path;
    Ko::Handle<Ko::IPath> fileName;
    KoString* fileText = nullptr;
    if (FAILED(module->GetPath(path.ReleaseAndGetAddressOf())) || !path ||
        FAILED(path->GetFileName(fileName.ReleaseAndGetAddressOf())) || !fileName ||
        FAILED(fileName->ToString(&fileText)))
        return false;
    const std::string file = TextOf(fileText);
    KoString* original = nullptr;
    // A module without version data has no original file name to match.
    const bool hasOriginal = SUCCEEDED(module->GetVersionString(Ko::System::VersionOriginalFileName, &original));
    renamed = !hasOriginal || TextOf(original) != file;
    return true;
}

}  // namespace

// Module "My App", renamed, with class "Ko.Sample Class" gives "MyApp+Ko-SampleClass.config"; not
// renamed, it gives "Ko-SampleClass.config". White space is dropped, and other bytes that are
// neither alphanumeric nor '+' become '-'.
std::string ConfigurationFileName(const std::string& moduleName, bool renamedModule, const std::string& className)
{
    const std::string raw = renamedModule ? moduleName + "+" + className : className;
    std::string name;
    for (const char c : raw) {
        // isalnum and isspace are undefined for negative values other than EOF, which a plain char
        // can hold for bytes above 127.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '+')
            name += c;
        else if (!std::isspace(byte))
            name += '-';
    }
    return name + ".config";
}

void ConfigureFromClassFile(IUnknown* object) noexcept
{
    Guarded([&]() -> HRESULT {
        Ko::Handle<Ko::IObjectInfo> info;
        Ko::Handle<Ko::IPropertySet> set;
        // An object lacking either interface is left as it is, and no folder or file is made for
        // it.
        if (FAILED(object->QueryInterface(Ko::IObjectInfo::IID, reinterpret_cast<void**>(info.ReleaseAndGetAddressOf()))) ||
            FAILED(object->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(set.ReleaseAndGetAddressOf()))))
            return S_FALSE;
        KoString* classText = nullptr;
        HRESULT result = info->GetName(&classText);
        if (FAILED(result))
            return result;
        const std::string className = TextOf(classText);
        std::string moduleName;
        bool renamed = false;
        // When the module cannot be determined, the file is named by the class alone.
        if (!FactoryModule(info.Get(), moduleName, renamed))
            renamed = false;

        Ko::Path folder;
        result = Ko_GetKnownPath(Ko::KnownPathProgramDataVendor, folder.ReleaseAndGetAddressOf());
        if (FAILED(result))
            return result;
        folder = folder / kConfigFolder;
        // Without the folder the defaults could never be written.
        const std::string folderText = folder.ToString();
        if (!CreateDirectory(folderText.c_str()) && GetLastError() != ERROR_ALREADY_EXISTS)
            return SetError(HRESULT_FROM_WIN32(GetLastError()));
        const Ko::Path file = folder / ConfigurationFileName(moduleName, renamed, className).c_str();
        const Ko::PropertyStore store = Ko::PropertyStore::FromFile(file);
        if (!store)
            return E_OUTOFMEMORY;
        // When loading fails, the set's present values are saved instead, giving a later call a
        // file to load.
        if (FAILED(store->Load(set.Get(), 0)))
            return store->Save(set.Get(), 0);
        return S_OK;
    });
}

}  // namespace Vu
