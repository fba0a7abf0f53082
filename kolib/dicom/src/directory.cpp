// The directory and record objects: record lists, finding and adding
// records, and adding instance files with their record chain.
#include <cctype>
#include <cstdio>
#include <new>
#include <string>

#include "Ko/DicomFile.h"
#include "Ko/Identifiers.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/directory.h"
#include "kodicom/element.h"
#include "kodicom/vr.h"

namespace Vu::Dicom {
namespace {

constexpr uint32_t kSopClassUid = 0x00080016;
constexpr const char* kMediaStorageDirectory = "1.2.840.10008.1.3.10";

// Serves GetAt of both the directory and its records. On a bad index the output pointer is not
// touched.
HRESULT HandRecord(const RecordList& list, UINT index, Ko::Dicom::IDirectoryRecord** out) noexcept
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (index >= list.size())
        return Vu::SetError(E_BOUNDS);
    *out = HandOut<Ko::Dicom::IDirectoryRecord>(list[index]);
    return S_OK;
}

// Looks only in the given list, not in the children of its records. No match is S_FALSE and leaves
// the output pointer as it was.
HRESULT FindIn(const RecordList& list, KoString* type, IUnknown* dataset, Ko::Dicom::IDirectoryRecord** out) noexcept
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    Ko::Handle<Dataset> instance;
    if (const HRESULT found = Dataset::From(dataset, instance); FAILED(found))
        return found;
    return Vu::Guarded([&] {
        DirectoryRecord* record = FindInList(list, Vu::StringView(type), *instance.Get());
        if (!record)
            return S_FALSE;
        // The list keeps its own reference, so the caller gets another one and has to release it.
        record->AddRef();
        *out = record;
        return S_OK;
    });
}

// Stores the caller's record object itself, not a copy, and does not check whether an equal record
// is already listed.
HRESULT AddTo(RecordList& list, IUnknown* record) noexcept
{
    if (!record)
        return Vu::SetError(E_INVALIDARG);
    RecordHandle own;
    if (const HRESULT found = DirectoryRecord::From(record, own); FAILED(found))
        return found;
    return Vu::Guarded([&] {
        list.push_back(std::move(own));
        return S_OK;
    });
}

// The own dataset for the public dataset identifier, else the usual answers.
template <class Self>
bool AnswerDataset(Dataset& dataset, const GUID& iid, void** out)
{
    if (!out || !Ko::SameId(iid, Ko::Dicom::IDataset::IID))
        return false;
    // The pointer handed out belongs to the contained dataset, so the reference is taken there and
    // not on the record or directory that was asked.
    dataset.AddRef();
    *out = static_cast<Ko::Dicom::IDataset*>(&dataset);
    return true;
}

// The first value of the element as text; empty when absent or not text.
std::string RecordFirstText(const Dataset& dataset, uint32_t tag)
{
    const Element* element = dataset.FindElement(tag);
    // The empty check must come before the first value is indexed below.
    if (!element || element->Value().type() != ko::dicom::value_type::text || element->Value().empty())
        return {};
    return element->Value().values<std::string>()[0];
}

// SOP Class UID, else the command's Affected, then Requested SOP Class UID.
std::string SopClassOf(const Dataset& dataset)
{
    for (uint32_t tag : {0x00080016u, 0x00000002u, 0x00000003u}) {
        std::string uid = RecordFirstText(dataset, tag);
        // DICOM pads values to an even length, so a UID of 25 characters arrives with a trailing
        // NUL. A value that is nothing but padding ends up empty, and the next tag is tried.
        while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' '))
            uid.pop_back();
        if (!uid.empty())
            return uid;
    }
    return {};
}

// The file ID is null for the patient, study and series levels, since only the instance record
// names a file.
RecordHandle NewRecord(const std::string& type, const Dataset& instance, const std::string* fileId)
{
    RecordHandle record = DirectoryRecord::Create(MakeRecordDataset(type, instance, fileId));
    // Create reports failure by an empty handle; throwing here spares the callers a check before
    // they store the record.
    if (!record.Get())
        throw std::bad_alloc();
    return record;
}

// The reference returned is to the record object, not to its slot, so it stays good when the list
// grows and moves its handles.
DirectoryRecord& FindOrAdd(RecordList& list, const char* type, const Dataset& instance)
{
    if (DirectoryRecord* found = FindInList(list, type, instance))
        return *found;
    list.push_back(NewRecord(type, instance, nullptr));
    return *list.back().Get();
}

}  // namespace

// ---- records ----------------------------------------------------------

RecordHandle DirectoryRecord::Create(Ko::Handle<Dataset> dataset)
{
    if (!dataset.Get())
        return {};
    // A record needs a type, so a dataset without one becomes a "PRIVATE" record. The element goes
    // into the dataset passed in, which the record then shares.
    if (!dataset->FindElement(0x00041430)) {
        ko::dicom::element_value type(ko::dicom::value_type::text);
        type.append_text("PRIVATE");
        Ko::Handle<Element> element = Element::CreateWithValue(0x00041430, ko::dicom::vr::CS, std::move(type));
        if (!element.Get())
            return {};
        dataset->Put(std::move(element));
    }
    return Adopt(new DirectoryRecord(std::move(dataset)));
}

