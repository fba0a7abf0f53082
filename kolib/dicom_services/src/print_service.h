// The print service: for each film session its reader describes, the film
// session, its film boxes with their image and annotation boxes, the print
// action, the print job's status and the session's deletion, as the printer's
// user over the basic grayscale print management meta class.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Ko/DicomCommitmentPrint.h"
#include "kocore/object.h"
#include "service_base.h"
#include "service_messages.h"

namespace Vu::Dicom::Services {

class Print final : public ServiceObject<Print, Ko::Dicom::Services::IPrint> {
public:
    using ServiceObject::ServiceObject;

    HRESULT Connect() override;
    HRESULT Run() override;
    HRESULT CreateFilmSession(Ko::Dicom::IDataset* session) override;
    HRESULT CreateFilmBox(Ko::Dicom::IDataset* filmBox) override;
    HRESULT SetImageBox(Ko::Dicom::IDataset* imageBox) override;
    HRESULT SetAnnotationBox(Ko::Dicom::IDataset* annotationBox) override;
    HRESULT PrintFilmSession() override;
    HRESULT Advise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Unadvise(IUnknown*) override { return E_NOTIMPL; }

private:
    // Each exchange marks the job failed when it fails.
    HRESULT CreateInstance(std::string_view sopClass, const Vu::Dicom::Dataset& attributes, MessagePtr& response);
    HRESULT SetInstance(std::string_view sopClass, std::string_view instance, const Vu::Dicom::Dataset& attributes);
    HRESULT GetInstance(std::string_view sopClass, std::string_view instance, std::span<const std::uint32_t> tags,
                        MessagePtr& response, std::uint16_t* status = nullptr);
    // The response to the request just sent; event reports the printer sends
    // meanwhile are answered and passed over.
    HRESULT AwaitResponse(std::uint16_t expected, MessagePtr& response, std::uint16_t* status = nullptr);
    void WriteRefusal(const MessagePtr& response);
    // An image box carries its grayscale image sequence, or the colour one
    // when it has none.
    HRESULT SetBox(Ko::Dicom::IDataset* box, std::span<const std::uint32_t> tags, bool image);
    HRESULT Failed(HRESULT result) noexcept;

    std::string m_session;
    std::string m_filmBox;
};

}  // namespace Vu::Dicom::Services
