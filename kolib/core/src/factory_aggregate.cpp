/*
 * Finds shared libraries in a folder, loads those that export the factory entry point and routes
 * each class name to the factory that reported it. BuildTrusted settles and vets the folder, Build
 * walks the candidates, and AddExtension screens each one before loading it. The tables are
 * written only during the build, so later lookups read them without a lock. The process-wide
 * aggregate sits in a slot that is read by copying its handle and replaced by swapping it.
 */
#include <mutex>

#include "extension_trust.h"
#include "factory.h"
#include "kocore/error.h"
#include "module.h"
#include "path.h"
#include "platform/codepage.h"

namespace Vu {
namespace {

// A factory that keeps answering 0 would never end the enumeration.
constexpr UINT kMostClassesPerFactory = 0x10000;

char kExtensionPattern[] = "*.so";

// Where both locks are needed, buildLock is taken first and lock inside it. CurrentAggregate and
// ReplaceAggregate take lock alone and briefly, so their callers don't wait while another thread
// loads modules.
struct AggregateSlot {
    std::mutex lock;        // guards current
    std::mutex buildLock;   // one default build at a time
    Ko::Handle<AggregateFactory> current;
};

AggregateSlot& Slot()
{
    // Never destroyed: extensions stay loaded until the process ends.
    static AggregateSlot* slot = new AggregateSlot;
    return *slot;
}

std::vector<std::string> CandidateFiles(Ko::IPath* folder)
{
    std::vector<std::string> files;
    // The length leaves out the terminating null: sizeof gives 5 for the pattern, so 4 is passed.
    KoString pattern{kExtensionPattern, sizeof kExtensionPattern - 1, 1, 0};
    Ko::Handle<Ko::IPathIterator> iterator;
    HRESULT status = folder->Enumerate(&pattern, false, iterator.ReleaseAndGetAddressOf());
    if (status == S_FALSE)
        return files;
    while (status == S_OK) {
        Ko::Handle<Ko::IPath> entry;
        status = iterator->GetCurrent(entry.ReleaseAndGetAddressOf());
        if (FAILED(status))
            break;
        std::u16string text;
        status = Path::TextOf(entry.Get(), text);
        if (FAILED(status))
            break;
        files.push_back(qm::platform::Utf16ToUtf8(text));
        status = iterator->MoveNext();
    }
    // S_FALSE from MoveNext ends the loop as the normal end of the list. A failure raises instead,
    // so a partly read folder is never taken for a complete one.
    if (FAILED(status))
        ko::throw_system_error(status);
    return files;
}

}  // namespace

size_t Fnv1aHash::operator()(std::string_view text) const noexcept
{
    // The empty text hashes to this starting value. Each byte is XORed in before the
    // multiplication, which wraps modulo 2^32; swapping the two steps would give plain FNV-1.
    uint32_t hash = 2166136261u;
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

AggregateFactory* AggregateFactory::Build(Ko::IPath* folder)
{
    Ko::Handle<AggregateFactory> aggregate;
    *aggregate.ReleaseAndGetAddressOf() = new AggregateFactory(folder);
    if (!aggregate)
        return nullptr;
    for (const std::string& file : CandidateFiles(folder))
        aggregate->AddExtension(file);
    // The handle drops its own reference on return, so this extra one is what the caller receives
    // and must release.
    aggregate->AddRef();
    return aggregate.Get();
}

bool AggregateFactory::AddExtension(const std::string& path)
{
    // Its export table first, from the file's bytes: a file without the entry
    // point is never loaded, so none of its code runs.
    Ko::Handle<System::Module> data;
    try {
        *data.ReleaseAndGetAddressOf() = System::Module::ReadData(path);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return false;
    }
    // Files without the entry point are passed over before the trust check, so an ordinary library
    // that others can write to does not make the whole build fail.
    if (!data || !data->HasProc(Ko::GetFactoryEntryPoint))
        return false;
    data = nullptr;

    // This must come before Load, since loading a shared library already runs its initialisers.
    // The exception leaves Build as well, so one refused extension means no aggregate at all,
    // unlike the false returns, which skip just this file.
    if (std::optional<std::string> reason = WhyFileIsUntrusted(path))
        throw UntrustedModuleError(*reason);

    Ko::Handle<System::Module> loaded;
    try {
        *loaded.ReleaseAndGetAddressOf() = System::Module::Load(path);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return false;
    }
    if (!loaded)
        return false;
    void* entry = nullptr;
    if (FAILED(loaded->GetProc(Ko::GetFactoryEntryPoint, &entry)))
        return false;
    // Declared after loaded, so on an early return the factory is released before the handle to
    // the module whose code it runs.
    Ko::Handle<Ko::IFactory> factory;
    const HRESULT made = reinterpret_cast<Ko::GetFactoryFunction>(entry)(factory.ReleaseAndGetAddressOf());
    if (FAILED(made) || !factory)
        return false;

    // Anything but S_OK ends the list, a failure as well as S_FALSE; the classes read up to then
    // are kept.
    for (UINT index = 0; index < kMostClassesPerFactory; ++index) {
        GUID classId{};
        StringHolder reported;
        if (factory->EnumClasses(index, &classId, reported.ReleaseAndGetAddressOf()) != S_OK)
            break;
        // Kept as our own copy: a borrowed name lives in the extension's memory.
        StringHolder name;
        if (FAILED(Ko_DuplicateString(reported.Get(), name.ReleaseAndGetAddressOf())))
            throw std::bad_alloc();
        // When two extensions report the same name, the one read later takes the route, while
        // m_classes keeps both entries. Enumeration then shows the name twice, but creation
        // reaches only the later factory.
        m_routes[std::string(name.View())] = factory;
        m_classes.push_back(ClassRecord{classId, std::move(name)});
    }
    m_modules.push_back(Ko::Handle<Ko::System::IModule>(loaded.Get()));
    return true;
}

HRESULT AggregateFactory::GetModule(Ko::System::IModule** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&]() -> HRESULT {
        *out = System::LibraryModule();
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT AggregateFactory::EnumClasses(UINT index, GUID* classId, KoString** name)
{
    if (index >= m_classes.size())
        return SetError(E_BOUNDS);
    if (!name)
        return SetError(E_INVALIDARG);
    if (classId)
        *classId = m_classes[index].classId;
    return Ko_DuplicateString(m_classes[index].name.Get(), name);
}

HRESULT AggregateFactory::CreateObject(KoString* name, IUnknown** out)
{
    if (!name || !out)
        return SetError(E_INVALIDARG);
    return Guarded([&]() -> HRESULT {
        const auto route = m_routes.find(std::string(StringView(name)));
        if (route == m_routes.end())
            return SetError(E_NOINTERFACE);
        return route->second->CreateObject(name, out);
    });
}

Ko::Handle<AggregateFactory> BuildTrusted(Ko::IPath* folder)
{
    Ko::Handle<Ko::IPath> where(folder);
    if (!where) {
        Ko::Handle<System::Module> program;
        *program.ReleaseAndGetAddressOf() = System::Module::Attach(nullptr);
        if (!program)
            throw std::bad_alloc();
        Ko::Handle<Path> programFile;
        *programFile.ReleaseAndGetAddressOf() = Path::Create(qm::platform::Utf8ToUtf16(program->FilePath()));
        if (!programFile || FAILED(programFile->GetParent(where.ReleaseAndGetAddressOf())))
            throw std::bad_alloc();
    }
    if (!where->IsDirectory())
        throw std::invalid_argument("the extension folder is not a folder");
    StringHolder text;
    if (FAILED(where->ToString(text.ReleaseAndGetAddressOf())))
        ko::throw_system_error(RecordedCode());
    // The folder is vetted before Build looks at anything in it. AddExtension checks each file
    // again, because a link in a trusted folder may lead somewhere else.
    if (std::optional<std::string> reason = WhyFolderIsUntrusted(std::string(text.View())))
        throw UntrustedModuleError(*reason);
    Ko::Handle<AggregateFactory> built;
    *built.ReleaseAndGetAddressOf() = AggregateFactory::Build(where.Get());
    if (!built)
        throw std::bad_alloc();
    return built;
}

Ko::Handle<AggregateFactory> CurrentAggregate()
{
    AggregateSlot& slot = Slot();
    std::lock_guard lock(slot.lock);
    return slot.current;
}

void ReplaceAggregate(Ko::Handle<AggregateFactory> aggregate)
{
    AggregateSlot& slot = Slot();
    {
        std::lock_guard lock(slot.lock);
        std::swap(slot.current, aggregate);
    }
    // The old one goes here, outside the lock; a thread still creating
    // through it holds its own reference until it is done.
}

Ko::Handle<AggregateFactory> AggregateOrDefault()
{
    Ko::Handle<AggregateFactory> current = CurrentAggregate();
    if (!!current)
        return current;
    AggregateSlot& slot = Slot();
    std::lock_guard build(slot.buildLock);
    // A second look under buildLock: a thread that waited here while another built the default
    // finds that result and does not load the extensions again.
    current = CurrentAggregate();
    if (!!current)
        return current;
    // If this raises, the slot stays empty and buildLock is released, so the next call tries the
    // build afresh.
    Ko::Handle<AggregateFactory> built = BuildTrusted(nullptr);
    ReplaceAggregate(built);
    return built;
}

}  // namespace Vu
