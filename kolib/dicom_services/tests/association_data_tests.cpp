// Association parameters and presentation contexts through their interfaces.
#include <gtest/gtest.h>

#include <string>

#include "association_data.h"
#include "Ko/Credentials.h"
#include "kocore/strings.h"

namespace association_data_tests {

using Vu::Dicom::Adopt;
using Vu::Dicom::AssociationData;
using Vu::Dicom::AssociationDataPtr;

// A string argument that the test owns.
class Text {
public:
    // Meant to be used as a temporary in a call: the string lives until the end of the full
    // expression, which covers the call, and is then released.
    explicit Text(const char* text) : m_string(Vu::NewString(text)) {}
    ~Text() { Vu::ReleaseString(m_string); }
    operator KoString*() const { return m_string; }

private:
    KoString* m_string;
};

// Takes over a string that a getter handed out: the holder releases it on return, so the pointer
// must not be used again.
std::string Take(KoString* string)
{
    Vu::StringHolder holder(string);
    return std::string(holder.View());
}

// Also succeeds for an abstract syntax that is already there and then gives the existing context.
Ko::Handle<Ko::Dicom::IPresentationContext> Add(AssociationData& data, const char* abstract)
{
    Ko::Handle<Ko::Dicom::IPresentationContext> context;
    EXPECT_EQ(data.AddPresentationContext(Text(abstract), context.ReleaseAndGetAddressOf()), S_OK);
    return context;
}

TEST(PresentationContext, TransferSyntaxListKeepsKnownSyntaxesOnce)
{
    AssociationDataPtr data = Adopt(AssociationData::Create(1));
    auto context = Add(*data.Get(), "1.2.840.10008.1.1");
    EXPECT_EQ(context->AddTransferSyntax(Text("1.2.840.10008.1.2")), S_OK);
    // Adding a syntax again succeeds but changes nothing, hence the count of 1 below.
    EXPECT_EQ(context->AddTransferSyntax(Text("1.2.840.10008.1.2")), S_OK);
    // Well formed, but not a transfer syntax the library knows, so it is refused.
    EXPECT_EQ(context->AddTransferSyntax(Text("1.2.3.4")), E_INVALIDARG);
    EXPECT_EQ(context->AddTransferSyntax(nullptr), E_INVALIDARG);
    // A string object that exists but has a null text pointer is refused just like a null
    // argument.
    KoString noText{nullptr, 0, 1, 0};
    EXPECT_EQ(context->AddTransferSyntax(&noText), E_INVALIDARG);
    EXPECT_EQ(context->GetTransferSyntaxCount(), 1u);
    EXPECT_EQ(context->AddTransferSyntax(Text("1.2.840.10008.1.2.1")), S_OK);
    // The result is the index in the list. A known syntax that isn't listed gives -1, while one
    // that isn't known at all is an error.
    EXPECT_EQ(context->FindTransferSyntax(Text("1.2.840.10008.1.2.1")), 1);
    EXPECT_EQ(context->FindTransferSyntax(Text("1.2.840.10008.1.2.2")), -1);
    EXPECT_EQ(context->FindTransferSyntax(Text("x")), E_INVALIDARG);

    // Two syntaxes are listed, so index 2 is the first one out of range.
    EXPECT_EQ(context->AcceptTransferSyntax(2), E_BOUNDS);
    // Accepting shrinks the list to the chosen syntax, which moves from index 1 to index 0.
    EXPECT_EQ(context->AcceptTransferSyntax(1), S_OK);
    ASSERT_EQ(context->GetTransferSyntaxCount(), 1u);
    KoString* uid = nullptr;
    ASSERT_EQ(context->GetTransferSyntax(0, &uid), S_OK);
    EXPECT_EQ(Take(uid), "1.2.840.10008.1.2.1");
    EXPECT_EQ(context->GetResult(), 0);

    EXPECT_EQ(context->RejectWithReason(3), S_OK);
    EXPECT_EQ(context->GetResult(), 3);
    // Rejecting empties the list, so even index 0 is now out of range.
    EXPECT_EQ(context->GetTransferSyntax(0, &uid), E_BOUNDS);
}

TEST(PresentationContext, RolesAndExtendedNegotiation)
{
    AssociationDataPtr data = Adopt(AssociationData::Create(1));
    auto context = Add(*data.Get(), "1.2.840.10008.5.1.4.1.2.2.3");
    // 9 is a marker that no role can have: if it is still there after GetRoles, the call left its
    // outputs alone.
    BYTE scu = 9, scp = 9;
    EXPECT_FALSE(context->HasRoles());
    EXPECT_EQ(context->GetRoles(&scu, &scp), S_FALSE);
    EXPECT_EQ(scu, 9);
    // Roles are kept as flags, so the 5 is read back as 1.
    EXPECT_EQ(context->SetRoles(5, 0), S_OK);
    EXPECT_TRUE(context->HasRoles());
    EXPECT_EQ(context->GetRoles(&scu, &scp), S_OK);
    EXPECT_EQ(scu, 1);
    EXPECT_EQ(scp, 0);

    const BYTE info[3] = {1, 0, 1};
    EXPECT_EQ(context->SetExtendedNegotiation(info, 3), S_OK);
    Ko::Handle<Ko::IBuffer> buffer;
    ASSERT_EQ(context->GetExtendedNegotiation(buffer.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(buffer->GetSize(), 3u);
    EXPECT_EQ(buffer->GetData()[2], 1);
    // A length of 0 removes the information, even with a valid pointer.
    EXPECT_EQ(context->SetExtendedNegotiation(info, 0), S_OK);
    EXPECT_FALSE(context->HasExtendedNegotiation());
    EXPECT_EQ(context->GetExtendedNegotiation(buffer.ReleaseAndGetAddressOf()), S_FALSE);
}

// IDs count 1, 3, 5 in the order of adding. Asking again for an abstract syntax returns its first
// context and uses no new ID.
TEST(AssociationData, ContextsGetOddIdsOncePerAbstractSyntax)
{
    AssociationDataPtr data = Adopt(AssociationData::Create(1));
    EXPECT_EQ(Add(*data.Get(), "1.2.840.10008.1.1")->GetId(), 1);
    EXPECT_EQ(Add(*data.Get(), "1.2.840.10008.5.1.4.1.1.2")->GetId(), 3);
    EXPECT_EQ(Add(*data.Get(), "1.2.840.10008.5.1.4.1.1.7")->GetId(), 5);
    auto again = Add(*data.Get(), "1.2.840.10008.1.1");
    EXPECT_EQ(again->GetId(), 1);
    // 0x20 is the item type of a proposed context; an answered one has 0x21.
    EXPECT_EQ(again->GetItemType(), 0x20);
    EXPECT_EQ(data->GetPresentationContextCount(), 3u);

    Ko::Handle<Ko::Dicom::IPresentationContext> found;
    EXPECT_EQ(data->FindPresentationContext(Text("1.2.840.10008.5.1.4.1.1.7"), found.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(found->GetId(), 5);
    // Not finding a context is S_FALSE, not an error, whereas an index past the end is E_BOUNDS.
    EXPECT_EQ(data->FindPresentationContext(Text("1.2.3"), found.ReleaseAndGetAddressOf()), S_FALSE);
    EXPECT_EQ(data->GetPresentationContext(3, found.ReleaseAndGetAddressOf()), E_BOUNDS);
    ASSERT_EQ(data->GetPresentationContext(1, found.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(found->GetId(), 3);
}

// IDs are odd and must fit in one byte: the 128th context gets 2 * 127 + 1 = 255, and the next
// would need 257, which wraps to 1 and would collide with the first.
TEST(AssociationData, A129thContextIsRefusedInsteadOfWrappingItsId)
{
    AssociationDataPtr data = Adopt(AssociationData::Create(1));
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(Add(*data.Get(), ("1.2.3." + std::to_string(i)).c_str())->GetId(), 2 * i + 1);
    Ko::Handle<Ko::Dicom::IPresentationContext> context;
    EXPECT_EQ(data->AddPresentationContext(Text("1.2.3.999"), context.ReleaseAndGetAddressOf()), E_BOUNDS);
    EXPECT_EQ(data->GetPresentationContextCount(), 128u);
    // An existing abstract syntax is still found.
    EXPECT_EQ(data->AddPresentationContext(Text("1.2.3.0"), context.ReleaseAndGetAddressOf()), S_OK);
}

TEST(AssociationData, DefaultsRejectionAndAcceptance)
{
    // The argument of Create is the PDU type: 1 for a request, 2 for an acceptance.
    AssociationDataPtr request = Adopt(AssociationData::Create(1));
    AssociationDataPtr response = Adopt(AssociationData::Create(2));
    KoString* text = nullptr;
    ASSERT_EQ(request->GetApplicationContextName(&text), S_OK);
    EXPECT_EQ(Take(text), "1.2.840.10008.3.1.1.1");
    ASSERT_EQ(response->GetApplicationContextName(&text), S_OK);
    // A response has no application context name of its own; PrepareResponse brings it in from the
    // request.
    EXPECT_EQ(Take(text), "");
    // Starts at 7 so that the 0 read below must have been written by the call.
    UINT length = 7;
    ASSERT_EQ(request->GetMaximumLength(&length), S_OK);
    EXPECT_EQ(length, 0u);

    BYTE result = 0, source = 0, reason = 0;
    // A rejection can be read only while the PDU type is 3. SetRejected switches to that type and
    // SetAccepted to 2, which hides the rejection again.
    EXPECT_EQ(request->GetRejection(&result, &source, &reason), E_NOINTERFACE);
    EXPECT_EQ(request->SetRejected(1, 1, 7), S_OK);
    EXPECT_EQ(request->GetPduType(), 3);
    ASSERT_EQ(request->GetRejection(&result, &source, &reason), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(source, 1);
    EXPECT_EQ(reason, 7);
    EXPECT_EQ(request->SetAccepted(), S_OK);
    EXPECT_EQ(request->GetPduType(), 2);
    EXPECT_EQ(request->GetRejection(&result, &source, &reason), E_NOINTERFACE);
}

TEST(AssociationData, UserIdentityFromNetworkCredentials)
{
    AssociationDataPtr request = Adopt(AssociationData::Create(1));
    Ko::ICredentials* slot = nullptr;
    EXPECT_EQ(request->HasUserIdentity(nullptr), E_INVALIDARG);
    EXPECT_EQ(request->HasUserIdentity(&slot), S_FALSE);

    Ko::Handle<Ko::ICredentials> credentials;
    // The escaped bytes are UTF-8 for an accented letter; they have to come through unchanged.
    ASSERT_EQ(Ko_CreateNetworkCredentials(Text("anna"), Text("s\xC3\xA9same"), nullptr,
                                          credentials.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(request->SetUserIdentity(credentials.Get()), S_OK);
    EXPECT_EQ(request->HasUserIdentity(&slot), S_OK);
    // The slot stays null although S_OK is returned: the call reports that an identity is held but
    // hands out no credentials.
    EXPECT_EQ(slot, nullptr);
    // Type 2 is a user name with a passcode, held as primary and secondary.
    EXPECT_EQ(request->identity.type, 2);
    EXPECT_EQ(request->identity.primary, "anna");
    EXPECT_EQ(request->identity.secondary, "s\xC3\xA9same");

    // Credentials without an identity record keep what was held.
    Ko::Handle<Ko::ICredentials> empty;
    ASSERT_EQ(Ko_CreateNetworkCredentials(nullptr, nullptr, nullptr, empty.ReleaseAndGetAddressOf()), S_OK);
    // SEC_E_NO_CREDENTIALS.
    EXPECT_EQ(request->SetUserIdentity(empty.Get()), static_cast<HRESULT>(0x8009030E));
    EXPECT_EQ(request->HasUserIdentity(&slot), S_OK);
    EXPECT_EQ(request->identity.primary, "anna");

    // Null, unlike empty credentials, does clear the identity.
    EXPECT_EQ(request->SetUserIdentity(nullptr), S_OK);
    EXPECT_EQ(request->HasUserIdentity(&slot), S_FALSE);

    // The answering side only marks that it answers.
    AssociationDataPtr response = Adopt(AssociationData::Create(2));
    ASSERT_EQ(response->SetUserIdentity(credentials.Get()), S_OK);
    // 0x59 is the sub-item type of a user identity answer. The name and passcode are not copied
    // into the response.
    EXPECT_EQ(response->identityMark, 0x59);
    EXPECT_TRUE(response->identity.primary.empty());
}

// Fills a request with one of everything and checks what PrepareResponse carries over.
TEST(AssociationData, ResponseIsPreparedFromTheRequest)
{
    AssociationDataPtr request = Adopt(AssociationData::Create(1));
    request->calledAeTitle = "SERVER";
    request->callingAeTitle = "CLIENT";
    auto echo = Add(*request.Get(), "1.2.840.10008.1.1");
    echo->AddTransferSyntax(Text("1.2.840.10008.1.2"));
    echo->SetRoles(1, 1);
    const BYTE info[1] = {1};
    echo->SetExtendedNegotiation(info, 1);
    AssociationDataPtr response = Adopt(AssociationData::Create(2));
    response->PrepareResponse(*request.Get());
    EXPECT_EQ(response->calledAeTitle, "SERVER");
    EXPECT_EQ(response->applicationContextName, "1.2.840.10008.3.1.1.1");
    ASSERT_EQ(response->contexts.size(), 1u);
    const auto& accepted = *response->contexts[0].Get();
    // The context is turned into an answer: the item type goes from 0x20 to 0x21, while the ID
    // stays, since that is what ties it to the proposal.
    EXPECT_EQ(accepted.itemType, 0x21);
    EXPECT_EQ(accepted.id, 1);
    EXPECT_EQ(accepted.transferSyntaxes.size(), 1u);
    // 0x54 is the role selection sub-item, so proposed roles are marked for answering. Extended
    // negotiation was proposed too but gets no mark.
    EXPECT_EQ(accepted.roleMark, 0x54);
    EXPECT_EQ(accepted.extendedMark, 0);
}

}  // namespace association_data_tests
