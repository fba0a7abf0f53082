/*
 * Runs a print job against a DICOM printer: it connects, checks the printer's status, then
 * creates, fills, prints and deletes one film session for each dataset the reader delivers. The
 * printer assigns the instance UIDs; they are written back into the caller's datasets and kept in
 * m_session and m_filmBox, so session, film box, image and annotation boxes have to be handled in
 * that order. Requests go out one at a time, and AwaitResponse collects each answer while replying
 * to event reports in between. Inside the class a result of 1 means that the printer answered with
 * a failure status; negative results are errors.
 */
#include "print_service.h"

#include <algorithm>
#include <array>

#include "image_attributes.h"
#include "kocore/error.h"
#include "kodicom/dataset.h"
#include "kodicom/element.h"
#include "kodicom/vr.h"
#include "service_exchange.h"
#include "service_models.h"
#include "verify_store_services.h"

namespace Vu::Dicom::Services {

namespace {

// The two meta classes are what Connect looks up among the accepted contexts. The messages
// themselves name the individual classes below.
constexpr const char* kGrayscaleMeta = "1.2.840.10008.5.1.1.9";
constexpr const char* kColorMeta = "1.2.840.10008.5.1.1.18";
constexpr const char* kFilmSession = "1.2.840.10008.5.1.1.1";
constexpr const char* kFilmBox = "1.2.840.10008.5.1.1.2";
constexpr const char* kPrinter = "1.2.840.10008.5.1.1.16";
// A well-known instance with a fixed UID, so it can be queried without having been created first.
constexpr const char* kPrinterInstance = "1.2.840.10008.5.1.1.17";

constexpr std::uint16_t kNoSuchAttribute = 0x0105;

// Tags hold the group in the upper 16 bits and the element in the lower: 0x00080016 is
// (0008,0016).
constexpr std::uint32_t kSopClass = 0x00080016;
constexpr std::uint32_t kSopInstance = 0x00080018;
constexpr std::uint32_t kReferencedClass = 0x00081150;
constexpr std::uint32_t kReferencedInstance = 0x00081155;
constexpr std::uint32_t kFilmBoxes = 0x20000500;
constexpr std::uint32_t kImageDisplayFormat = 0x20100010;
constexpr std::uint32_t kReferencedFilmSession = 0x20100500;
constexpr std::uint32_t kImageBoxes = 0x20100510;
constexpr std::uint32_t kAnnotationBoxes = 0x20100520;
constexpr std::uint32_t kGrayscaleImage = 0x20200110;
constexpr std::uint32_t kColorImage = 0x20200111;
constexpr std::uint32_t kPrintJobs = 0x21200070;
constexpr std::uint32_t kOlderPrintJobs = 0x21000500;

// The tag lists from here on decide what is sent or asked for. An attribute of the caller's
// dataset that no list or explicit copy names does not reach the printer.
constexpr std::array<std::uint32_t, 8> kSessionTags = {0x00080005, 0x20000010, 0x20000020, 0x20000030,
                                                       0x20000040, 0x20000050, 0x20000060, 0x21000160};
constexpr std::array<std::uint32_t, 13> kFilmBoxTags = {0x20100040, 0x20100050, 0x20100060, 0x20100130, 0x20100150,
                                                        0x20100030, 0x20100080, 0x20100100, 0x20100110, 0x20100120,
                                                        0x20100140, 0x20200050, 0x00282000};
// The image itself (grayscale, or colour when there is none) comes first.
constexpr std::array<std::uint32_t, 10> kImageBoxTags = {0x20200010, 0x20200020, 0x20100060, 0x20100080, 0x20100120,
                                                         0x20100130, 0x20100150, 0x20200030, 0x20200040, 0x20500500};
constexpr std::array<std::uint32_t, 2> kAnnotationBoxTags = {0x20300010, 0x20300020};
// This list and the next go to GetInstance, which has room for 16 tags.
constexpr std::array<std::uint32_t, 9> kPrinterTags = {0x00080070, 0x00081090, 0x00181000, 0x00181020, 0x00181200,
                                                       0x00181201, 0x21100010, 0x21100020, 0x21100030};
constexpr std::array<std::uint32_t, 7> kPrintJobTags = {0x20000020, 0x21000020, 0x21000030, 0x21000040,
                                                        0x21000050, 0x21000070, 0x21100030};

// The caller's elements go into the request as they are (shared).
void CopyPresent(Vu::Dicom::Dataset& target, const Vu::Dicom::Dataset& source, std::span<const std::uint32_t> tags)
{
    // A tag the source lacks is skipped, so the request omits it instead of carrying an empty
    // element.
    for (const std::uint32_t tag : tags)
        if (Vu::Dicom::Element* element = source.FindElement(tag))
            target.Put(Ko::Handle<Vu::Dicom::Element>(element));
}

// The first tag with text that is not empty wins, in the order given; an empty value counts as
// absent. Returns an empty string when none has text.
std::string TextOf(const Vu::Dicom::Dataset& dataset, std::initializer_list<std::uint32_t> tags)
{
    for (const std::uint32_t tag : tags)
        if (std::optional<std::string> text = attributes::FirstText(dataset, tag); text && !text->empty())
            return *text;
    return {};
}

std::string SopClassOf(const Vu::Dicom::Dataset& dataset)
{
    // The dataset's own UID comes first, then the affected and the requested class UID of the
    // command group. This lets one function read both a caller's dataset and a response that names
    // the object just in its command fields.
    return TextOf(dataset, {kSopClass, 0x00000002, 0x00000003});
}

std::string SopInstanceOf(const Vu::Dicom::Dataset& dataset)
{
    // Same order as for the class: own UID, then affected, then requested instance UID.
    return TextOf(dataset, {kSopInstance, 0x00001000, 0x00001001});
}

void WriteUids(Vu::Dicom::Dataset& dataset, std::string_view sopClass, std::string_view instance)
{
    attributes::WriteTexts(dataset, kSopClass, ko::dicom::vr::UI, {sopClass});
    attributes::WriteTexts(dataset, kSopInstance, ko::dicom::vr::UI, {instance});
}

// The items of a sequence element (empty slots included); none when absent.
std::span<const ko::dicom::item_slot> Items(const Vu::Dicom::Dataset& dataset, std::uint32_t tag)
{
    const Vu::Dicom::Element* element = dataset.FindElement(tag);
    // An element holding some other kind of value is treated like an absent one. The returned span
    // is a view into the element, so the dataset has to outlive it.
    if (!element || element->Value().type() != ko::dicom::value_type::items)
        return {};
    return element->Value().span<ko::dicom::item_slot>();
}

// In the caller's i-th item, the class and instance the printer named in its
// i-th item; extra items on either side stay as they are.
void NameBoxes(const Vu::Dicom::Dataset& response, const Vu::Dicom::Dataset& filmBox, std::uint32_t tag)
{
    const auto named = Items(response, tag);
    const auto ours = Items(filmBox, tag);
    // Boxes are matched by position alone. If the printer names three and the caller has two, the
    // third name is dropped; with one named and two ours, the second keeps its UIDs.
    for (std::size_t i = 0; i < std::min(named.size(), ours.size()); ++i) {
        if (!ours[i].Get())
            continue;
        const Vu::Dicom::Dataset* printer = named[i].Get();
        // An empty slot on the printer's side clears the UIDs of our item, so it does not keep
        // those of an earlier run.
        WriteUids(*ours[i].Get(), printer ? TextOf(*printer, {kReferencedClass}) : std::string(),
                  printer ? TextOf(*printer, {kReferencedInstance}) : std::string());
    }
}

// The steps work on the concrete dataset behind the interface, because they read and add elements
// directly. A null pointer is refused before the conversion.
HRESULT OurDataset(Ko::Dicom::IDataset* dataset, Ko::Handle<Vu::Dicom::Dataset>& out)
{
    if (!dataset)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Dicom::Dataset::From(dataset, out);
}

}  // namespace

// Marks the job as failed and passes the result through, so that a step can do both in its return
// statement.
HRESULT Print::Failed(HRESULT result) noexcept
{
    m_base.MarkFailed();
    return result;
}

HRESULT Print::Connect()
{
    Ko::Dicom::IAssociation* association = m_base.Association();
    if (!association)
        return Vu::SetError(E_NOINTERFACE);
    ApplyTimeouts(m_base);
    // The three callbacks propose the print contexts, run the profile step and judge the printer's
    // answer. Without an accepted grayscale context the connection counts as failed.
    HRESULT result = m_base.Connect(
        [](Ko::Dicom::IAssociationData& request) {
            return Vu::Guarded([&] {
                ProposePrintManagement(request);
                return S_OK;
            });
        },
        ProfileStep(m_base, "Print"),
        [](Ko::Dicom::IAssociationData& response) {
            std::string syntax;
            const HRESULT grayscale = FindAcceptedContext(response, kGrayscaleMeta, syntax);
            // Colour is asked too, but only grayscale decides, and its
            // failure is the one that stays recorded.
            Vu::ErrorRecord kept;
            if (const Vu::ErrorRecord* record = Vu::GetErrorRecord(); record && FAILED(grayscale))
                kept = *record;
            FindAcceptedContext(response, kColorMeta, syntax);
            if (FAILED(grayscale)) {
                if (Vu::ErrorRecord* record = Vu::GetErrorRecord())
                    *record = kept;
            }
            return grayscale;
        });
    if (FAILED(result))
        return Failed(result);
    // Running from here, so that a cancel during the printer status request
    // aborts the association. A job cancelled or aborted before it ran keeps
    // that state.
    if (!m_base.Start())
        return SetServiceError(Ko::Dicom::Services::ServiceErrorInvalidState);
    MessagePtr printer;
    std::uint16_t status = 0;
    // The printer has to answer a status request before any film is sent.
    result = GetInstance(kPrinter, kPrinterInstance, kPrinterTags, printer, &status);
    // Only the printer status attributes are required of a printer: one that
    // has no value for the others ("no such attribute") has still answered.
    if (result == 1 && status == kNoSuchAttribute)
        result = S_OK;
    // FAILED(1) is false, so a refusal is turned into a real error code before it leaves the
    // function.
    if (result != S_OK)
        return Failed(result == 1 ? E_FAIL : result);
    return S_OK;
}

// Waits for the response to the request just sent. Returns S_OK, 1 for a failure status or an
// error; the status is handed out in all three cases, except when answering an event report fails.
HRESULT Print::AwaitResponse(std::uint16_t expected, MessagePtr& response, std::uint16_t* statusOut)
{
    Ko::Dicom::IAssociation& association = *m_base.Association();
    for (;;) {
        MessagePtr message;
        std::uint16_t status = 0;
        // An event report does not match the expected command either, so its check result is
        // ignored and the message is recognised by its command field below.
        const HRESULT checked = ReceiveExpected(association, message, expected, status);
        // A message without a command field is not an event report; the
        // check has recorded what is wrong with it.
        if (message.Get() && message->FindElement(0x00000100) && GetCommandField(*message.Get()) == 0x0100) {
            // A status change of the printer: answered, its content unused.
            MessagePtr answer = BuildResponseFor(*message.Get());
            const HRESULT sent = association.Send(static_cast<Ko::Dicom::IDataset*>(answer.Get()));
            if (FAILED(sent))
                return sent;
            // Any number of event reports may arrive before the response; each is answered and the
            // wait starts again.
            continue;
        }
        // A refusal's response is kept too: it names the refused object.
        if (checked == S_OK || message.Get())
            response = std::move(message);
        if (statusOut)
            *statusOut = status;
        return checked;
    }
}

// On S_OK the response is filled in, and callers rely on that to read the instance UID. A refusal
// is reported as E_FAIL and marks the job as failed.
HRESULT Print::CreateInstance(std::string_view sopClass, const Vu::Dicom::Dataset& attributes, MessagePtr& response)
{
    const HRESULT result = Vu::Guarded([&]() -> HRESULT {
        MessagePtr request = BuildNCreateRequest(sopClass, &attributes);
        const HRESULT sent = SendMessage(*m_base.Association(), *request.Get());
        if (FAILED(sent))
            return sent;
        // A response carries its request's command code with the top bit set: 0x0140 for the
        // create request becomes 0x8140. The other steps follow the same pattern.
        const HRESULT checked = AwaitResponse(0x8140, response);
        // Also reached when nothing was received; WriteRefusal then finds no response and does
        // nothing.
        if (checked != S_OK)
            WriteRefusal(response);
        return checked == 1 ? E_FAIL : checked;
    });
    return FAILED(result) ? Failed(result) : result;
}

// A response with a failure status goes to the writer, so that the caller
// learns which object the printer refused and what it said of it.
void Print::WriteRefusal(const MessagePtr& response)
{
    // The writer is optional, and a response without a status element is not passed on. The
    // outcome of the write does not affect the job.
    const Ko::Handle<Ko::Dicom::Services::IDataWriter> writer = m_base.Writer();
    if (writer.Get() && response.Get() && response->FindElement(0x00000900))
        writer->Write(static_cast<Ko::Dicom::IDataset*>(response.Get()));
}

HRESULT Print::SetInstance(std::string_view sopClass, std::string_view instance, const Vu::Dicom::Dataset& attributes)
{
    const HRESULT result = Vu::Guarded([&]() -> HRESULT {
        MessagePtr request = BuildNSetRequest(sopClass, instance, &attributes);
        const HRESULT sent = SendMessage(*m_base.Association(), *request.Get());
        if (FAILED(sent))
            return sent;
        // Kept local: after a successful set there is nothing to read from the answer, and a
        // refusal goes to the writer.
        MessagePtr response;
        const HRESULT checked = AwaitResponse(0x8120, response);
        if (checked != S_OK)
            WriteRefusal(response);
        return checked == 1 ? E_FAIL : checked;
    });
    return FAILED(result) ? Failed(result) : result;
}

// 1 for a failure status, which the caller judges; a failure to send or
// receive fails the job.
HRESULT Print::GetInstance(std::string_view sopClass, std::string_view instance, std::span<const std::uint32_t> tags,
                           MessagePtr& response, std::uint16_t* status)
{
    const HRESULT result = Vu::Guarded([&]() -> HRESULT {
        MessagePtr request = BuildNGetRequest(sopClass, instance);
        // The attribute list of the request: it limits the answer to the tags asked for.
        Ko::Handle<Vu::Dicom::Element> list = Vu::Dicom::Element::Create(0x00001005, ko::dicom::vr::AT);
        if (!list.Get())
            return E_OUTOFMEMORY;
        // Fixed room for 16 tags; a longer list would write past the end, so enlarge this together
        // with the tag lists.
        std::array<std::uint32_t, 16> sorted{};
        std::copy(tags.begin(), tags.end(), sorted.begin());
        // Sorts just the part in use. Over the whole array the unused zeros would move to the
        // front and be sent in place of real tags.
        std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(tags.size()));
        list->Value().append_numbers(std::span<const std::uint32_t>(sorted.data(), tags.size()));
        request->Put(std::move(list));
        const HRESULT sent = SendMessage(*m_base.Association(), *request.Get());
        if (FAILED(sent))
            return sent;
        return AwaitResponse(0x8110, response, status);
    });
    // A result of 1 passes through here without marking the job, unlike in CreateInstance and
    // SetInstance.
    return FAILED(result) ? Failed(result) : result;
}

