// What the services propose and how they talk: the query/retrieve model set,
// the storage contexts of GET models and of the store service, the accepted
// context lookup, the request builders and the response check.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Ko/Ko.h"
#include "association_data.h"
#include "kodicom/vr.h"
#include "service_messages.h"
#include "service_models.h"

namespace service_protocol_tests {

using namespace Vu::Dicom::Services;
using Vu::Dicom::Adopt;
using Vu::Dicom::AssociationData;
using Vu::Dicom::AssociationDataPtr;

// Puts the thread's last error into one comparable text, category:code, followed by /category:code
// when there is a detail. Only the low four bits of a category are kept. An example is "2:4/0:11";
// with no error recorded the text is empty.
std::string RecordedDetail()
{
    Ko::Handle<Ko::IError> error;
    if (FAILED(Ko_GetError(error.ReleaseAndGetAddressOf())) || !error.Get())
        return {};
    Ko::Handle<Ko::IError> detail;
    error->GetDetail(detail.ReleaseAndGetAddressOf());
    const UINT category = error->GetCategory();
    std::string text = std::to_string(category & 0xF) + ":" + std::to_string(error->GetCode());
    if (detail.Get()) {
        const UINT detailCategory = detail->GetCategory();
        text += "/" + std::to_string(detailCategory & 0xF) + ":" + std::to_string(detail->GetCode());
    }
    return text;
}

void PutText(Vu::Dicom::Dataset& d, std::uint32_t tag, std::uint16_t vr, const std::string& text)
{
    ko::dicom::element_value value(ko::dicom::value_type::text);
    value.append_text(text);
    d.Put(Vu::Dicom::Element::CreateWithValue(tag, vr, std::move(value)));
}

// The element is created empty and given one number through a span over the parameter, so it has
// exactly one value.
void PutUs(Vu::Dicom::Dataset& d, std::uint32_t tag, std::uint16_t number)
{
    Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(tag, ko::dicom::vr::US);
    element->Value().append_numbers(std::span<const std::uint16_t>(&number, 1));
    d.Put(std::move(element));
}

// Returns -1 for an element that is missing or empty. No unsigned 16-bit value can equal that, so
// a comparison with an expected number then fails instead of reading past the end.
int Us(const Vu::Dicom::Dataset& d, std::uint32_t tag)
{
    const Vu::Dicom::Element* e = d.FindElement(tag);
    if (!e || e->Value().empty())
        return -1;
    return e->Value().span<std::uint16_t>()[0];
}

TEST(QueryRetrieveModels, EveryBitConvertsBothWays)
{
    struct Case {
        const char* uid;
        std::uint64_t model;
    };
    // A UID must match exactly: a storage class, the empty text and a known UID with a trailing
    // space all give 0. 0x400000000 is bit 34, the highest one defined, and needs a 64-bit type.
    const Case cases[] = {{"1.2.840.10008.5.1.4.1.2.2.1", 0x8},
                          {"1.2.840.10008.5.1.4.45.3", 0x400000000ull},
                          {"1.2.840.10008.5.1.4.1.2.4.2", 0x200},
                          {"1.2.840.10008.5.1.4.31", 0x1000},
                          {"1.2.840.10008.5.1.4.1.1.2", 0},
                          {"", 0},
                          {"1.2.840.10008.5.1.4.1.2.2.1 ", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ModelFromUid(c.uid), c.model) << c.uid;
    // Takes bits 0 to 34 to a UID and back. A bit without a UID would come back as 0, and two bits
    // sharing a UID could not both return to themselves.
    for (int bit = 0; bit < 35; ++bit)
        EXPECT_EQ(ModelFromUid(ModelToUid(ModelBit(bit))), ModelBit(bit)) << bit;
    // Only a single bit has a UID. 0x18 has bits 3 and 4 set, 0 has none, and bit 35 lies just
    // above the defined range, so each gives an empty text.
    EXPECT_TRUE(ModelToUid(0x18).empty());
    EXPECT_TRUE(ModelToUid(0).empty());
    EXPECT_TRUE(ModelToUid(ModelBit(35)).empty());
    EXPECT_EQ(ModelToUid(0x200), "1.2.840.10008.5.1.4.1.2.4.2");
    // The preference lists cover the defined bits exactly once.
    std::uint64_t all = 0;
    for (const int bit : kFindOrder)
        all |= ModelBit(bit);
    for (const int bit : kGetOrder)
        all |= ModelBit(bit);
    for (const int bit : kMoveOrder)
        all |= ModelBit(bit);
    // One less than bit 35 has all 35 lower bits set, so a model missing from the three lists
    // would leave a gap here.
    EXPECT_EQ(all, ModelBit(35) - 1);
    std::string uid;
    // The wanted model must be in the allowed set: 0x8 does not contain 0x1, while 0x9 is 0x8 plus
    // 0x1 and does.
    EXPECT_FALSE(PickModel(0x8, 0x1, uid));
    EXPECT_TRUE(PickModel(0x9, 0x1, uid));
    EXPECT_EQ(uid, "1.2.840.10008.5.1.4.1.2.1.1");
}

TEST(ProposedContexts, ModelsKeepAProfilesSyntaxesAndGetModelsAskForTheScpRole)
{
    // The sets follow the dictionary: its image classes (retired ones too)
    // and encapsulated documents, without the screening and testing domains.
    const auto has = [](std::span<const char* const> list, const char* uid) {
        // Wraps the entry in a std::string so that the text is compared and not the two pointers.
        return std::find_if(list.begin(), list.end(), [&](const char* e) { return std::string(e) == uid; }) != list.end();
    };
    // A lower bound only, since the list follows the dictionary and may grow with it.
    EXPECT_GE(ImageStorageClasses().size(), 60u);
    EXPECT_TRUE(has(ImageStorageClasses(), "1.2.840.10008.5.1.4.1.1.1.3"));   // intra-oral X-ray
    EXPECT_TRUE(has(ImageStorageClasses(), "1.2.840.10008.5.1.4.1.1.5"));     // retired NM
    EXPECT_FALSE(has(ImageStorageClasses(), "1.2.840.10008.5.1.4.1.1.501.1")); // DICOS CT
    EXPECT_FALSE(has(ImageStorageClasses(), "1.2.840.10008.5.1.4.1.1.104.1"));
    EXPECT_TRUE(has(DocumentStorageClasses(), "1.2.840.10008.5.1.4.1.1.104.1"));  // PDF
    EXPECT_TRUE(has(DocumentStorageClasses(), "1.2.840.10008.5.1.4.1.1.104.3"));  // STL
    // Taken from the lists rather than written as a number, so the counts expected below move
    // along with them.
    const std::size_t storageCount = ImageStorageClasses().size() + DocumentStorageClasses().size();

    AssociationDataPtr request = Adopt(AssociationData::Create(1));
    // Plays the part of a context that a profile has already put in, with one transfer syntax
    // where a proposed model gets two.
    auto& profiled = request->ResetContext(1);
    profiled.abstractSyntax = "1.2.840.10008.5.1.4.1.2.2.1";
    profiled.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax("1.2.840.10008.1.2.1"));
    EXPECT_EQ(ProposedModels(*request.Get()), 0x8u);
    // Here true means refused, the opposite sense of PickModel, which returns false for a model
    // outside the set.
    EXPECT_TRUE(ProposeModel(*request.Get(), 0x8, 0x1));   // not in the set
    EXPECT_FALSE(ProposeModel(*request.Get(), 0x9, 0x8));  // the profile's context stays as it is
    EXPECT_FALSE(ProposeModel(*request.Get(), 0x9, 0x1));
    // Of the three calls one was refused, one found its model already present, and one added a
    // context.
    ASSERT_EQ(request->contexts.size(), 2u);
    EXPECT_EQ(request->contexts[0]->transferSyntaxes.size(), 1u);
    EXPECT_EQ(request->contexts[1]->abstractSyntax, "1.2.840.10008.5.1.4.1.2.1.1");
    ASSERT_EQ(request->contexts[1]->transferSyntaxes.size(), 2u);
    EXPECT_EQ(std::string(request->contexts[1]->transferSyntaxes[0]->uid), "1.2.840.10008.1.2");
    // The id after 1 is 3, as DICOM allows only odd context ids.
    EXPECT_EQ(request->contexts[1]->id, 3);

    // A MOVE-only retrieve proposes no storage; a composite GET model all of it.
    AssociationDataPtr move = Adopt(AssociationData::Create(1));
    ProposeStorageForGet(*move.Get(), 0x20);
    EXPECT_TRUE(move->contexts.empty());
    AssociationDataPtr get = Adopt(AssociationData::Create(1));
    // All GET models go into one request, and a class wanted by several of them must appear once:
    // the total is the two storage lists plus 7, not a multiple of them.
    for (const int bit : kGetOrder)
        ProposeStorageForGet(*get.Get(), ModelBit(bit));
    ASSERT_EQ(get->contexts.size(), storageCount + 7u);
    for (const auto& context : get->contexts) {
        // Both start at 9, a value no role has, so a GetRoles that wrote nothing would be noticed.
        BYTE scu = 9, scp = 9;
        ASSERT_TRUE(context->HasRoles()) << context->abstractSyntax;
        context->GetRoles(&scu, &scp);
        // With C-GET the objects come back over the same association, so the requester has to
        // offer itself as provider of storage and not as user.
        EXPECT_EQ(scu, 0);
        EXPECT_EQ(scp, 1);
        // An image class is offered with three transfer syntaxes and any other class with one; no
        // other number is accepted.
        const bool image = context->transferSyntaxes.size() == 3;
        EXPECT_TRUE(image || context->transferSyntaxes.size() == 1) << context->abstractSyntax;
        for (const auto* syntax : context->transferSyntaxes)
            EXPECT_NE(std::string(syntax->uid), "1.2.840.10008.1.2");  // never implicit VR for storage
    }

    AssociationDataPtr store = Adopt(AssociationData::Create(1));
    ProposeStoreStorageSet(*store.Get());
    EXPECT_EQ(store->contexts.size(), storageCount);
    // Storing is the requester's ordinary role, so here no role selection is needed.
    EXPECT_FALSE(store->contexts[0]->HasRoles());
    AssociationDataPtr profiledStore = Adopt(AssociationData::Create(1));
    // A single context from a profile is enough to keep the whole default set out: the count stays
    // at 1 instead of growing by the storage list.
    profiledStore->ResetContext(1).abstractSyntax = "1.2.840.10008.5.1.4.1.1.7";
    ProposeStoreStorageSet(*profiledStore.Get());
    EXPECT_EQ(profiledStore->contexts.size(), 1u);
    ProposeVerification(*profiledStore.Get());
    // The second call must find the context of the first and add nothing, which leaves two
    // contexts in all.
    ProposeVerification(*profiledStore.Get());
    ASSERT_EQ(profiledStore->contexts.size(), 2u);
    EXPECT_EQ(std::string(profiledStore->contexts[1]->transferSyntaxes[0]->uid), "1.2.840.10008.1.2.1");
}

TEST(ProposedContexts, AcceptedContextLookupAndKeptModels)
{
    AssociationDataPtr response = Adopt(AssociationData::Create(2));
    // The answer holds three contexts: one accepted with a syntax, one rejected with result 3, and
    // one that names no transfer syntax at all.
    auto& accepted = response->ResetContext(1);
    accepted.abstractSyntax = "1.2.840.10008.5.1.4.1.2.2.1";
    accepted.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax("1.2.840.10008.1.2.1"));
    auto& rejected = response->ResetContext(3);
    rejected.abstractSyntax = "1.2.840.10008.5.1.4.1.2.1.1";
    rejected.result = 3;
    auto& empty = response->ResetContext(5);
    empty.abstractSyntax = "1.2.840.10008.1.1";
    struct Case {
        const char* abstract;
        HRESULT result;
        const char* detail;
    };
    // The outer error is the same 2:4 for each failure, and the detail tells them apart: 11 for a
    // class absent from the answer, 15 for the rejected one, 10 for the one without a syntax.
    const Case cases[] = {{"1.2.840.10008.5.1.4.1.2.2.1", S_OK, ""},
                          {"1.2.840.10008.5.1.4.1.1.7", E_FAIL, "2:4/0:11"},
                          {"1.2.840.10008.5.1.4.1.2.1.1", E_FAIL, "2:4/0:15"},
                          {"1.2.840.10008.1.1", E_FAIL, "2:4/0:10"}};
    for (const Case& c : cases) {
        std::string syntax;
        EXPECT_EQ(FindAcceptedContext(*response.Get(), c.abstract, syntax), c.result) << c.abstract;
        if (c.result == S_OK)
            EXPECT_EQ(syntax, "1.2.840.10008.1.2.1");
        else
            EXPECT_EQ(RecordedDetail(), c.detail) << c.abstract;
    }
    // Starts with both models. The accepted 0x8 stays, the rejected 0x1 fails and is taken out,
    // leaving 0x8. Asking for 0x1 again then returns 1, since it is no longer in the set.
    std::uint64_t set = 0x9;
    EXPECT_EQ(KeepAcceptedModel(*response.Get(), set, 0x8), S_OK);
    EXPECT_EQ(KeepAcceptedModel(*response.Get(), set, 0x1), E_FAIL);
    EXPECT_EQ(set, 0x8u);
    EXPECT_EQ(KeepAcceptedModel(*response.Get(), set, 0x1), 1);
}

