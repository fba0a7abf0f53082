/*
 * Builds the command messages the services send and judges the ones that come back. Each builder
 * starts from the command field, adds the UIDs its command needs and ends by stating whether a
 * data set follows. Command and data elements share one Dataset and are told apart by their tag:
 * group 0000 is the command. For incoming messages, CheckResponse compares the command field, then
 * reads the status and sorts it with ClassifyStatus.
 */
#include "service_messages.h"

#include <string>

#include "Ko/DicomServices.h"
#include "Ko/Error.h"
#include "kocore/error.h"
#include "kodicom/vr.h"
#include "service_base.h"
#include "service_exchange.h"

namespace Vu::Dicom::Services {

namespace {

// Tags hold the group in the upper 16 bits and the element in the lower, so these all lie in group
// 0000, the command group.
constexpr std::uint32_t kMessageAffectedSopClass = 0x00000002;
constexpr std::uint32_t kMessageRequestedSopClass = 0x00000003;
constexpr std::uint32_t kCommandField = 0x00000100;
constexpr std::uint32_t kMessageId = 0x00000110;
constexpr std::uint32_t kRespondedTo = 0x00000120;
constexpr std::uint32_t kMessageMoveDestination = 0x00000600;
constexpr std::uint32_t kPriority = 0x00000700;
constexpr std::uint32_t kMessageDataSetType = 0x00000800;
constexpr std::uint32_t kMessageStatus = 0x00000900;
constexpr std::uint32_t kAffectedInstance = 0x00001000;
constexpr std::uint32_t kRequestedInstance = 0x00001001;
constexpr std::uint32_t kActionType = 0x00001008;
// DICOM's value for "no data set present"; a different value tells the peer to expect one after
// the command.
constexpr std::uint16_t kMessageNoDataSet = 0x0101;

MessagePtr NewMessage(std::uint16_t commandField)
{
    MessagePtr message = Vu::Dicom::Dataset::Create();
    if (!message.Get())
        throw std::bad_alloc();
    PutMessageUs(*message.Get(), kCommandField, commandField);
    // The message ID goes in without a value, so MessageUs reads it as -1 until one is set.
    message->Put(Vu::Dicom::Element::Create(kMessageId, ko::dicom::vr::US));
    return message;
}

void AttachData(Vu::Dicom::Dataset& message, const Vu::Dicom::Dataset* data)
{
    // The type follows what was really copied, not whether a dataset was passed. A null dataset,
    // or one holding group 0000 elements alone, is announced as none, so the peer does not wait
    // for data that will not come.
    const std::size_t copied = data ? CopyDataElements(message, *data) : 0;
    PutMessageUs(message, kMessageDataSetType, copied ? 0x0000 : kMessageNoDataSet);
}

}  // namespace

StatusClass ClassifyStatus(std::uint16_t status) noexcept
{
    if (status == 0x0000)
        return StatusClass::Success;
    if (status == 0xFF00 || status == 0xFF01)
        return StatusClass::Pending;
    // Tests bits 15, 13 and 12: 0xB007 matches, while 0xA700 masks to 0xA000 and 0xC000 to 0x8000,
    // so both fall through to Failure. 0xFF00 has these bits as well, which is why Pending must be
    // tested first.
    if (status == 0x0001 || (status & 0xB000) == 0xB000)
        return StatusClass::Warning;
    return StatusClass::Failure;
}

std::size_t CopyDataElements(Vu::Dicom::Dataset& target, const Vu::Dicom::Dataset& source)
{
    std::size_t count = 0;
    for (const auto& element : source.Elements()) {
        // Skips group 0000, so 0x00080016 is copied and 0x00000100 is not. Command elements in the
        // source thus cannot replace those already built in the target.
        if (element->Tag() > 0xFFFF) {
            target.Put(element);
            ++count;
        }
    }
    return count;
}

std::uint16_t GetCommandField(const Vu::Dicom::Dataset& message) noexcept
{
    const int field = MessageUs(message, kCommandField);
    // A missing field is reported as 0xFFFF and leaves E_FAIL as the last error, so the call can
    // change the error record.
    if (field < 0) {
        Vu::SetError(E_FAIL);
        return 0xFFFF;
    }
    return static_cast<std::uint16_t>(field);
}

MessagePtr BuildEchoRequest()
{
    MessagePtr message = NewMessage(0x0030);
    // The UID is DICOM's Verification SOP class, and an echo carries no data set.
    PutMessageText(*message.Get(), kMessageAffectedSopClass, ko::dicom::vr::UI, "1.2.840.10008.1.1");
    PutMessageUs(*message.Get(), kMessageDataSetType, kMessageNoDataSet);
    return message;
}

MessagePtr BuildStoreRequest(const Vu::Dicom::Dataset& dataset)
{
    MessagePtr message = NewMessage(0x0001);
    // Class and instance UID come from the dataset itself, (0008,0016) and (0008,0018), so the
    // command agrees with the object sent. A missing one is left out of the command rather than
    // sent empty.
    const std::string_view sopClass = MessageText(dataset, 0x00080016);
    if (!sopClass.empty())
        PutMessageText(*message.Get(), kMessageAffectedSopClass, ko::dicom::vr::UI, sopClass);
    const std::string_view instance = MessageText(dataset, 0x00080018);
    if (!instance.empty())
        PutMessageText(*message.Get(), kAffectedInstance, ko::dicom::vr::UI, instance);
    // Priority 0 is medium in DICOM; the find, get and move requests use it too.
    PutMessageUs(*message.Get(), kPriority, 0);
    AttachData(*message.Get(), &dataset);
    return message;
}

MessagePtr BuildFindRequestMessage(std::string_view sopClass, const Vu::Dicom::Dataset* identifier)
{
    MessagePtr message = NewMessage(0x0020);
    PutMessageText(*message.Get(), kMessageAffectedSopClass, ko::dicom::vr::UI, sopClass);
    PutMessageUs(*message.Get(), kPriority, 0);
    // A null identifier is allowed and gives a request announced without a data set.
    AttachData(*message.Get(), identifier);
    return message;
}

MessagePtr BuildGetRequestMessage(std::string_view sopClass, const Vu::Dicom::Dataset* identifier)
{
    MessagePtr message = NewMessage(0x0010);
    PutMessageText(*message.Get(), kMessageAffectedSopClass, ko::dicom::vr::UI, sopClass);
    PutMessageUs(*message.Get(), kPriority, 0);
    AttachData(*message.Get(), identifier);
    return message;
}

MessagePtr BuildMoveRequestMessage(std::string_view sopClass, std::string_view destination,
                                   const Vu::Dicom::Dataset* identifier)
{
    MessagePtr message = NewMessage(0x0021);
    PutMessageText(*message.Get(), kMessageAffectedSopClass, ko::dicom::vr::UI, sopClass);
    PutMessageUs(*message.Get(), kPriority, 0);
    // The AE title to which the peer is to send the objects. They do not come back as the result
    // of this message, unlike with a get request.
    PutMessageText(*message.Get(), kMessageMoveDestination, ko::dicom::vr::AE, destination);
    AttachData(*message.Get(), identifier);
    return message;
}

MessagePtr BuildNCreateRequest(std::string_view sopClass, const Vu::Dicom::Dataset* dataset)
{
    MessagePtr message = NewMessage(0x0140);
    // Names the class alone. An instance UID in the dataset stays in the data part, and without
    // one in the command DICOM leaves it to the peer to assign or return it.
    PutMessageText(*message.Get(), kMessageAffectedSopClass, ko::dicom::vr::UI, sopClass);
    AttachData(*message.Get(), dataset);
    return message;
}

MessagePtr BuildNGetRequest(std::string_view sopClass, std::string_view instance)
{
    MessagePtr message = NewMessage(0x0110);
    // Commands on an existing instance use the "requested" tags, 0003 and 1001, where create and
    // store use the "affected" ones. No attribute list is sent, which in DICOM asks for all
    // attributes.
    PutMessageText(*message.Get(), kMessageRequestedSopClass, ko::dicom::vr::UI, sopClass);
    PutMessageText(*message.Get(), kRequestedInstance, ko::dicom::vr::UI, instance);
    PutMessageUs(*message.Get(), kMessageDataSetType, kMessageNoDataSet);
    return message;
}

MessagePtr BuildNSetRequest(std::string_view sopClass, std::string_view instance, const Vu::Dicom::Dataset* dataset)
{
    MessagePtr message = NewMessage(0x0120);
    PutMessageText(*message.Get(), kMessageRequestedSopClass, ko::dicom::vr::UI, sopClass);
    PutMessageText(*message.Get(), kRequestedInstance, ko::dicom::vr::UI, instance);
    AttachData(*message.Get(), dataset);
    return message;
}

MessagePtr BuildNDeleteRequest(std::string_view sopClass, std::string_view instance)
{
    MessagePtr message = NewMessage(0x0150);
    PutMessageText(*message.Get(), kMessageRequestedSopClass, ko::dicom::vr::UI, sopClass);
    PutMessageText(*message.Get(), kRequestedInstance, ko::dicom::vr::UI, instance);
    PutMessageUs(*message.Get(), kMessageDataSetType, kMessageNoDataSet);
    return message;
}

MessagePtr BuildNActionRequest(std::string_view sopClass, std::string_view instance,
                               const Vu::Dicom::Dataset* dataset)
{
    MessagePtr message = NewMessage(0x0130);
    // The action type is fixed at 1, so an action with another number cannot be requested through
    // this builder.
    PutMessageUs(*message.Get(), kActionType, 1);
    PutMessageText(*message.Get(), kMessageRequestedSopClass, ko::dicom::vr::UI, sopClass);
    PutMessageText(*message.Get(), kRequestedInstance, ko::dicom::vr::UI, instance);
    AttachData(*message.Get(), dataset);
    return message;
}

MessagePtr BuildResponseFor(const Vu::Dicom::Dataset& request)
{
    MessagePtr response = Vu::Dicom::Dataset::Create();
    if (!response.Get())
        throw std::bad_alloc();
    const int field = MessageUs(request, kCommandField);
    // A response is the request's command with the top bit set: 0x0001 becomes 0x8001. A request
    // without a readable field gives 0x8000.
    PutMessageUs(*response.Get(), kCommandField, static_cast<std::uint16_t>((field < 0 ? 0 : field) | 0x8000));
    const int id = MessageUs(request, kMessageId);
    // A request whose ID is absent or empty gets a response without the "responded to" element,
    // not one with an invented 0.
    if (id >= 0)
        PutMessageUs(*response.Get(), kRespondedTo, static_cast<std::uint16_t>(id));
    // Repeats the UIDs the request has. The test is for presence, so an element that is there but
    // empty is repeated as empty.
    for (const std::uint32_t tag : {kMessageAffectedSopClass, kAffectedInstance, kMessageRequestedSopClass, kRequestedInstance})
        if (request.FindElement(tag))
            PutMessageText(*response.Get(), tag, ko::dicom::vr::UI, MessageText(request, tag));
    // Starts as success without a data set; a caller with another outcome has to change these two
    // elements.
    PutMessageUs(*response.Get(), kMessageStatus, 0x0000);
    PutMessageUs(*response.Get(), kMessageDataSetType, kMessageNoDataSet);
    return response;
}

HRESULT CheckResponse(const Vu::Dicom::Dataset& message, std::uint16_t expected, std::uint16_t& status)
{
    const int field = MessageUs(message, kCommandField);
    // Compared as int, so the -1 of a missing field can never equal a 16-bit command.
    if (field != expected) {
        status = 0xC000;
        return SetServiceError(Ko::Dicom::Services::ServiceErrorProtocol);
    }
    // Without the top bit the expected message is itself a request, which carries no status; 0 is
    // reported for it.
    if (!(expected & 0x8000)) {
        status = 0;
        return S_OK;
    }
    // A response without a status says nothing about the request: taken as
    // a warning it would pass for success, so it is a protocol failure.
    const int read = MessageUs(message, kMessageStatus);
    if (read < 0) {
        status = 0xC000;
        return SetServiceError(Ko::Dicom::Services::ServiceErrorProtocol);
    }
    status = static_cast<std::uint16_t>(read);
    // Warning and Pending also return S_OK, so a caller reading several responses must look at
    // `status` to tell 0xFF00, with more to come, from the final one.
    if (ClassifyStatus(status) != StatusClass::Failure)
        return S_OK;
    Ko::Handle<Ko::IError> detail;
    // The peer's status becomes the detail of the service error, so the exact code remains
    // readable from the last error.
    Vu::SetErrorEx(status, Ko::ErrorCategoryDimse, nullptr, detail.ReleaseAndGetAddressOf());
    SetServiceError(Ko::Dicom::Services::ServiceErrorStatus, detail.Get());
    return 1;
}

}  // namespace Vu::Dicom::Services
