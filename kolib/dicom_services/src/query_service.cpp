/*
 * Runs C-FIND exchanges on one association, from negotiation to the last response. Connect narrows
 * m_models to what the peer accepted, and SendQuery picks the model of its request from that set,
 * so it comes after Connect. Receive sorts a response into an Outcome; ReceiveMatch turns that
 * into an event and a return code: 1 for a match, S_OK for the final response, a failure
 * otherwise. Run repeats this for the reader's identifiers and relies on those codes to know when
 * the next one may go. m_matches starts again at zero with a new request.
 */
#include "query_service.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "file_naming.h"
#include "kocore/error.h"
#include "kodicom/dataset.h"
#include "kodicom/vr.h"
#include "service_exchange.h"
#include "service_models.h"
#include "verify_store_services.h"

namespace Vu::Dicom::Services {

namespace {

constexpr std::uint32_t kAffectedSopClass = 0x00000002;
constexpr std::uint32_t kDataSetType = 0x00000800;
constexpr std::uint32_t kMatchCount = 0x00000850;
constexpr std::uint32_t kLevel = 0x00080052;
constexpr HRESULT kPresentationRejected = 15;

// std::toupper is undefined for a negative char, so the bytes go through unsigned char first.
std::string Upper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper;
}

// The level a root model needs in place of the one asked for.
std::string FittedLevel(std::uint64_t model, const std::string& asked)
{
    const bool known = asked == "PATIENT" || asked == "STUDY" || asked == "SERIES" || asked == "IMAGE" || asked == "FRAME";
    if (model == ModelBit(0)) {
        // A missing or unknown level falls back to the top of the model; FRAME, which lies below
        // what it offers, becomes IMAGE.
        if (!known)
            return "PATIENT";
        return asked == "FRAME" ? "IMAGE" : asked;
    }
    if (model == ModelBit(3)) {
        // This model has no patient level, so PATIENT becomes STUDY, as does a missing or unknown
        // level.
        if (!known || asked == "PATIENT")
            return "STUDY";
        return asked == "FRAME" ? "IMAGE" : asked;
    }
    if (model == ModelBit(6))
        return asked == "PATIENT" || asked == "STUDY" ? asked : "PATIENT";
    // An empty result tells BuildFindRequest to leave the level as the identifier gave it.
    return {};
}

}  // namespace

MessagePtr BuildFindRequest(const Vu::Dicom::Dataset& identifier, std::uint64_t models)
{
    std::uint64_t model = ModelFromUid(MessageText(identifier, kAffectedSopClass));
    if (!(model & models)) {
        model = 0;
        for (const int bit : kFindOrder)
            if (models & ModelBit(bit)) {
                model = ModelBit(bit);
                break;
            }
    }
    MessagePtr request = BuildFindRequestMessage(ModelToUid(model), &identifier);
    if (!model)
        request->Take(kAffectedSopClass);
    const std::string asked = Upper(MessageText(*request.Get(), kLevel));
    const std::string level = FittedLevel(model, asked);
    // The comparison is with the raw text, not the upper-case copy, so a level that differs only
    // in case is rewritten as well: with model bit 3, "study" becomes STUDY, and so does
    // "patient".
    if (!level.empty() && level != MessageText(*request.Get(), kLevel))
        PutMessageText(*request.Get(), kLevel, ko::dicom::vr::CS, level);
    // In DICOM any value but 0x0101 here announces that a data set follows the command.
    PutMessageUs(*request.Get(), kDataSetType, 0x0000);
    return request;
}

HRESULT Query::SetModels(std::uint64_t models)
{
    // Connect reads the set and later overwrites it with the accepted models, so it can change
    // only before the job starts.
    if (m_base.GetState() != Ko::JobNotStarted)
        return Vu::SetError(kInvalidState);
    m_models = models;
    return S_OK;
}

HRESULT Query::Connect()
{
    ApplyTimeouts(m_base);
    std::uint64_t set = m_models.load();
    const HRESULT connected = m_base.Connect(
        [&set](Ko::Dicom::IAssociationData& request) {
            return Vu::Guarded([&] {
                // Models the caller has already put into the request join the allowed set; with
                // neither, the query falls back to bit 3.
                set |= ProposedModels(request);
                if (set == 0) {
                    set = ModelBit(3);
                    ProposeModel(request, set, set);
                }
                for (const int bit : kFindOrder)
                    ProposeModel(request, set, ModelBit(bit));
                return S_OK;
            });
        },
        ProfileStep(m_base, "Query"),
        [&set](Ko::Dicom::IAssociationData& response) -> HRESULT {
            // The set is captured by reference: what the peer did not accept drops out here, and
            // an association left without any model counts as a failed connect.
            for (const int bit : kFindOrder)
                KeepAcceptedModel(response, set, ModelBit(bit));
            if (set == 0)
                return DicomError(kPresentationRejected);
            return S_OK;
        });
    m_models = set;
    return connected;
}

HRESULT Query::SendQuery(Ko::Dicom::IDataset* identifier)
{
    Ko::Dicom::IAssociation* association = nullptr;
    Ko::Handle<Vu::Dicom::Dataset> ours;
    if (const HRESULT checked = RequestInput(m_base, identifier, association, ours); FAILED(checked))
        return checked;
    return Vu::Guarded([&]() -> HRESULT {
        m_matches = 0;
        MessagePtr request = BuildFindRequest(*ours.Get(), m_models.load());
        return SendMessage(*association, *request.Get());
    });
}