// Takes the subtree apart with a work list instead of letting each record destroy its children in
// turn, so a deep tree does not use up the stack.
DirectoryRecord::~DirectoryRecord()
{
    RecordList pending = std::move(m_children);
    while (!pending.empty()) {
        RecordHandle record = std::move(pending.back());
        pending.pop_back();
        if (!record.Get())
            continue;
        // Only a record that dies with this handle gives up its children here;
        // one held elsewhere keeps its subtree.
        const ULONG owners = record->AddRef();
        record->Release();
        // The count was read right after an extra AddRef: 2 means the local handle plus that one,
        // so nobody else holds the record. Its children move to the work list, and its own
        // destructor then finds none left.
        if (owners == 2)
            for (RecordHandle& child : record->m_children)
                pending.push_back(std::move(child));
        if (owners == 2)
            record->m_children.clear();
    }
}

// Gets from an interface pointer back to the class. ClassId is answered by this class's own
// QueryInterface, so a foreign object fails here and is not cast blindly.
HRESULT DirectoryRecord::From(IUnknown* object, RecordHandle& out) noexcept
{
    if (!object)
        return Vu::SetError(E_INVALIDARG);
    void* found = nullptr;
    const HRESULT result = object->QueryInterface(ClassId, &found);
    if (FAILED(result))
        return result;
    // The cast passes through the interface type because QueryInterface stored exactly that
    // pointer. Adopt takes over the reference it added, so there is no further AddRef.
    out = Adopt(static_cast<DirectoryRecord*>(static_cast<Ko::Dicom::IDirectoryRecord*>(found)));
    return S_OK;
}

// The class identifier and the dataset are answered first, the remaining identifiers by
// QueryObject. A null output pointer also falls through to it.
HRESULT DirectoryRecord::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = static_cast<Ko::Dicom::IDirectoryRecord*>(this);
        return S_OK;
    }
    if (AnswerDataset<DirectoryRecord>(Data(), iid, out))
        return S_OK;
    return QueryObject(iid, out, true);
}

HRESULT DirectoryRecord::GetAt(UINT index, Ko::Dicom::IDirectoryRecord** out)
{
    return HandRecord(m_children, index, out);
}

HRESULT DirectoryRecord::FindRecord(KoString* recordType, IUnknown* dataset, Ko::Dicom::IDirectoryRecord** out)
{
    return FindIn(m_children, recordType, dataset, out);
}

HRESULT DirectoryRecord::AddRecord(IUnknown* record)
{
    return AddTo(m_children, record);
}

// ---- directory --------------------------------------------------------

Ko::Handle<Directory> Directory::Create(Ko::Path root)
{
    // Failure shows in two ways: an empty handle when the directory itself cannot be made, and
    // std::bad_alloc when its dataset or element cannot.
    Ko::Handle<Directory> directory = Adopt(new Directory());
    if (!directory.Get())
        return directory;
    directory->m_dataset = Dataset::Create();
    if (!directory->m_dataset.Get())
        throw std::bad_alloc();
    ko::dicom::element_value uid(ko::dicom::value_type::text);
    uid.append_text(kMediaStorageDirectory);
    Ko::Handle<Element> element = Element::CreateWithValue(kSopClassUid, ko::dicom::vr::UI, std::move(uid));
    if (!element.Get())
        throw std::bad_alloc();
    // Marks the directory's own dataset with the SOP class of a media storage directory.
    directory->m_dataset->Put(std::move(element));
    directory->m_root = std::move(root);
    return directory;
}

HRESULT Directory::From(IUnknown* object, Ko::Handle<Directory>& out) noexcept
{
    if (!object)
        return Vu::SetError(E_INVALIDARG);
    void* found = nullptr;
    const HRESULT result = object->QueryInterface(ClassId, &found);
    if (FAILED(result))
        return result;
    out = Adopt(static_cast<Directory*>(static_cast<Ko::Dicom::IDirectory*>(found)));
    return S_OK;
}

HRESULT Directory::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = static_cast<Ko::Dicom::IDirectory*>(this);
        return S_OK;
    }
    if (AnswerDataset<Directory>(Data(), iid, out))
        return S_OK;
    return QueryObject(iid, out, true);
}

HRESULT Directory::GetAt(UINT index, Ko::Dicom::IDirectoryRecord** out)
{
    return HandRecord(m_roots, index, out);
}

HRESULT Directory::FindRecord(KoString* recordType, IUnknown* dataset, Ko::Dicom::IDirectoryRecord** out)
{
    return FindIn(m_roots, recordType, dataset, out);
}

HRESULT Directory::AddRecord(IUnknown* record)
{
    return AddTo(m_roots, record);
}

