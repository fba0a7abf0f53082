// The library's own factory (three classes whose creators the DICOM network
// services install), the aggregate factory over a folder's extension modules,
// and the process-wide aggregate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Ko/Factory.h"
#include "kocore/object.h"
#include "kocore/strings.h"

namespace Vu {

// The classes of the default factory, in table order.
enum class DefaultClass : unsigned { DirectoryReader = 0, DirectoryWriter = 1, ZipWriter = 2 };
inline constexpr unsigned kDefaultClassCount = 3;

// Table identifiers of the three classes.
extern const GUID kDirectoryReaderClassId;
extern const GUID kDirectoryWriterClassId;
extern const GUID kZipWriterClassId;
// The identifiers the classes name themselves by.
extern const GUID kDirectoryReaderOwnId;
extern const GUID kDirectoryWriterOwnId;
extern const GUID kZipWriterOwnId;

// Installs (or, with null, removes) the creator of one default class and
// returns the one it replaces. Until one is installed, creating that class
// fails with E_NOTIMPL.
Ko::FactoryCreator SetDefaultClassCreator(DefaultClass which, Ko::FactoryCreator creator) noexcept;

// The name a class of this library reports: its own identifier as 32
// upper-case hex digits, after the library module's name and ":" when the
// library's file name differs from its version data's original file name.
std::string LibraryClassName(const GUID& ownId);
// The 32 hex digits alone.
std::string ClassIdDigits(const GUID& id);

class DefaultFactory final : public Ko::Object<DefaultFactory, Ko::IFactory> {
public:
    // A new factory with its class names built; null with E_OUTOFMEMORY.
    static DefaultFactory* Create();

    HRESULT GetModule(Ko::System::IModule** out) override;
    HRESULT EnumClasses(UINT index, GUID* classId, KoString** name) override;
    HRESULT CreateObject(KoString* name, IUnknown** out) override;

    ~DefaultFactory() override;

private:
    DefaultFactory() noexcept = default;
    Ko::FactoryClassEntry m_classes[kDefaultClassCount]{};
};

// 32-bit FNV-1a over a text's bytes, the routes' hash.
struct Fnv1aHash {
    size_t operator()(std::string_view text) const noexcept;
};

class AggregateFactory final : public Ko::Object<AggregateFactory, Ko::IFactory> {
public:
    // Builds the aggregate over the folder's extension modules. Raises an
    // access-denied error naming the file when an extension that would be
    // loaded can be written by other users.
    static AggregateFactory* Build(Ko::IPath* folder);

    HRESULT GetModule(Ko::System::IModule** out) override;
    HRESULT EnumClasses(UINT index, GUID* classId, KoString** name) override;
    HRESULT CreateObject(KoString* name, IUnknown** out) override;

    size_t ModuleCount() const noexcept { return m_modules.size(); }
    Ko::System::IModule* ModuleAt(size_t index) const noexcept { return m_modules[index].Get(); }

private:
    explicit AggregateFactory(Ko::IPath* folder) : m_folder(folder), m_routes(8) {}
    // Loads one candidate file; false when it is skipped.
    bool AddExtension(const std::string& path);

    struct ClassRecord {
        GUID classId;
        StringHolder name;
    };

    // Destroyed in reverse order: routes and names go before the modules
    // whose code they point into are unloaded.
    Ko::Handle<Ko::IPath> m_folder;
    std::vector<Ko::Handle<Ko::System::IModule>> m_modules;
    std::vector<ClassRecord> m_classes;
    std::unordered_map<std::string, Ko::Handle<Ko::IFactory>, Fnv1aHash> m_routes;
};

// An aggregate over the folder (null: the program's folder). Raises
// std::invalid_argument when it is no folder, UntrustedModuleError when the
// folder or an extension in it can be written by other users.
Ko::Handle<AggregateFactory> BuildTrusted(Ko::IPath* folder);

// The process-wide aggregate. Replacing it is safe while other threads create
// objects: each user holds its own reference for the length of its call.
Ko::Handle<AggregateFactory> CurrentAggregate();
void ReplaceAggregate(Ko::Handle<AggregateFactory> aggregate);
// The current aggregate, built over the program's folder when there is none.
Ko::Handle<AggregateFactory> AggregateOrDefault();

}  // namespace Vu