HRESULT Print::CreateFilmSession(Ko::Dicom::IDataset* session)
{
    Ko::Handle<Vu::Dicom::Dataset> ours;
    if (HRESULT found = OurDataset(session, ours); FAILED(found))
        return found;
    return Vu::Guarded([&]() -> HRESULT {
        Ko::Handle<Vu::Dicom::Dataset> attributes = Vu::Dicom::Dataset::Create();
        // The request gets its own dataset, so command fields and unlisted elements stay apart
        // from the caller's object.
        CopyPresent(*attributes.Get(), *ours.Get(), kSessionTags);
        MessagePtr response;
        const HRESULT result = CreateInstance(kFilmSession, *attributes.Get(), response);
        if (result == S_OK) {
            // The film boxes, the print action and the final delete all refer to the session by
            // this UID. It also goes into the caller's dataset.
            m_session = SopInstanceOf(*response.Get());
            WriteUids(*ours.Get(), kFilmSession, m_session);
        }
        return result;
    });
}

HRESULT Print::CreateFilmBox(Ko::Dicom::IDataset* filmBox)
{
    Ko::Handle<Vu::Dicom::Dataset> ours;
    if (HRESULT found = OurDataset(filmBox, ours); FAILED(found))
        return found;
    return Vu::Guarded([&]() -> HRESULT {
        Ko::Handle<Vu::Dicom::Dataset> attributes = Vu::Dicom::Dataset::Create();
        CopyPresent(*attributes.Get(), *ours.Get(), std::array<std::uint32_t, 1>{kImageDisplayFormat});
        Ko::Handle<Vu::Dicom::Dataset> reference = Vu::Dicom::Dataset::Create();
        attributes::WriteTexts(*reference.Get(), kReferencedClass, ko::dicom::vr::UI, {kFilmSession});
        // Ties the film box to the current session, so CreateFilmSession must have succeeded
        // before.
        attributes::WriteTexts(*reference.Get(), kReferencedInstance, ko::dicom::vr::UI, {m_session});
        Ko::Handle<Vu::Dicom::Element> sequence = Vu::Dicom::Element::Create(kReferencedFilmSession, ko::dicom::vr::SQ);
        if (!sequence.Get())
            return E_OUTOFMEMORY;
        sequence->Value().append_item(reference);
        attributes->Put(std::move(sequence));
        CopyPresent(*attributes.Get(), *ours.Get(), kFilmBoxTags);
        MessagePtr response;
        const HRESULT result = CreateInstance(kFilmBox, *attributes.Get(), response);
        if (result != S_OK)
            return result;
        m_filmBox = SopInstanceOf(*response.Get());
        WriteUids(*ours.Get(), kFilmBox, m_filmBox);
        // The response lists the boxes that now exist on the film. Their UIDs are copied into the
        // caller's items, where SetBox later reads them to address each box.
        NameBoxes(*response.Get(), *ours.Get(), kImageBoxes);
        NameBoxes(*response.Get(), *ours.Get(), kAnnotationBoxes);
        return S_OK;
    });
}