TEST(DimseStatuses, ClassesAndTheResponseCheck)
{
    struct Case {
        std::uint16_t status;
        StatusClass expected;
    };
    // Codes outside the known ranges, such as 0x0001 and 0xFFFF, count as warnings and not as
    // failures, and so does the cancel status 0xFE00. 0x0107 and 0x0116 count as failures.
    const Case cases[] = {{0x0000, StatusClass::Success}, {0xFF00, StatusClass::Pending},
                          {0xFF01, StatusClass::Pending}, {0xFE00, StatusClass::Warning},
                          {0xB000, StatusClass::Warning}, {0xB007, StatusClass::Warning},
                          {0x0001, StatusClass::Warning}, {0xFFFF, StatusClass::Warning},
                          {0xA700, StatusClass::Failure}, {0xC000, StatusClass::Failure},
                          {0x0107, StatusClass::Failure}, {0x0116, StatusClass::Failure},
                          {0xA900, StatusClass::Failure}, {0x0122, StatusClass::Failure}};
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyStatus(c.status), c.expected) << std::hex << c.status;

    MessagePtr response = Vu::Dicom::Dataset::Create();
    // Starts with a command field alone and gains a status further down, so one dataset serves the
    // wrong command, the missing status and the failure status in turn.
    PutUs(*response.Get(), 0x00000100, 0x8001);
    std::uint16_t status = 0;
    EXPECT_EQ(CheckResponse(*response.Get(), 0x8030, status), E_FAIL);  // another command
    // The check puts in a failure status of its own when the response cannot be used, so a caller
    // that looks only at the status does not take it for success.
    EXPECT_EQ(status, 0xC000);
    EXPECT_EQ(RecordedDetail(), "2:5");
    // No status: not a warning that would pass for success, a protocol failure.
    EXPECT_EQ(CheckResponse(*response.Get(), 0x8001, status), E_FAIL);
    EXPECT_EQ(status, 0xC000);
    EXPECT_EQ(RecordedDetail(), "2:5");
    PutUs(*response.Get(), 0x00000900, 0xA700);
    // The exchange itself worked and the peer reported a failure, hence 1 and not E_FAIL. The
    // status comes through unchanged and is also the code of the detail, 42752 in decimal.
    EXPECT_EQ(CheckResponse(*response.Get(), 0x8001, status), 1);
    EXPECT_EQ(status, 0xA700);
    EXPECT_EQ(RecordedDetail(), "2:6/1:" + std::to_string(0xA700));
    MessagePtr request = Vu::Dicom::Dataset::Create();
    PutUs(*request.Get(), 0x00000100, 0x0001);
    // The command is a request, not a response, so the missing status is no error and is given as
    // 0.
    EXPECT_EQ(CheckResponse(*request.Get(), 0x0001, status), S_OK);
    EXPECT_EQ(status, 0);
}

