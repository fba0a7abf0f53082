// The folder reader and writer of the services: the reader hands out the
// DICOM files of a folder one by one and reports the ones it cannot read;
// the writer stores each dataset as a file named after its instance UID, and
// with "DicomDir" set keeps a DICOMDIR of every file it wrote.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Ko/DicomDirectory.h"
#include "Ko/DicomServices.h"
#include "Ko/Factory.h"
#include "Ko/ObjectInfo.h"
#include "Ko/Path.h"
#include "Ko/PropertySet.h"
#include "Ko/Sync.h"
#include "delegate_array.h"
#include "kocore/object.h"
#include "kodicom/dataset.h"

namespace Vu::Dicom::Services {

// The writer's configuration set when it is created over a folder.
inline constexpr char kDirectoryWriterSetName[] = "DABAA02F-44C0-41DE-AC13-13DC6973E054";

inline constexpr LONG kNotOpened = 0;
inline constexpr LONG kOpen = 100;
inline constexpr LONG kClosed = 200;
inline constexpr LONG kFailed = 500;

class DirectoryReader final : public Ko::Object<DirectoryReader, Ko::Dicom::Services::IDataReader, Ko::IEventSource,
                                                Ko::IObjectInfo, Ko::IObjectConfiguration> {
public:
    // Open over an existing folder (checked by the caller).
    explicit DirectoryReader(Ko::IPath* folder) noexcept;
    // Not opened: "Path" of its configuration names the folder.
    static IUnknown* CreateForFactory(Ko::IFactory* factory);

    HRESULT Read(Ko::Dicom::IDataset** out) override;
    HRESULT Reset() override;
    HRESULT Advise(IUnknown* sink) override { return m_sinks.Advise(sink); }
    HRESULT Unadvise(IUnknown* sink) override { return m_sinks.Unadvise(sink); }
    HRESULT GetName(KoString** out) override;
    HRESULT GetKindName(KoString** out) override;
    HRESULT GetDescription(KoString** out) override;
    HRESULT GetFactory(Ko::IFactory** out) override;
    // The folder browser titled "Folder Properties"; a folder picked becomes
    // "Path" of the configuration. The browser's result is answered; a reader
    // made over a folder has no configuration to edit (0x8007139F).
    HRESULT Configure(HWND owner) override;
    // Own interfaces, then the configuration, then the current entry's path.
    HRESULT QueryInterface(const GUID& iid, void** out) override;

    LONG State() const noexcept { return m_state; }

private:
    DirectoryReader() noexcept = default;
    HRESULT OpenFromConfiguration();

    Ko::Handle<Ko::IPath> m_folder;
    Ko::Handle<Ko::IPathIterator> m_iterator;
    bool m_iteratorAtEnd = false;  // the folder had nothing to list
    Ko::Handle<Ko::IPath> m_current;
    Ko::Handle<Ko::IFactory> m_factory;
    std::string m_name;
    Ko::PropertySet m_configuration{nullptr};
    LONG m_state = kNotOpened;
    Vu::SinkList<Ko::Dicom::Services::IDataReaderEvents> m_sinks;
};

class DirectoryWriter final : public Ko::Object<DirectoryWriter, Ko::Dicom::Services::IDataWriter, Ko::IEventSource,
                                                Ko::IObjectInfo> {
public:
    // Open over an existing folder, extension ".dic", no DICOMDIR; null when
    // the configuration cannot be made (recorded).
    static DirectoryWriter* CreateOver(Ko::IPath* folder);
    static IUnknown* CreateForFactory(Ko::IFactory* factory);

    HRESULT Write(Ko::Dicom::IDataset* dataset) override;
    HRESULT Close() override;
    HRESULT Advise(IUnknown* sink) override { return m_sinks.Advise(sink); }
    HRESULT Unadvise(IUnknown* sink) override { return m_sinks.Unadvise(sink); }
    HRESULT GetName(KoString** out) override;
    HRESULT GetKindName(KoString** out) override;
    HRESULT GetDescription(KoString** out) override;
    HRESULT GetFactory(Ko::IFactory** out) override;
    // Own interfaces, then the configuration, then the file written last.
    HRESULT QueryInterface(const GUID& iid, void** out) override;

    LONG State() const noexcept { return m_state; }

private:
    DirectoryWriter() noexcept = default;
    // Builds the configuration set with its metadata; false when it failed.
    bool MakeConfiguration(const char* name);
    HRESULT OpenFromConfiguration();
    // The file's path in the folder: the DICOMDIR's file ID, or a plain
    // instance UID with the extension, or a generated name; never one that
    // exists or was given before.
    std::string NameFile(Ko::Dicom::IDataset* dataset, const Vu::Dicom::Dataset& ours);

    Ko::Handle<Ko::IPath> m_folder;
    std::string m_folderText;
    Ko::Handle<Ko::IPath> m_lastFile;
    Ko::Handle<Ko::IFactory> m_factory;
    std::string m_name;
    Ko::PropertySet m_configuration{nullptr};
    std::string m_extension = ".dic";
    LONG m_state = kNotOpened;
    bool m_createdFolder = false;
    Ko::Handle<Ko::Dicom::IDirectory> m_directory;
    std::vector<std::string> m_written;
    std::set<std::string> m_given;
    Vu::SinkList<Ko::Dicom::Services::IDataWriterEvents> m_sinks;
};

// Adds the three property descriptions every folder or archive writer has.
bool AddWriterProperties(Ko::PropertySet& set, bool archive);

}  // namespace Vu::Dicom::Services