HRESULT Query::Receive(MessagePtr& response, Outcome& outcome)
{
    outcome = Outcome::Broken;
    Ko::Dicom::IAssociation* association = m_base.Association();
    if (!association)
        return Vu::SetError(E_NOINTERFACE);
    return Vu::Guarded([&]() -> HRESULT {
        // Starts as a failure status, so a response that fills in none cannot pass for a success.
        std::uint16_t status = 0xC000;
        const HRESULT checked = ReceiveStatusedResponse(*association, response, 0x8020, status);
        if (FAILED(checked))
            return checked;
        // 1 means a well-formed response with a failure status. It still gets the match count
        // below, unlike a broken exchange, which has returned above.
        if (checked == 1) {
            outcome = Outcome::FailureStatus;
        } else if (ClassifyStatus(status) == StatusClass::Pending) {
            ++m_matches;
            outcome = Outcome::Match;
            return 1;
        } else {
            outcome = Outcome::Final;
        }
        // The field is 16 bits wide, so the count stops at its maximum: 70000 matches are written
        // as 65535, where a plain cast would give 4464.
        PutMessageUs(*response.Get(), kMatchCount, static_cast<std::uint16_t>(std::min<std::int32_t>(m_matches, 0xFFFF)));
        return outcome == Outcome::Final ? S_OK : E_FAIL;
    });
}

HRESULT Query::ReceiveMatch(Ko::Dicom::IDataset** response)
{
    if (!response)
        return Vu::SetError(E_INVALIDARG);
    MessagePtr message;
    Outcome outcome = Outcome::Broken;
    const HRESULT result = Receive(message, outcome);
    Ko::Dicom::IDataset* face = message.Get() ? static_cast<Ko::Dicom::IDataset*>(message.Get()) : nullptr;
    if (outcome == Outcome::Match || outcome == Outcome::Final) {
        m_sinks.Fire([&](Ko::Dicom::Services::IQueryEvents* sink) { sink->OnMatch(this, face); });
    } else {
        // Sinks may make calls that replace the current error; kept holds the one the caller has
        // to find after the return.
        const KeptError kept;
        const Ko::Handle<Ko::IError> error = CurrentError();
        m_sinks.Fire([&](Ko::Dicom::Services::IQueryEvents* sink) { sink->OnQueryError(this, face, error.Get()); });
    }
    *response = message.Get() ? Vu::Dicom::HandOut<Ko::Dicom::IDataset>(message) : nullptr;
    return result;
}

HRESULT Query::Run()
{
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    HRESULT result = S_OK;
    if (!StartOverReader(reader, result))
        return result;
    bool broken = false;
    while (m_base.Running() && !broken) {
        Ko::Handle<Ko::Dicom::IDataset> identifier;
        const HRESULT read = reader->Read(identifier.ReleaseAndGetAddressOf());
        if (read == 1) {
            result = S_OK;
            break;
        }
        if (FAILED(read)) {
            result = read;
            break;
        }
        // A request that cannot be sent is dropped and the next one may go,
        // unless the association itself is gone: then none can.
        if (const HRESULT sent = SendQuery(identifier.Get()); FAILED(sent)) {
            if (m_base.Association()->IsEstablished() == 1)
                continue;
            result = sent;
            break;
        }
        while (m_base.Running()) {
            Ko::Handle<Ko::Dicom::IDataset> response;
            const HRESULT got = ReceiveMatch(response.ReleaseAndGetAddressOf());
            if (got == 1) {
                const Ko::Handle<Ko::Dicom::Services::IDataWriter> writer = m_base.Writer();
                if (writer.Get() && m_base.Running()) {
                    // The writer gets a fresh dataset with the data elements alone, without the
                    // command elements of the message.
                    Ko::Handle<Vu::Dicom::Dataset> match = Vu::Dicom::Dataset::Create();
                    Ko::Handle<Vu::Dicom::Dataset> message;
                    if (!match.Get() || FAILED(Vu::Dicom::Dataset::From(response.Get(), message))) {
                        result = Vu::SetError(E_OUTOFMEMORY);
                        broken = true;
                        break;
                    }
                    // A pending response without an identifier has no match to keep.
                    if (CopyDataElements(*match.Get(), *message.Get()) == 0)
                        continue;
                    const HRESULT written = writer->Write(static_cast<Ko::Dicom::IDataset*>(match.Get()));
                    if (FAILED(written)) {
                        result = written;
                        broken = true;
                        break;
                    }
                }
                continue;
            }
            if (got == S_OK)
                break;
            // A failure status ends only this identifier; a broken or
            // garbled exchange leaves the association out of step.
            Ko::Handle<Vu::Dicom::Dataset> message;
            // ReceiveMatch returns a failure in both cases, so the message itself decides: a
            // C-FIND response (0x8020) that carries a status ended in order, result stays
            // untouched and the next identifier goes.
            if (response.Get() && SUCCEEDED(Vu::Dicom::Dataset::From(response.Get(), message)) &&
                GetCommandField(*message.Get()) == 0x8020 && MessageUs(*message.Get(), 0x00000900) >= 0)
                break;
            result = got;
            broken = true;
            break;
        }
    }
    if (FAILED(result))
        m_base.MarkFailed();
    return m_base.Complete(result);
}

}  // namespace Vu::Dicom::Services