// Shared by image and annotation boxes; the flag adds the pixel data sequence, which the tag lists
// do not contain.
HRESULT Print::SetBox(Ko::Dicom::IDataset* box, std::span<const std::uint32_t> tags, bool image)
{
    Ko::Handle<Vu::Dicom::Dataset> ours;
    if (HRESULT found = OurDataset(box, ours); FAILED(found))
        return found;
    return Vu::Guarded([&]() -> HRESULT {
        Ko::Handle<Vu::Dicom::Dataset> attributes = Vu::Dicom::Dataset::Create();
        if (image) {
            // Grayscale wins when both are present. With neither, the colour tag finds nothing and
            // the request goes out without an image.
            const bool grayscale = ours->FindElement(kGrayscaleImage) != nullptr;
            CopyPresent(*attributes.Get(), *ours.Get(),
                        std::array<std::uint32_t, 1>{grayscale ? kGrayscaleImage : kColorImage});
        }
        CopyPresent(*attributes.Get(), *ours.Get(), tags);
        // Class and instance come from the box itself, which is why CreateFilmBox has to run
        // before its boxes are set.
        return SetInstance(SopClassOf(*ours.Get()), SopInstanceOf(*ours.Get()), *attributes.Get());
    });
}

HRESULT Print::SetImageBox(Ko::Dicom::IDataset* imageBox)
{
    return SetBox(imageBox, kImageBoxTags, true);
}

