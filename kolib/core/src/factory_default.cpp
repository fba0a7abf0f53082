/*
 * Offers the library's built-in classes through a factory whose creators are installed from
 * outside at run time. Class names are computed once, when a factory is created, and both
 * enumeration and creation work from that stored table. The creators live in process-wide atomics
 * shared by all factory instances, so installing one also takes effect for factories that already
 * exist.
 */
#include <atomic>
#include <cstdio>
#include <strings.h>

#include "factory.h"
#include "kocore/error.h"
#include "module.h"
#include "platform/codepage.h"

namespace Vu {

const GUID kDirectoryReaderClassId = {0x397F3301, 0x4732, 0x40F0, {0x89, 0x5D, 0xC6, 0x6F, 0x19, 0x1A, 0x09, 0x15}};
const GUID kDirectoryWriterClassId = {0x097B09B9, 0x4FB2, 0x4AE2, {0xAB, 0xDC, 0x9C, 0xDB, 0xEF, 0xAA, 0x90, 0xD1}};
const GUID kZipWriterClassId = {0x5E0C7A52, 0x9B1D, 0x4E8F, {0xA3, 0xC6, 0x2F, 0x47, 0xD1, 0xB0, 0x8E, 0x93}};
const GUID kDirectoryReaderOwnId = {0xAB56FE71, 0x41BB, 0x4185, {0xBE, 0x84, 0x55, 0x47, 0xFC, 0x23, 0xBF, 0x01}};
const GUID kDirectoryWriterOwnId = {0x84CDE641, 0x0F4C, 0x4B05, {0xAF, 0x82, 0x1E, 0x67, 0xB2, 0x69, 0x21, 0xF4}};
const GUID kZipWriterOwnId = {0xEF8EC53D, 0x2090, 0x4BC9, {0x87, 0x26, 0x25, 0x07, 0xE2, 0x89, 0xB8, 0xCF}};

namespace {

std::atomic<Ko::FactoryCreator> g_creators[kDefaultClassCount];

const GUID* const kTableIds[kDefaultClassCount] = {&kDirectoryReaderClassId, &kDirectoryWriterClassId,
                                                   &kZipWriterClassId};
// Same order as kTableIds and DefaultClass: one index selects the class identifier, the name and
// the creator, so a new class must take the same place in each.
const GUID* const kOwnIds[kDefaultClassCount] = {&kDirectoryReaderOwnId, &kDirectoryWriterOwnId, &kZipWriterOwnId};

bool SameText(const KoString* a, const KoString* b) noexcept
{
    return a == b || StringView(a) == StringView(b);
}

}  // namespace

Ko::FactoryCreator SetDefaultClassCreator(DefaultClass which, Ko::FactoryCreator creator) noexcept
{
    return g_creators[static_cast<unsigned>(which)].exchange(creator, std::memory_order_acq_rel);
}

std::string ClassIdDigits(const GUID& id)
{
    // Holds 32 digits and the terminating null. kZipWriterOwnId, for instance, becomes
    // EF8EC53D20904BC987262507E289B8CF.
    char text[33];
    std::snprintf(text, sizeof text, "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", id.Data1, id.Data2, id.Data3,
                  id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                  id.Data4[7]);
    return text;
}

std::string LibraryClassName(const GUID& ownId)
{
    std::string name = ClassIdDigits(ownId);
    Ko::Handle<System::Module> library;
    *library.ReleaseAndGetAddressOf() = System::LibraryModule();
    if (!library)
        return name;
    const std::string& path = library->FilePath();
    // With no slash in the path, find_last_of gives npos, and adding 1 wraps to 0, so the whole
    // path is taken as the file name.
    const std::string fileName = path.substr(path.find_last_of('/') + 1);
    std::string original;
    // A renamed library file names its classes by its own name first.
    if (!library->VersionString("OriginalFileName", original) || strcasecmp(original.c_str(), fileName.c_str()) != 0)
        name = library->Name() + ":" + name;
    return name;
}

DefaultFactory* DefaultFactory::Create()
{
    Ko::Handle<DefaultFactory> factory;
    *factory.ReleaseAndGetAddressOf() = new DefaultFactory();
    if (!factory)
        return nullptr;
    for (unsigned i = 0; i < kDefaultClassCount; ++i) {
        Ko::FactoryClassEntry& entry = factory->m_classes[i];
        entry.classId = *kTableIds[i];
        entry.name = NewString(LibraryClassName(*kOwnIds[i]));
        // Returning early drops the handle, and the destructor then releases the names built so
        // far.
        if (!entry.name)
            return nullptr;
    }
    factory->AddRef();
    return factory.Get();
}

DefaultFactory::~DefaultFactory()
{
    for (Ko::FactoryClassEntry& entry : m_classes)
        ReleaseString(entry.name);
}

HRESULT DefaultFactory::GetModule(Ko::System::IModule** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&]() -> HRESULT {
        *out = System::LibraryModule();
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT DefaultFactory::EnumClasses(UINT index, GUID* classId, KoString** name)
{
    // The end of the list is S_FALSE with no error recorded; the enumeration loop in
    // AggregateFactory stops on it.
    if (index >= kDefaultClassCount)
        return S_FALSE;
    if (!name)
        return SetError(E_INVALIDARG);
    if (classId)
        *classId = m_classes[index].classId;
    return Ko_DuplicateString(m_classes[index].name, name);
}

HRESULT DefaultFactory::CreateObject(KoString* name, IUnknown** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    for (unsigned i = 0; i < kDefaultClassCount; ++i) {
        // The full reported name has to match, including the module prefix that LibraryClassName
        // adds for a renamed library; the digits alone would not be found then.
        if (!SameText(name, m_classes[i].name))
            continue;
        // Loaded once into a local, so a creator removed by another thread after the test can't
        // turn the call below into a call through null.
        const Ko::FactoryCreator create = g_creators[i].load(std::memory_order_acquire);
        if (!create)
            return SetError(E_NOTIMPL);  // the service layer has not installed it
        return Guarded([&] {
            *out = create(this);
            return S_OK;  // null when the creator ran out of memory (recorded)
        });
    }
    return SetError(E_NOINTERFACE);
}

}  // namespace Vu

KO_API HRESULT Ko_GetFactory(Ko::IFactory** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        *out = Vu::DefaultFactory::Create();
        return *out ? S_OK : Vu::RecordedCode();
    });
}
