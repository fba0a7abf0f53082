// DICOMDIR directories of the export interface: the file-set dataset and a
// tree of directory records (PATIENT, STUDY, SERIES, then one record per
// instance), built from instance datasets, read from and written to DICOMDIR
// files.
#pragma once

#include <cstdint>

#include "Ko/Buffer.h"
#include "Ko/ClientString.h"
#include "Ko/Collection.h"
#include "Ko/DicomDataset.h"
#include "Ko/Export.h"
#include "Ko/Path.h"
#include "Ko/String.h"
#include "Ko/Unknown.h"

namespace Ko::Dicom {

// One record; its dataset is answered for IDataset through QueryInterface.
struct IDirectoryRecord : IUnknown {
    static constexpr GUID IID = {0x2E29350A, 0xAC0A, 0x4BDD, {0x90, 0x45, 0x1C, 0x16, 0xE9, 0x04, 0x47, 0x00}};
    using BaseInterface = IUnknown;

    // The number of child records (not a result code).
    virtual UINT GetCount() = 0;
    // E_BOUNDS when the index is not below the count.
    virtual HRESULT GetAt(UINT index, IDirectoryRecord** out) = 0;
    // The first child of the record type whose keys equal the dataset's; 1 when none.
    virtual HRESULT FindRecord(KoString* recordType, IUnknown* dataset, IDirectoryRecord** out) = 0;
    // Appends a record of this library at the end of the children.
    virtual HRESULT AddRecord(IUnknown* record) = 0;
    // E_NOTIMPL.
    virtual HRESULT Reserved(IUnknown* argument) = 0;

protected:
    ~IDirectoryRecord() = default;
};

// The directory; its file-set dataset is answered for IDataset.
struct IDirectory : IUnknown {
    static constexpr GUID IID = {0x33483C73, 0xA47B, 0x49D2, {0x93, 0x4F, 0x18, 0x28, 0xEC, 0xA5, 0x9C, 0x62}};
    using BaseInterface = IUnknown;

    // The root records, as on IDirectoryRecord.
    virtual UINT GetCount() = 0;
    virtual HRESULT GetAt(UINT index, IDirectoryRecord** out) = 0;
    virtual HRESULT FindRecord(KoString* recordType, IUnknown* dataset, IDirectoryRecord** out) = 0;
    virtual HRESULT AddRecord(IUnknown* record) = 0;
    // Names the instance's file (Modality and a counter), writes it there
    // when asked and the directory has a folder, and adds the records that
    // lead to it. Either out may be null.
    virtual HRESULT AddFile(IUnknown* dataset, bool write, KoString** fileId, KoString** recordType) = 0;

protected:
    ~IDirectory() = default;
};

// Records for an instance file that already lies in the file set.
struct IDirectory2 : IUnknown {
    static constexpr GUID IID = {0x7376CCC0, 0xAC75, 0x4FBC, {0xA7, 0xAD, 0x54, 0x38, 0x9F, 0x59, 0xC5, 0xB5}};
    using BaseInterface = IUnknown;

    // The referenced file ID is the dataset's path relative to the folder;
    // 0x80070002 when the dataset has no existing file.
    virtual HRESULT AddFile(IUnknown* dataset) = 0;

protected:
    ~IDirectory2() = default;
};

}  // namespace Ko::Dicom

// A new empty directory for the file-set folder (optional; an existing folder).
KO_API HRESULT Ko_CreateDicomDirectory(Ko::IPath* folder, Ko::Dicom::IDirectory** out);
// Reads a DICOMDIR file and its record tree.
KO_API HRESULT Ko_ReadDicomDirectory(Ko::IPath* path, Ko::Dicom::IDirectory** out);
// Encodes the directory as the bytes of a DICOMDIR file.
KO_API HRESULT Ko_WriteDicomDirectory(Ko::Dicom::IDirectory* directory, Ko::IBuffer** out);

namespace Ko::Dicom {

namespace directory_detail {

template <class I>
Dataset DatasetOf(I* object) noexcept
{
    Dataset dataset(nullptr);
    if (Ko::detail::HeldOrRecord(object))
        object->QueryInterface(IDataset::IID, reinterpret_cast<void**>(dataset.ReleaseAndGetAddressOf()));
    return dataset;
}

}  // namespace directory_detail

// Holder of a record; iterating it gives its children.
class DirectoryRecord : public Handle<IDirectoryRecord>, public RandomAccessCollection<DirectoryRecord, DirectoryRecord> {
public:
    using Handle<IDirectoryRecord>::Handle;

    UINT GetCount() const noexcept { return Ko::detail::HeldOrRecord(m_pointer) ? m_pointer->GetCount() : 0; }
    DirectoryRecord GetAt(UINT index) const noexcept
    {
        DirectoryRecord record;
        if (Ko::detail::HeldOrRecord(m_pointer))
            m_pointer->GetAt(index, record.ReleaseAndGetAddressOf());
        return record;
    }
    // The record's own dataset (shared).
    Dataset GetDataset() const noexcept { return directory_detail::DatasetOf(m_pointer); }
    // (0004,1430) Directory Record Type.
    String GetRecordType() const noexcept { return GetDataset().GetElement(0x00041430).GetString(0); }
};

// Holder of a directory; iterating it gives the root records.
class Directory : public Handle<IDirectory>, public RandomAccessCollection<Directory, DirectoryRecord> {
public:
    using Handle<IDirectory>::Handle;
    Directory() noexcept = default;

    // A new directory for the folder (Ko_CreateDicomDirectory).
    static Directory Create(const Path& folder = Path()) noexcept
    {
        Directory directory;
        Ko_CreateDicomDirectory(folder.Get(), directory.ReleaseAndGetAddressOf());
        return directory;
    }
    // A DICOMDIR file read (Ko_ReadDicomDirectory).
    static Directory Read(const Path& file) noexcept
    {
        Directory directory;
        Ko_ReadDicomDirectory(file.Get(), directory.ReleaseAndGetAddressOf());
        return directory;
    }

    UINT GetCount() const noexcept { return Ko::detail::HeldOrRecord(m_pointer) ? m_pointer->GetCount() : 0; }
    DirectoryRecord GetAt(UINT index) const noexcept
    {
        DirectoryRecord record;
        if (Ko::detail::HeldOrRecord(m_pointer))
            m_pointer->GetAt(index, record.ReleaseAndGetAddressOf());
        return record;
    }
    Dataset GetDataset() const noexcept { return directory_detail::DatasetOf(m_pointer); }
    // The file ID given to the instance; empty on failure.
    String AddFile(const Dataset& instance, bool write) const noexcept
    {
        String fileId;
        if (Ko::detail::HeldOrRecord(m_pointer))
            m_pointer->AddFile(instance.Get(), write, fileId.ReleaseAndGetAddressOf(), nullptr);
        return fileId;
    }
    // The bytes of the DICOMDIR file (Ko_WriteDicomDirectory).
    Buffer Write() const noexcept
    {
        Buffer bytes;
        if (Ko::detail::HeldOrRecord(m_pointer))
            Ko_WriteDicomDirectory(m_pointer, bytes.ReleaseAndGetAddressOf());
        return bytes;
    }
};

}  // namespace Ko::Dicom
