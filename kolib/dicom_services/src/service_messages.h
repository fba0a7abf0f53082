// The DIMSE requests the services send, the response they give to requests
// that arrive, and the one check every received response passes through.
#pragma once

#include <cstdint>
#include <string_view>

#include "Ko/Handle.h"
#include "kodicom/dataset.h"

namespace Vu::Dicom::Services {

using MessagePtr = Ko::Handle<Vu::Dicom::Dataset>;

enum class StatusClass { Success, Pending, Warning, Failure };

// 0x0000 success; 0xFF00 and 0xFF01 pending; 0x0001 and every status with all
// bits of 0xB000 set (0xBxxx, 0xFE00, 0xFxxx) warning; everything else failure.
StatusClass ClassifyStatus(std::uint16_t status) noexcept;

// Shares every element above group 0000 of the source into the target, in
// order; the number shared.
std::size_t CopyDataElements(Vu::Dicom::Dataset& target, const Vu::Dicom::Dataset& source);

// (0000,0100), or 0xFFFF with E_FAIL recorded.
std::uint16_t GetCommandField(const Vu::Dicom::Dataset& message) noexcept;

// Every request carries an empty Message ID for the association to number.
MessagePtr BuildEchoRequest();
MessagePtr BuildStoreRequest(const Vu::Dicom::Dataset& dataset);
MessagePtr BuildFindRequestMessage(std::string_view sopClass, const Vu::Dicom::Dataset* identifier);
MessagePtr BuildGetRequestMessage(std::string_view sopClass, const Vu::Dicom::Dataset* identifier);
MessagePtr BuildMoveRequestMessage(std::string_view sopClass, std::string_view destination,
                                   const Vu::Dicom::Dataset* identifier);
MessagePtr BuildNCreateRequest(std::string_view sopClass, const Vu::Dicom::Dataset* dataset);
MessagePtr BuildNGetRequest(std::string_view sopClass, std::string_view instance);
MessagePtr BuildNSetRequest(std::string_view sopClass, std::string_view instance, const Vu::Dicom::Dataset* dataset);
MessagePtr BuildNDeleteRequest(std::string_view sopClass, std::string_view instance);
// Action type 1; a null data set acts as an empty one.
MessagePtr BuildNActionRequest(std::string_view sopClass, std::string_view instance,
                               const Vu::Dicom::Dataset* dataset);

// The success response to a received request.
MessagePtr BuildResponseFor(const Vu::Dicom::Dataset& request);

// The response's command field against the expected one: service error 5
// (status 0xC000) when they differ. For an expected response: 0 for success,
// pending and warning; 1 for a failure status, recorded as service error 6
// with the DIMSE status as detail. A response without a status is service error 5.
HRESULT CheckResponse(const Vu::Dicom::Dataset& message, std::uint16_t expected, std::uint16_t& status);

}  // namespace Vu::Dicom::Services