// Makes a name not used before by this directory, from the modality and a counter: "CT" gives
// CT0001, then CT0002.
std::string Directory::MakeFileName(const Dataset& instance)
{
    // Modality comes from the instance: only letters, digits and "_" may
    // name a file of the file set, and a file ID component has at most
    // eight characters, four of them the counter.
    std::string prefix;
    for (const char c : RecordFirstText(instance, 0x00080060)) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Other characters are dropped and the rest cut to four, so "ct-x" becomes "CTX". If
        // nothing is left, the prefix is "OT".
        if (((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9') || upper == '_') && prefix.size() < 4)
            prefix += upper;
    }
    if (prefix.empty())
        prefix = "OT";
    int32_t number = 1;
    // The map holds the next number for each prefix: the first use takes 1 and stores 2, the
    // second takes 2 and stores 3.
    if (auto found = m_counters.find(prefix); found != m_counters.end())
        number = found->second++;
    else
        m_counters.emplace(prefix, 2);
    auto format = [](const std::string& head, int32_t n) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(n));
        return head + digits;
    };
    std::string name = format(prefix, number);
    // Counters run per prefix, so two prefixes can still meet in one name: "CT" with 10001 and
    // "CT1" with 1 both give CT10001. The set of used names settles this.
    while (m_used.count(name)) {
        if (number > 9999) {
            Vu::StringHolder id;
            if (FAILED(Ko_MakeUniqueId(id.ReleaseAndGetAddressOf())) || !id.Get())
                throw std::bad_alloc();
            // Past 9999 the search moves to a new prefix, "Z" and three characters of a fresh
            // unique ID, instead of counting on.
            prefix = "Z";
            for (const char c : id.View().substr(0, 3))
                prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            number = 1;
        }
        ++number;
        name = format(prefix, number);
    }
    m_used.insert(name);
    return name;
}

// Walks from patient to study to series, adding the levels that are missing, and puts the instance
// record under the series. Returns the instance's record type, also when nothing was added.
std::string Directory::AddChain(const Dataset& instance, const std::string& fileId, bool& added)
{
    DirectoryRecord& patient = FindOrAdd(m_roots, "PATIENT", instance);
    DirectoryRecord& study = FindOrAdd(patient.Children(), "STUDY", instance);
    DirectoryRecord& series = FindOrAdd(study.Children(), "SERIES", instance);
    const std::string type = RecordTypeOfClass(SopClassOf(instance));
    added = false;
    // An instance already listed in its series keeps its old record and file ID; the new file ID
    // is not stored.
    if (FindInList(series.Children(), type, instance))
        return type;
    series.Children().push_back(NewRecord(type, instance, &fileId));
    added = true;
    return type;
}

// Names the instance, writes its file if asked, and only then adds the records, so a failed write
// leaves the record tree as it was. The name stays taken even so.
HRESULT Directory::AddFile(IUnknown* dataset, bool write, KoString** fileId, KoString** recordType)
{
    if (!dataset)
        return Vu::SetError(E_INVALIDARG);
    Ko::Handle<Dataset> instance;
    if (const HRESULT found = Dataset::From(dataset, instance); FAILED(found))
        return found;
    return Vu::Guarded([&] {
        const std::string name = MakeFileName(*instance.Get());
        // Without a root folder nothing is written, yet the records are still added and the call
        // succeeds.
        if (write && m_root.Get()) {
            const Ko::Path target = m_root / name.c_str();
            if (!target.Get())
                return Vu::SetError(E_OUTOFMEMORY);
            if (const HRESULT written = Ko_WriteDicomFile(instance.Get(), target.Get()); FAILED(written))
                return written;
        }
        bool added = false;
        const std::string type = AddChain(*instance.Get(), name, added);
        // The record type is set only when a record was added, and is null for an empty type. The
        // file ID below is set in both cases.
        if (added && recordType)
            *recordType = type.empty() ? nullptr : Vu::NewString(std::string_view(type));
        if (fileId)
            *fileId = Vu::NewString(std::string_view(name));
        return S_OK;
    });
}

// Adds records for a dataset whose file already lies in the file set: nothing is written, and the
// file ID comes from the file's path relative to the root.
HRESULT Directory::AddFile(IUnknown* dataset)
{
    if (!dataset)
        return Vu::SetError(E_INVALIDARG);
    Ko::Handle<Dataset> instance;
    if (const HRESULT found = Dataset::From(dataset, instance); FAILED(found))
        return found;
    return Vu::Guarded([&] {
        constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002u);
        const Ko::Path& file = instance->PathObject();
        // A dataset without a path, a path that is no file and a directory without a root all give
        // the same error, before any record is added.
        if (!file.Get() || !file.IsFile() || !m_root.Get())
            return Vu::SetError(kFileNotFound);
        // Components of a file ID are separated by backslashes.
        std::string fileId = file.GetRelativePath(m_root).ToString();
        // For example, "IMAGES/CT0001" becomes "IMAGES\CT0001".
        for (char& c : fileId)
            if (c == '/')
                c = '\\';
        bool added = false;
        // Whether a record was added is not reported: an instance already listed also returns
        // S_OK.
        AddChain(*instance.Get(), fileId, added);
        return S_OK;
    });
}

}  // namespace Vu::Dicom