HRESULT Print::SetAnnotationBox(Ko::Dicom::IDataset* annotationBox)
{
    return SetBox(annotationBox, kAnnotationBoxTags, false);
}

// Prints the session, asks for the status of the first print job and deletes the session. The
// return value tells how the delete went; a failed print shows in the job state alone.
HRESULT Print::PrintFilmSession()
{
    if (!m_base.Association())
        return Vu::SetError(E_NOINTERFACE);
    return Vu::Guarded([&]() -> HRESULT {
        // The action names the whole session, so one request prints all of its film boxes.
        MessagePtr action = BuildNActionRequest(kFilmSession, m_session, nullptr);
        HRESULT result = SendMessage(*m_base.Association(), *action.Get());
        MessagePtr printed;
        if (SUCCEEDED(result))
            result = AwaitResponse(0x8130, printed);
        if (result != S_OK) {
            // The session is still deleted; the failed print shows in the
            // job's state.
            m_base.MarkFailed();
        } else {
            auto jobs = Items(*printed.Get(), kPrintJobs);
            // The older tag is consulted when the newer element is missing altogether, not when it
            // is present but empty.
            if (!printed->FindElement(kPrintJobs))
                jobs = Items(*printed.Get(), kOlderPrintJobs);
            if (!jobs.empty() && jobs[0].Get()) {
                MessagePtr status;
                // Only what the job's status request cost the connection counts.
                GetInstance(TextOf(*jobs[0].Get(), {kReferencedClass}), TextOf(*jobs[0].Get(), {kReferencedInstance}),
                            kPrintJobTags, status);
            }
        }
        // From here result is reused for the delete, and the outcome of the print is no longer in
        // it.
        MessagePtr request = BuildNDeleteRequest(kFilmSession, m_session);
        result = SendMessage(*m_base.Association(), *request.Get());
        MessagePtr deleted;
        if (SUCCEEDED(result))
            result = AwaitResponse(0x8150, deleted);
        if (result == 1)
            result = E_FAIL;
        return FAILED(result) ? Failed(result) : result;
    });
}

