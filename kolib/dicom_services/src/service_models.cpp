#include "service_models.h"

#include <vector>

#include "Ko/DicomDictionary.h"
#include "Ko/Error.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dictionary.h"
#include "service_base.h"

namespace Vu::Dicom::Services {

namespace {

constexpr const char* kModelUids[35] = {
    "1.2.840.10008.5.1.4.1.2.1.1", "1.2.840.10008.5.1.4.1.2.1.3", "1.2.840.10008.5.1.4.1.2.1.2",
    "1.2.840.10008.5.1.4.1.2.2.1", "1.2.840.10008.5.1.4.1.2.2.3", "1.2.840.10008.5.1.4.1.2.2.2",
    "1.2.840.10008.5.1.4.1.2.3.1", "1.2.840.10008.5.1.4.1.2.3.3", "1.2.840.10008.5.1.4.1.2.3.2",
    "1.2.840.10008.5.1.4.1.2.4.2", "1.2.840.10008.5.1.4.1.2.4.3", "1.2.840.10008.5.1.4.1.2.5.3",
    "1.2.840.10008.5.1.4.31",      "1.2.840.10008.5.1.4.32.1",    "1.2.840.10008.5.1.4.20.1",
    "1.2.840.10008.5.1.4.20.3",    "1.2.840.10008.5.1.4.20.2",    "1.2.840.10008.5.1.4.1.1.200.4",
    "1.2.840.10008.5.1.4.1.1.200.6", "1.2.840.10008.5.1.4.1.1.200.5", "1.2.840.10008.5.1.4.38.2",
    "1.2.840.10008.5.1.4.38.4",    "1.2.840.10008.5.1.4.38.3",    "1.2.840.10008.5.1.4.39.2",
    "1.2.840.10008.5.1.4.39.4",    "1.2.840.10008.5.1.4.39.3",    "1.2.840.10008.5.1.4.43.2",
    "1.2.840.10008.5.1.4.43.4",    "1.2.840.10008.5.1.4.43.3",    "1.2.840.10008.5.1.4.44.2",
    "1.2.840.10008.5.1.4.44.4",    "1.2.840.10008.5.1.4.44.3",    "1.2.840.10008.5.1.4.45.2",
    "1.2.840.10008.5.1.4.45.4",    "1.2.840.10008.5.1.4.45.3",
};

constexpr const char* kImplicit = "1.2.840.10008.1.2";
constexpr const char* kExplicit = "1.2.840.10008.1.2.1";
constexpr const char* kImageSyntaxes[] = {"1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.50", kExplicit};
constexpr const char* kExplicitOnly[] = {kExplicit};
constexpr std::uint32_t kOtherDomains = Ko::Dicom::UidFlagDicos | Ko::Dicom::UidFlagDiconde;

// The single storage class of the non-composite GET models, by bit.
const char* SingleGetClass(int bit) noexcept
{
    switch (bit) {
    case 15: return "1.2.840.10008.5.1.4.1.1.200.1";
    case 18: return "1.2.840.10008.5.1.4.1.1.200.3";
    case 21: return "1.2.840.10008.5.1.4.38.1";
    case 24: return "1.2.840.10008.5.1.4.39.1";
    case 27: return "1.2.840.10008.5.1.4.43.1";
    case 30: return "1.2.840.10008.5.1.4.44.1";
    case 33: return "1.2.840.10008.5.1.4.45.1";
    default: return nullptr;
    }
}

bool IsCompositeGet(int bit) noexcept
{
    return bit == 1 || bit == 4 || bit == 7 || bit == 10 || bit == 11;
}

int SingleBit(std::uint64_t model) noexcept
{
    if (model == 0 || (model & (model - 1)) != 0)
        return -1;
    int bit = 0;
    while (!(model & 1)) {
        model >>= 1;
        ++bit;
    }
    return bit < 35 ? bit : -1;
}

struct StorageLists {
    std::vector<const char*> images;
    std::vector<const char*> documents;
    std::vector<const char*> both;  // one pass over the dictionary
};

const StorageLists& Storage()
{
    static const StorageLists lists = [] {
        StorageLists made;
        for (const ko::dicom::uid_entry& entry : ko::dicom::uid_table()) {
            if (!(entry.kind & Ko::Dicom::UidKindStorage) || (entry.flags & kOtherDomains))
                continue;
            if (entry.kind & Ko::Dicom::UidKindImage) {
                made.images.push_back(entry.uid);
                made.both.push_back(entry.uid);
            } else if (entry.kind & Ko::Dicom::UidKindDocument) {
                made.documents.push_back(entry.uid);
                made.both.push_back(entry.uid);
            }
        }
        return made;
    }();
    return lists;
}

bool IsImageClass(const char* uid)
{
    const ko::dicom::uid_entry* entry = ko::dicom::lookup_uid(uid);
    return entry && (entry->kind & Ko::Dicom::UidKindImage);
}

Ko::Handle<Ko::Dicom::IPresentationContext> FindContext(Ko::Dicom::IAssociationData& data, std::string_view uid)
{
    Vu::StringHolder text(Vu::NewString(uid));
    Ko::Dicom::IPresentationContext* found = nullptr;
    if (data.FindPresentationContext(text.Get(), &found) != S_OK || !found)
        return {};
    Ko::Handle<Ko::Dicom::IPresentationContext> held(found);
    found->Release();
    return held;
}

// The requested context of the abstract syntax, added when missing; true
// when it had no transfer syntax yet.
Ko::Handle<Ko::Dicom::IPresentationContext> FindOrAdd(Ko::Dicom::IAssociationData& request, std::string_view uid)
{
    Ko::Handle<Ko::Dicom::IPresentationContext> context = FindContext(request, uid);
    if (context.Get())
        return context;
    Vu::StringHolder text(Vu::NewString(uid));
    Ko::Dicom::IPresentationContext* added = nullptr;
    const HRESULT result = request.AddPresentationContext(text.Get(), &added);
    if (FAILED(result) || !added)
        ko::throw_system_error(FAILED(result) ? result : E_FAIL);
    Ko::Handle<Ko::Dicom::IPresentationContext> held(added);
    added->Release();
    return held;
}

void AddSyntaxes(Ko::Dicom::IPresentationContext& context, std::span<const char* const> syntaxes)
{
    for (const char* uid : syntaxes) {
        Vu::StringHolder text(Vu::NewString(uid));
        const HRESULT added = context.AddTransferSyntax(text.Get());
        if (FAILED(added))
            ko::throw_system_error(added);
    }
}

void ProposeStorage(Ko::Dicom::IAssociationData& request, const char* uid, std::span<const char* const> syntaxes,
                    bool asRetriever)
{
    Ko::Handle<Ko::Dicom::IPresentationContext> context = FindOrAdd(request, uid);
    if (context->GetTransferSyntaxCount() != 0)
        return;
    AddSyntaxes(*context.Get(), syntaxes);
    if (asRetriever)
        context->SetRoles(0, 1);
}

HRESULT NotUsable(HRESULT dicomError)
{
    Ko::Handle<Ko::IError> detail;
    Vu::SetErrorEx(dicomError, Ko::ErrorCategoryDicom, nullptr, detail.ReleaseAndGetAddressOf());
    SetServiceError(Ko::Dicom::Services::ServiceErrorAssociation, detail.Get());
    return E_FAIL;
}

}  // namespace

std::uint64_t ModelFromUid(std::string_view uid) noexcept
{
    for (int bit = 0; bit < 35; ++bit)
        if (uid == kModelUids[bit])
            return ModelBit(bit);
    return 0;
}

std::string_view ModelToUid(std::uint64_t model) noexcept
{
    const int bit = SingleBit(model);
    return bit < 0 ? std::string_view() : std::string_view(kModelUids[bit]);
}

std::uint64_t ProposedModels(Ko::Dicom::IAssociationData& request)
{
    std::uint64_t set = 0;
    const UINT count = request.GetPresentationContextCount();
    for (UINT i = 0; i < count; ++i) {
        Ko::Dicom::IPresentationContext* context = nullptr;
        if (FAILED(request.GetPresentationContext(i, &context)) || !context)
            continue;
        Vu::StringHolder abstract;
        if (SUCCEEDED(context->GetAbstractSyntax(abstract.ReleaseAndGetAddressOf())))
            set |= ModelFromUid(abstract.View());
        context->Release();
    }
    return set;
}

bool ProposeModel(Ko::Dicom::IAssociationData& request, std::uint64_t set, std::uint64_t model)
{
    if ((set & model) == 0)
        return true;
    Ko::Handle<Ko::Dicom::IPresentationContext> context = FindOrAdd(request, ModelToUid(model));
    if (context->GetTransferSyntaxCount() == 0) {
        static constexpr const char* syntaxes[] = {kImplicit, kExplicit};
        AddSyntaxes(*context.Get(), syntaxes);
    }
    return false;
}

HRESULT KeepAcceptedModel(Ko::Dicom::IAssociationData& response, std::uint64_t& set, std::uint64_t model)
{
    if ((set & model) == 0)
        return 1;
    Ko::Handle<Ko::Dicom::IPresentationContext> context = FindContext(response, ModelToUid(model));
    if (!context.Get() || context->GetResult() != 0) {
        set &= ~model;
        return E_FAIL;
    }
    return S_OK;
}

bool PickModel(std::uint64_t set, std::uint64_t model, std::string& uid)
{
    if ((set & model) == 0)
        return false;
    uid = std::string(ModelToUid(model));
    return true;
}

std::span<const char* const> ImageStorageClasses()
{
    return Storage().images;
}

std::span<const char* const> DocumentStorageClasses()
{
    return Storage().documents;
}

void ProposeStorageForGet(Ko::Dicom::IAssociationData& request, std::uint64_t model)
{
    const int bit = SingleBit(model);
    if (bit < 0)
        return;
    if (IsCompositeGet(bit)) {
        for (const char* uid : Storage().both)
            ProposeStorage(request, uid, IsImageClass(uid) ? std::span<const char* const>(kImageSyntaxes)
                                                           : std::span<const char* const>(kExplicitOnly),
                           true);
        return;
    }
    if (const char* uid = SingleGetClass(bit))
        ProposeStorage(request, uid, kExplicitOnly, true);
}

void ProposeStoreStorageSet(Ko::Dicom::IAssociationData& request)
{
    if (request.GetPresentationContextCount() != 0)
        return;
    for (const char* uid : Storage().both)
        ProposeStorage(request, uid,
                       IsImageClass(uid) ? std::span<const char* const>(kImageSyntaxes)
                                         : std::span<const char* const>(kExplicitOnly),
                       false);
}

void ProposeVerification(Ko::Dicom::IAssociationData& request)
{
    if (FindContext(request, "1.2.840.10008.1.1").Get())
        return;
    static constexpr const char* syntaxes[] = {kExplicit, kImplicit};
    Ko::Handle<Ko::Dicom::IPresentationContext> context = FindOrAdd(request, "1.2.840.10008.1.1");
    AddSyntaxes(*context.Get(), syntaxes);
}

void ProposeCommitment(Ko::Dicom::IAssociationData& request)
{
    static constexpr const char* syntaxes[] = {kImplicit, kExplicit};
    if (!FindContext(request, "1.2.840.10008.1.20.1").Get())
        AddSyntaxes(*FindOrAdd(request, "1.2.840.10008.1.20.1").Get(), syntaxes);
}

void ProposePrintManagement(Ko::Dicom::IAssociationData& request)
{
    if (FindContext(request, "1.2.840.10008.5.1.1.9").Get() || FindContext(request, "1.2.840.10008.5.1.1.18").Get())
        return;
    static constexpr const char* syntaxes[] = {kImplicit, kExplicit};
    for (const char* uid : {"1.2.840.10008.5.1.1.9", "1.2.840.10008.5.1.1.18", "1.2.840.10008.5.1.1.15",
                            "1.2.840.10008.5.1.1.14", "1.2.840.10008.5.1.1.16.376"})
        AddSyntaxes(*FindOrAdd(request, uid).Get(), syntaxes);
}

HRESULT FindAcceptedContext(Ko::Dicom::IAssociationData& response, std::string_view abstractSyntax,
                            std::string& transferSyntax)
{
    Ko::Handle<Ko::Dicom::IPresentationContext> context = FindContext(response, abstractSyntax);
    if (!context.Get())
        return NotUsable(11);
    if (context->GetResult() != 0)
        return NotUsable(15);
    if (context->GetTransferSyntaxCount() == 0)
        return NotUsable(10);
    Vu::StringHolder uid;
    const HRESULT got = context->GetTransferSyntax(0, uid.ReleaseAndGetAddressOf());
    if (FAILED(got))
        return got;
    transferSyntax = std::string(uid.View());
    return S_OK;
}

}  // namespace Vu::Dicom::Services
