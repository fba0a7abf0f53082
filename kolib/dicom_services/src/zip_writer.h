// The archive writer of the services: one ZIP entry per dataset, named after
// its instance UID or, with "DicomDir" set, after the file ID a DICOMDIR
// entry at the archive's end references.
#pragma once

#include <set>
#include <string>

#include "Ko/DicomDirectory.h"
#include "Ko/DicomServices.h"
#include "Ko/Factory.h"
#include "Ko/ObjectInfo.h"
#include "Ko/PropertySet.h"
#include "Ko/Sync.h"
#include "Ko/Zip.h"
#include "delegate_array.h"
#include "kocore/object.h"
#include "kodicom/dataset.h"

namespace Vu::Dicom::Services {

class ZipWriter final
    : public Ko::Object<ZipWriter, Ko::Dicom::Services::IDataWriter, Ko::IEventSource, Ko::IObjectInfo> {
public:
    // Open over an archive being created: entries named by the UID alone.
    static ZipWriter* CreateOver(Ko::Zip::IArchive* archive);
    // Not opened: "Path" names the archive to create on the first Write.
    static IUnknown* CreateForFactory(Ko::IFactory* factory);

    HRESULT Write(Ko::Dicom::IDataset* dataset) override;
    HRESULT Close() override;
    HRESULT Advise(IUnknown* sink) override { return m_sinks.Advise(sink); }
    HRESULT Unadvise(IUnknown* sink) override { return m_sinks.Unadvise(sink); }
    HRESULT GetName(KoString** out) override;
    HRESULT GetKindName(KoString** out) override;
    HRESULT GetDescription(KoString** out) override;
    HRESULT GetFactory(Ko::IFactory** out) override;
    // Own interfaces, then the configuration, then the archive.
    HRESULT QueryInterface(const GUID& iid, void** out) override;

    LONG State() const noexcept { return m_state; }

private:
    ZipWriter() noexcept = default;
    HRESULT OpenFromConfiguration();
    HRESULT WriteEntry(const std::string& name, const void* bytes, std::uint64_t length);
    std::string EntryName(const Vu::Dicom::Dataset& dataset);

    Ko::Handle<Ko::Zip::IArchive> m_archive;
    Ko::Handle<Ko::IFactory> m_factory;
    std::string m_name;
    Ko::PropertySet m_configuration{nullptr};
    std::string m_extension;
    LONG m_state = 0;
    Ko::Handle<Ko::Dicom::IDirectory> m_directory;
    std::set<std::string> m_given;
    Vu::SinkList<Ko::Dicom::Services::IDataWriterEvents> m_sinks;
};

}  // namespace Vu::Dicom::Services