TEST(DimseRequests, BuildersAndTheResponseToARequest)
{
    // Has a class UID but no instance UID, so the store request below must come out without
    // element 0000,1000 instead of with an empty one.
    MessagePtr withoutInstance = Vu::Dicom::Dataset::Create();
    PutText(*withoutInstance.Get(), 0x00080016, ko::dicom::vr::UI, "1.2.840.10008.5.1.4.1.1.7");
    PutText(*withoutInstance.Get(), 0x00100010, ko::dicom::vr::PN, "A^B");
    MessagePtr store = BuildStoreRequest(*withoutInstance.Get());
    EXPECT_EQ(Us(*store.Get(), 0x00000100), 0x0001);
    EXPECT_EQ(store->FindElement(0x00001000), nullptr);
    ASSERT_NE(store->FindElement(0x00000110), nullptr);
    EXPECT_TRUE(store->FindElement(0x00000110)->Value().empty());  // numbered when sent
    // 0x0000 announces that a data set follows and 0x0101 that none does. A wrong value would
    // leave the receiver waiting for data or surprised by it.
    EXPECT_EQ(Us(*store.Get(), 0x00000800), 0x0000);
    EXPECT_NE(store->FindElement(0x00100010), nullptr);

    // A dataset with nothing but command elements holds no query keys, so the request must
    // announce no data set, just as it does for a null pointer.
    MessagePtr commandOnly = Vu::Dicom::Dataset::Create();
    PutUs(*commandOnly.Get(), 0x00000100, 0x0001);
    EXPECT_EQ(Us(*BuildFindRequestMessage("1.2.840.10008.5.1.4.1.2.2.1", commandOnly.Get()).Get(), 0x00000800), 0x0101);
    EXPECT_EQ(Us(*BuildGetRequestMessage("1.2.840.10008.5.1.4.1.2.2.3", nullptr).Get(), 0x00000800), 0x0101);
    MessagePtr move = BuildMoveRequestMessage("1.2.840.10008.5.1.4.1.2.2.2", "DEST", withoutInstance.Get());
    EXPECT_EQ(Us(*move.Get(), 0x00000100), 0x0021);
    EXPECT_NE(move->FindElement(0x00000600), nullptr);
    MessagePtr action = BuildNActionRequest("1.2.840.10008.1.20.1", "1.2.840.10008.1.20.1.1", nullptr);
    EXPECT_EQ(Us(*action.Get(), 0x00001008), 1);
    EXPECT_EQ(Us(*action.Get(), 0x00000800), 0x0101);
    EXPECT_EQ(Us(*BuildEchoRequest().Get(), 0x00000100), 0x0030);
    EXPECT_EQ(Us(*BuildNGetRequest("1.2", "1.2.3").Get(), 0x00000100), 0x0110);
    EXPECT_EQ(Us(*BuildNDeleteRequest("1.2", "1.2.3").Get(), 0x00000100), 0x0150);
    EXPECT_EQ(Us(*BuildNSetRequest("1.2", "1.2.3", withoutInstance.Get()).Get(), 0x00000800), 0x0000);
    EXPECT_EQ(Us(*BuildNCreateRequest("1.2", nullptr).Get(), 0x00000100), 0x0140);

    // A received store request with message id 7, from which the answer has to take its values.
    MessagePtr received = Vu::Dicom::Dataset::Create();
    PutUs(*received.Get(), 0x00000100, 0x0001);
    PutUs(*received.Get(), 0x00000110, 7);
    PutText(*received.Get(), 0x00000002, ko::dicom::vr::UI, "1.2.840.10008.5.1.4.1.1.7");
    PutText(*received.Get(), 0x00001000, ko::dicom::vr::UI, "1.2.3.4");
    MessagePtr answer = BuildResponseFor(*received.Get());
    // The response command is the request's with the high bit set, 0x0001 to 0x8001. The message
    // id moves from 0000,0110 to 0000,0120, which is how the sender matches the answer to its
    // request.
    EXPECT_EQ(Us(*answer.Get(), 0x00000100), 0x8001);
    EXPECT_EQ(Us(*answer.Get(), 0x00000120), 7);
    EXPECT_EQ(Us(*answer.Get(), 0x00000900), 0);
    EXPECT_EQ(Us(*answer.Get(), 0x00000800), 0x0101);
    EXPECT_NE(answer->FindElement(0x00001000), nullptr);
    EXPECT_EQ(GetCommandField(*answer.Get()), 0x8001);
    // 0xFFFF stands for a missing command field. This dataset has been through three builders by
    // now, so the line also shows that they add no command to their input.
    EXPECT_EQ(GetCommandField(*withoutInstance.Get()), 0xFFFF);
}

}  // namespace service_protocol_tests
