// Vu::Dicom::Directory and Vu::Dicom::DirectoryRecord: a DICOMDIR held as
// the file-set dataset and a tree of record objects, the rules that build
// records from instance datasets, and the reading and writing of the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Ko/DicomDirectory.h"
#include "kocore/object.h"
#include "kodicom/dataset.h"

namespace Vu::Dicom {

class DirectoryRecord;
using RecordHandle = Ko::Handle<DirectoryRecord>;
using RecordList = std::vector<RecordHandle>;

class DirectoryRecord final : public Ko::Object<DirectoryRecord, Ko::Dicom::IDirectoryRecord> {
public:
    static constexpr GUID ClassId = {0x90F226AD, 0x3FA1, 0x426B, {0xB6, 0xC0, 0x38, 0x33, 0xDF, 0x88, 0xB2, 0xCF}};

    // Takes the dataset; (0004,1430) "PRIVATE" is added when it lacks a
    // record type. Empty with E_OUTOFMEMORY recorded when short of memory.
    static RecordHandle Create(Ko::Handle<Dataset> dataset);
    // This library's record behind an interface.
    static HRESULT From(IUnknown* object, RecordHandle& out) noexcept;

    Dataset& Data() const noexcept { return *m_dataset.Get(); }
    RecordList& Children() noexcept { return m_children; }
    const RecordList& Children() const noexcept { return m_children; }

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    UINT GetCount() override { return static_cast<UINT>(m_children.size()); }
    HRESULT GetAt(UINT index, Ko::Dicom::IDirectoryRecord** out) override;
    HRESULT FindRecord(KoString* recordType, IUnknown* dataset, Ko::Dicom::IDirectoryRecord** out) override;
    HRESULT AddRecord(IUnknown* record) override;
    HRESULT Reserved(IUnknown*) override { return Vu::SetError(E_NOTIMPL); }

    // Releases the subtree level by level: a tree read from a crafted file
    // may be deeper than the stack would allow one call per level.
    ~DirectoryRecord() override;

private:
    explicit DirectoryRecord(Ko::Handle<Dataset> dataset) noexcept : m_dataset(std::move(dataset)) {}

    Ko::Handle<Dataset> m_dataset;
    RecordList m_children;
};

class Directory final : public Ko::Object<Directory, Ko::Dicom::IDirectory, Ko::Dicom::IDirectory2> {
public:
    static constexpr GUID ClassId = {0x6B1E7A52, 0x1F0C, 0x4C86, {0x9D, 0x3E, 0x27, 0x5A, 0x0B, 0xC4, 0x81, 0x9E}};

    // A new directory whose dataset holds the Media Storage Directory class.
    static Ko::Handle<Directory> Create(Ko::Path root);
    static HRESULT From(IUnknown* object, Ko::Handle<Directory>& out) noexcept;

    Dataset& Data() const noexcept { return *m_dataset.Get(); }
    RecordList& Roots() noexcept { return m_roots; }
    const RecordList& Roots() const noexcept { return m_roots; }
    // Builds the record tree from the items of (0004,1220), then removes it.
    void TakeRecordsFromDataset();
    // The next file name for the instance: its Modality (letters, digits
    // and "_" only, at most four) and a counter, never one in use.
    std::string MakeFileName(const Dataset& instance);

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    UINT GetCount() override { return static_cast<UINT>(m_roots.size()); }
    HRESULT GetAt(UINT index, Ko::Dicom::IDirectoryRecord** out) override;
    HRESULT FindRecord(KoString* recordType, IUnknown* dataset, Ko::Dicom::IDirectoryRecord** out) override;
    HRESULT AddRecord(IUnknown* record) override;
    HRESULT AddFile(IUnknown* dataset, bool write, KoString** fileId, KoString** recordType) override;
    HRESULT AddFile(IUnknown* dataset) override;

private:
    Directory() = default;
    // PATIENT, STUDY, SERIES and the instance record for the file ID; the
    // record type made, empty when a matching instance record was there.
    std::string AddChain(const Dataset& instance, const std::string& fileId, bool& added);

    Ko::Handle<Dataset> m_dataset;
    Ko::Path m_root;
    RecordList m_roots;
    std::unordered_set<std::string> m_used;
    std::unordered_map<std::string, int32_t> m_counters;
};

// The record type of an instance class: IMAGE, ENCAP DOC, PRESENTATION,
// PALETTE by the UID dictionary's kind, HANGING PROTOCOL and the implant
// types by UID; empty for any other class.
std::string RecordTypeOfClass(std::string_view uid);
// A record dataset of the type: the common part, the attributes of its row
// taken from the instance (shared elements) and, for the types that have
// them, the file references.
Ko::Handle<Dataset> MakeRecordDataset(const std::string& type, const Dataset& instance, const std::string* fileId);
// The first record of the list of that type (ASCII case ignored) whose keys
// equal the instance's; null when none. bad_value_access for a record type
// not stored as text.
DirectoryRecord* FindInList(const RecordList& list, std::string_view type, const Dataset& instance);

// The bytes of the DICOMDIR file.
std::vector<uint8_t> WriteDirectoryImage(const Directory& directory);
// Reads a DICOMDIR file handed over in pieces (`next` points at the next
// piece and gives its size, 0 at the end) into the directory's dataset and
// record tree. Raises the reader's errors, "No such tag" for a missing
// offset and DICOM error 16 for an offset that names no item left.
void ReadDirectory(Directory& directory, const std::function<size_t(const uint8_t*&)>& next);

}  // namespace Vu::Dicom

namespace ko::dicom {

// The first value of the element as a 32-bit offset: "No such tag" when
// absent, bad_value_access when it is no 32-bit number.
uint32_t read_offset(const Vu::Dicom::Dataset& dataset, uint32_t tag);
// Takes the item whose position pseudo element holds the offset out of the
// sequence's items (leaving its slot empty), without the pseudo element.
// DICOM error 16 when no item has it; `hint` is where the search begins and
// is left after the item taken.
Ko::Handle<Vu::Dicom::Dataset> take_item_at(element_value& items, uint32_t offset, size_t& hint);

}  // namespace ko::dicom