HRESULT Print::Run()
{
    const Ko::Handle<Ko::Dicom::Services::IDataReader> reader = m_base.Reader();
    if (!reader.Get())
        return Vu::SetError(E_INVALIDARG);
    // A job runs once; a second call is refused here without touching the state.
    if (m_base.GetState() != Ko::JobNotStarted)
        return SetServiceError(Ko::Dicom::Services::ServiceErrorInvalidState);
    HRESULT result = Connect();
    // A failed step leaves the job at 500 and the run goes on; a cancel or
    // an abort ends it.
    auto stopped = [this] { return m_base.GetState() != Ko::JobRunning && m_base.GetState() != Ko::JobFailed; };
    // A cancel is noticed here between sessions. Within a session it shows through the steps that
    // fail.
    while (result == S_OK && !stopped()) {
        Ko::Handle<Ko::Dicom::IDataset> session;
        const HRESULT read = reader->Read(session.ReleaseAndGetAddressOf());
        // End of input: result is still S_OK, so the job completes normally.
        if (read == 1)
            break;
        if (FAILED(read)) {
            result = read;
            break;
        }
        result = CreateFilmSession(session.Get());
        if (result != S_OK)
            break;
        Ko::Handle<Vu::Dicom::Dataset> ours;
        // Converts the pointer that CreateFilmSession has just accepted, to reach the film boxes
        // in it.
        Vu::Dicom::Dataset::From(session.Get(), ours);
        HRESULT last = S_OK;
        for (const ko::dicom::item_slot& film : Items(*ours.Get(), kFilmBoxes)) {
            if (!film.Get()) {
                last = Vu::SetError(E_INVALIDARG);
                continue;
            }
            // If the film box fails, last is not S_OK and both loops below stop at once, since the
            // boxes have no valid UIDs to address. The loop then moves on to the next film.
            last = CreateFilmBox(static_cast<Ko::Dicom::IDataset*>(film.Get()));
            // Read after CreateFilmBox, so that the items already carry the UIDs the printer
            // assigned.
            for (const ko::dicom::item_slot& box : Items(*film.Get(), kImageBoxes)) {
                if (last != S_OK)
                    break;
                last = box.Get() ? SetImageBox(static_cast<Ko::Dicom::IDataset*>(box.Get())) : Vu::SetError(E_INVALIDARG);
            }
            for (const ko::dicom::item_slot& box : Items(*film.Get(), kAnnotationBoxes)) {
                if (last != S_OK)
                    break;
                last = box.Get() ? SetAnnotationBox(static_cast<Ko::Dicom::IDataset*>(box.Get()))
                                 : Vu::SetError(E_INVALIDARG);
            }
        }
        // The session is printed if the last film handled ended with S_OK; otherwise its error
        // ends the run.
        if (last != S_OK) {
            result = last;
            break;
        }
        result = PrintFilmSession();
    }
    // Catches errors from steps that return without calling Failed, such as a dataset that was
    // refused or a failed read.
    if (FAILED(result))
        m_base.MarkFailed();
    // Reached on every path after Connect, including a failed connection; the two early returns
    // above leave the job uncompleted.
    m_base.Complete(result);
    return result;
}

}  // namespace Vu::Dicom::Services
