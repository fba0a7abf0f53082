#include "service_messages.h"

#include <string>

#include "Ko/DicomServices.h"
#include "Ko/Error.h"
#include "kocore/error.h"
#include "kodicom/vr.h"
#include "service_base.h"

namespace Vu::Dicom::Services {

namespace {

constexpr std::uint32_t kAffectedSopClass = 0x00000002;
constexpr std::uint32_t kRequestedSopClass = 0x00000003;
constexpr std::uint32_t kCommandField = 0x00000100;
constexpr std::uint32_t kMessageId = 0x00000110;
constexpr std::uint32_t kRespondedTo = 0x00000120;
constexpr std::uint32_t kMoveDestination = 0x00000600;
constexpr std::uint32_t kPriority = 0x00000700;
constexpr std::uint32_t kDataSetType = 0x00000800;
constexpr std::uint32_t kStatus = 0x00000900;
constexpr std::uint32_t kAffectedInstance = 0x00001000;
constexpr std::uint32_t kRequestedInstance = 0x00001001;
constexpr std::uint32_t kActionType = 0x00001008;
constexpr std::uint16_t kNoDataSet = 0x0101;

void PutText(Vu::Dicom::Dataset& message, std::uint32_t tag, std::uint16_t vr, std::string_view text)
{
    ko::dicom::element_value value(ko::dicom::value_type::text);
    value.append_text(std::string(text));
    message.Put(Vu::Dicom::Element::CreateWithValue(tag, vr, std::move(value)));
}

void PutUs(Vu::Dicom::Dataset& message, std::uint32_t tag, std::uint16_t number)
{
    Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(tag, ko::dicom::vr::US);
    element->Value().append_numbers(std::span<const std::uint16_t>(&number, 1));
    message.Put(std::move(element));
}

std::string_view FirstText(const Vu::Dicom::Dataset& dataset, std::uint32_t tag)
{
    const Vu::Dicom::Element* element = dataset.FindElement(tag);
    if (!element || element->Value().type() != ko::dicom::value_type::text || element->Value().span<std::string>().empty())
        return {};
    std::string_view text = element->Value().span<std::string>()[0];
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

int FirstUs(const Vu::Dicom::Dataset& dataset, std::uint32_t tag)
{
    const Vu::Dicom::Element* element = dataset.FindElement(tag);
    if (!element || element->Value().empty())
        return -1;
    try {
        const auto values = element->Value().span<std::uint16_t>();
        return values.empty() ? -1 : values[0];
    } catch (...) {
        return -1;
    }
}

MessagePtr NewMessage(std::uint16_t commandField)
{
    MessagePtr message = Vu::Dicom::Dataset::Create();
    if (!message.Get())
        throw std::bad_alloc();
    PutUs(*message.Get(), kCommandField, commandField);
    message->Put(Vu::Dicom::Element::Create(kMessageId, ko::dicom::vr::US));
    return message;
}

void AttachData(Vu::Dicom::Dataset& message, const Vu::Dicom::Dataset* data)
{
    const std::size_t copied = data ? CopyDataElements(message, *data) : 0;
    PutUs(message, kDataSetType, copied ? 0x0000 : kNoDataSet);
}

}  // namespace

StatusClass ClassifyStatus(std::uint16_t status) noexcept
{
    if (status == 0x0000)
        return StatusClass::Success;
    if (status == 0xFF00 || status == 0xFF01)
        return StatusClass::Pending;
    if (status == 0x0001 || (status & 0xB000) == 0xB000)
        return StatusClass::Warning;
    return StatusClass::Failure;
}

std::size_t CopyDataElements(Vu::Dicom::Dataset& target, const Vu::Dicom::Dataset& source)
{
    std::size_t count = 0;
    for (const auto& element : source.Elements()) {
        if (element->Tag() > 0xFFFF) {
            target.Put(element);
            ++count;
        }
    }
    return count;
}

std::uint16_t GetCommandField(const Vu::Dicom::Dataset& message) noexcept
{
    const int field = FirstUs(message, kCommandField);
    if (field < 0) {
        Vu::SetError(E_FAIL);
        return 0xFFFF;
    }
    return static_cast<std::uint16_t>(field);
}

MessagePtr BuildEchoRequest()
{
    MessagePtr message = NewMessage(0x0030);
    PutText(*message.Get(), kAffectedSopClass, ko::dicom::vr::UI, "1.2.840.10008.1.1");
    PutUs(*message.Get(), kDataSetType, kNoDataSet);
    return message;
}

MessagePtr BuildStoreRequest(const Vu::Dicom::Dataset& dataset)
{
    MessagePtr message = NewMessage(0x0001);
    const std::string_view sopClass = FirstText(dataset, 0x00080016);
    if (!sopClass.empty())
        PutText(*message.Get(), kAffectedSopClass, ko::dicom::vr::UI, sopClass);
    const std::string_view instance = FirstText(dataset, 0x00080018);
    if (!instance.empty())
        PutText(*message.Get(), kAffectedInstance, ko::dicom::vr::UI, instance);
    PutUs(*message.Get(), kPriority, 0);
    AttachData(*message.Get(), &dataset);
    return message;
}

MessagePtr BuildFindRequestMessage(std::string_view sopClass, const Vu::Dicom::Dataset* identifier)
{
    MessagePtr message = NewMessage(0x0020);
    PutText(*message.Get(), kAffectedSopClass, ko::dicom::vr::UI, sopClass);
    PutUs(*message.Get(), kPriority, 0);
    AttachData(*message.Get(), identifier);
    return message;
}

MessagePtr BuildGetRequestMessage(std::string_view sopClass, const Vu::Dicom::Dataset* identifier)
{
    MessagePtr message = NewMessage(0x0010);
    PutText(*message.Get(), kAffectedSopClass, ko::dicom::vr::UI, sopClass);
    PutUs(*message.Get(), kPriority, 0);
    AttachData(*message.Get(), identifier);
    return message;
}

MessagePtr BuildMoveRequestMessage(std::string_view sopClass, std::string_view destination,
                                   const Vu::Dicom::Dataset* identifier)
{
    MessagePtr message = NewMessage(0x0021);
    PutText(*message.Get(), kAffectedSopClass, ko::dicom::vr::UI, sopClass);
    PutUs(*message.Get(), kPriority, 0);
    PutText(*message.Get(), kMoveDestination, ko::dicom::vr::AE, destination);
    AttachData(*message.Get(), identifier);
    return message;
}

MessagePtr BuildNCreateRequest(std::string_view sopClass, const Vu::Dicom::Dataset* dataset)
{
    MessagePtr message = NewMessage(0x0140);
    PutText(*message.Get(), kAffectedSopClass, ko::dicom::vr::UI, sopClass);
    AttachData(*message.Get(), dataset);
    return message;
}

MessagePtr BuildNGetRequest(std::string_view sopClass, std::string_view instance)
{
    MessagePtr message = NewMessage(0x0110);
    PutText(*message.Get(), kRequestedSopClass, ko::dicom::vr::UI, sopClass);
    PutText(*message.Get(), kRequestedInstance, ko::dicom::vr::UI, instance);
    PutUs(*message.Get(), kDataSetType, kNoDataSet);
    return message;
}

MessagePtr BuildNSetRequest(std::string_view sopClass, std::string_view instance, const Vu::Dicom::Dataset* dataset)
{
    MessagePtr message = NewMessage(0x0120);
    PutText(*message.Get(), kRequestedSopClass, ko::dicom::vr::UI, sopClass);
    PutText(*message.Get(), kRequestedInstance, ko::dicom::vr::UI, instance);
    AttachData(*message.Get(), dataset);
    return message;
}

MessagePtr BuildNDeleteRequest(std::string_view sopClass, std::string_view instance)
{
    MessagePtr message = NewMessage(0x0150);
    PutText(*message.Get(), kRequestedSopClass, ko::dicom::vr::UI, sopClass);
    PutText(*message.Get(), kRequestedInstance, ko::dicom::vr::UI, instance);
    PutUs(*message.Get(), kDataSetType, kNoDataSet);
    return message;
}

MessagePtr BuildNActionRequest(std::string_view sopClass, std::string_view instance,
                               const Vu::Dicom::Dataset* dataset)
{
    MessagePtr message = NewMessage(0x0130);
    PutUs(*message.Get(), kActionType, 1);
    PutText(*message.Get(), kRequestedSopClass, ko::dicom::vr::UI, sopClass);
    PutText(*message.Get(), kRequestedInstance, ko::dicom::vr::UI, instance);
    AttachData(*message.Get(), dataset);
    return message;
}

MessagePtr BuildResponseFor(const Vu::Dicom::Dataset& request)
{
    MessagePtr response = Vu::Dicom::Dataset::Create();
    if (!response.Get())
        throw std::bad_alloc();
    const int field = FirstUs(request, kCommandField);
    PutUs(*response.Get(), kCommandField, static_cast<std::uint16_t>((field < 0 ? 0 : field) | 0x8000));
    const int id = FirstUs(request, kMessageId);
    if (id >= 0)
        PutUs(*response.Get(), kRespondedTo, static_cast<std::uint16_t>(id));
    for (const std::uint32_t tag : {kAffectedSopClass, kAffectedInstance, kRequestedSopClass, kRequestedInstance})
        if (request.FindElement(tag))
            PutText(*response.Get(), tag, ko::dicom::vr::UI, FirstText(request, tag));
    PutUs(*response.Get(), kStatus, 0x0000);
    PutUs(*response.Get(), kDataSetType, kNoDataSet);
    return response;
}

HRESULT CheckResponse(const Vu::Dicom::Dataset& message, std::uint16_t expected, std::uint16_t& status)
{
    const int field = FirstUs(message, kCommandField);
    if (field != expected) {
        status = 0xC000;
        return SetServiceError(Ko::Dicom::Services::ServiceErrorProtocol);
    }
    if (!(expected & 0x8000)) {
        status = 0;
        return S_OK;
    }
    // A response without a status says nothing about the request: taken as
    // a warning it would pass for success, so it is a protocol failure.
    const int read = FirstUs(message, kStatus);
    if (read < 0) {
        status = 0xC000;
        return SetServiceError(Ko::Dicom::Services::ServiceErrorProtocol);
    }
    status = static_cast<std::uint16_t>(read);
    if (ClassifyStatus(status) != StatusClass::Failure)
        return S_OK;
    Ko::Handle<Ko::IError> detail;
    Vu::SetErrorEx(status, Ko::ErrorCategoryDimse, nullptr, detail.ReleaseAndGetAddressOf());
    SetServiceError(Ko::Dicom::Services::ServiceErrorStatus, detail.Get());
    return 1;
}

}  // namespace Vu::Dicom::Services
