// The query service: one C-FIND per identifier the reader gives, each match
// written to the writer and every response reported through IQueryEvents.
// The information model is picked per request from the allowed set, and the
// query level is fixed to fit it.
#pragma once

#include <atomic>
#include <cstdint>

#include "Ko/DicomQueryRetrieve.h"
#include "delegate_array.h"
#include "kocore/object.h"
#include "service_base.h"
#include "service_messages.h"

namespace Vu::Dicom::Services {

// The C-FIND request for an identifier: the model it names in (0000,0002)
// when that is in the set, else the first FIND model of the set (none: no
// Affected SOP Class UID, so the send fails); the level fixed for the
// root models.
MessagePtr BuildFindRequest(const Vu::Dicom::Dataset& identifier, std::uint64_t models);

class Query final : public ServiceObject<Query, Ko::Dicom::Services::IQuery> {
public:
    using ServiceObject::ServiceObject;

    HRESULT Connect() override;
    HRESULT Run() override;
    HRESULT SetModels(std::uint64_t models) override;
    HRESULT SendQuery(Ko::Dicom::IDataset* identifier) override;
    HRESULT ReceiveMatch(Ko::Dicom::IDataset** response) override;
    HRESULT Advise(IUnknown* sink) override { return m_sinks.Advise(sink); }
    HRESULT Unadvise(IUnknown* sink) override { return m_sinks.Unadvise(sink); }

private:
    // How one received response ends.
    enum class Outcome { Match, Final, FailureStatus, Broken };
    HRESULT Receive(MessagePtr& response, Outcome& outcome);

    std::atomic<std::uint64_t> m_models{0};
    std::int32_t m_matches = 0;
    Vu::SinkList<Ko::Dicom::Services::IQueryEvents> m_sinks;
};

}  // namespace Vu::Dicom::Services
