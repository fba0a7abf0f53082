/*
 * Checks what the association setup writes into a request: the number of presentation contexts for
 * each service, the parameters, the order of transfer syntaxes, certificate errors and the
 * implementation class UID. Each test builds associations with NewAssociation or
 * CreateServerAssociation and reads them back as request data. Nothing is negotiated, so the
 * checks for accepted contexts are expected to fail. OSPLastError and the organisation root are
 * shared by the whole process.
 */
#include "dicom_client/association_setup.h"

#include <gtest/gtest.h>

#include "Ko/ClientString.h"
#include "dicom_adapters/uid_generation.h"
#include "dicom_client/server_entry.h"
#include "utility/last_error.h"

namespace {

// EXPECT_TRUE is used because the fatal ASSERT macros need a function that returns void; the
// association is returned even if its creation failed.
Ko::Dicom::Association NewAssociation()
{
    CKoDicomServerEntry server;
    server.m_name = "Local";
    server.m_host = "127.0.0.1";
    server.m_port = 104;
    Ko::Dicom::Association association;
    EXPECT_TRUE(CreateServerAssociation(&server, association, nullptr));
    return association;
}

Ko::Dicom::AssociationData Request(const Ko::Dicom::Association& association)
{
    Ko::Dicom::AssociationData data;
    association->GetRequest(data.ReleaseAndGetAddressOf());
    return data;
}

// Attach takes over the string, so each pointer from a getter should go through here once; after
// that the variable is free for the next getter.
CString Text(KoString* string)
{
    return CString(Ko::String::Attach(string).c_str());
}

TEST(AssociationSetup, ContextCountsOfTheServices)
{
    // The lambdas capture nothing and so convert to the plain function pointer in prepare.
    struct Case {
        const char* what;
        BOOL (*prepare)(Ko::Dicom::IAssociation*);
        UINT contexts;
    } const cases[] = {
        {"echo", [](Ko::Dicom::IAssociation* a) { return PrepareEchoAssociation(a, "SCP", "WS", 0, 0); }, 39},
        {"find", [](Ko::Dicom::IAssociation* a) { return PrepareFindAssociation(a, "SCP", "WS", 0, 0); }, 2},
        {"worklist", [](Ko::Dicom::IAssociation* a) { return PrepareWorklistAssociation(a, "SCP", "WS", 0, 0); }, 1},
        {"retrieve", [](Ko::Dicom::IAssociation* a) { return PrepareRetrieveAssociation(a, "SCP", "WS", 0, 0, TRUE, TRUE, TRUE); }, 36},
        {"move only", [](Ko::Dicom::IAssociation* a) { return PrepareRetrieveAssociation(a, "SCP", "WS", 0, 0, TRUE, FALSE, TRUE); }, 34},
        {"commitment", [](Ko::Dicom::IAssociation* a) { return PrepareStorageCommitmentAssociation(a, "SCP", "WS", 0, 0); }, 1},
        {"print", [](Ko::Dicom::IAssociation* a) { return PreparePrintAssociation(a, "SCP", "WS", 0, 0); }, 12},
        {"store, no classes", [](Ko::Dicom::IAssociation* a) { return PrepareStoreAssociation(a, "SCP", "WS", 0, 0, {}); }, 39},
        {"store, two classes",
         [](Ko::Dicom::IAssociation* a) {
             // Naming two classes gives two contexts, whereas the empty list in the case before
             // gives 39, as many as echo.
             return PrepareStoreAssociation(a, "SCP", "WS", 0, 0, {"1.2.840.10008.5.1.4.1.1.7", "1.2.840.10008.5.1.4.1.1.2"});
         },
         2},
    };
    for (const Case& c : cases) {
        // Contexts add up within an association, so each case needs a new one to get its own
        // count.
        const Ko::Dicom::Association association = NewAssociation();
        ASSERT_TRUE(c.prepare(association.Get())) << c.what;
        EXPECT_EQ(Request(association)->GetPresentationContextCount(), c.contexts) << c.what;
    }
}

TEST(AssociationSetup, ParametersAndSyntaxOrder)
{
    const Ko::Dicom::Association association = NewAssociation();
    // The length is read before anything is set, to serve as the reference for the call that
    // passes 0.
    UINT defaultLength = 0;
    Request(association)->GetMaximumLength(&defaultLength);
    ASSERT_TRUE(SetAssociationParameters(association.Get(), "CALLED", "CALLING", 0, 0));
    const Ko::Dicom::AssociationData request = Request(association);
    // Starting at 1 while defaultLength started at 0 makes the comparison fail if neither getter
    // writes its result.
    UINT length = 1;
    request->GetMaximumLength(&length);
    EXPECT_EQ(length, defaultLength);  // 0 proposes nothing of our own
    KoString* text = nullptr;
    request->GetCalledAeTitle(&text);
    EXPECT_STREQ(Text(text), "CALLED");
    request->GetImplementationVersionName(&text);
    EXPECT_STREQ(Text(text), "ORVANE-2");
    request->GetImplementationClassUid(&text);
    EXPECT_STREQ(Text(text), GetImplementationClassUid());
    EXPECT_FALSE(GetImplementationClassUid().IsEmpty());
    ASSERT_TRUE(SetAssociationParameters(association.Get(), "CALLED", "CALLING", 32768, 0));
    // The request fetched earlier is read again, so it has to show changes made to the association
    // after it was fetched.
    request->GetMaximumLength(&length);
    EXPECT_EQ(length, 32768u);

    // The same class twice: one context with the union, explicit first.
    ASSERT_TRUE(ProposePresentationContext(association.Get(), "1.2.840.10008.5.1.4.1.1.7", kImplicitLittleEndian, 0));
    ASSERT_TRUE(ProposePresentationContext(association.Get(), "1.2.840.10008.5.1.4.1.1.7", kLittleEndianSyntaxes | kJpegBaseline, 0));
    EXPECT_EQ(request->GetPresentationContextCount(), 1u);
    Ko::Dicom::PresentationContext context;
    request->GetPresentationContext(0, context.ReleaseAndGetAddressOf());
    ASSERT_EQ(context->GetTransferSyntaxCount(), 3u);
    // Implicit little endian from the first call leads, followed by explicit little endian and
    // JPEG baseline from the second. The implicit syntax appears once, which leaves three.
    const char* expected[] = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.4.50"};
    for (UINT i = 0; i < 3; ++i) {
        context->GetTransferSyntax(i, &text);
        EXPECT_STREQ(Text(text), expected[i]);
    }
    // Both start as the opposite of what is expected, so a getter that writes nothing cannot pass.
    BYTE scu = 0, scp = 1;
    context->GetRoles(&scu, &scp);
    EXPECT_EQ(scu, 1);
    EXPECT_EQ(scp, 0);
    EXPECT_FALSE(ProposePresentationContext(association.Get(), "", 0, 0));
    EXPECT_FALSE(ProposePresentationContext(nullptr, "1.2", 0, 0));
    // No server has answered, so no context counts as accepted. The last argument may be null when
    // the reason is not wanted.
    EXPECT_FALSE(HasAcceptedContexts(association.Get()));
    EXPECT_FALSE(CheckAcceptedAbstractSyntax(association.Get(), "1.2.840.10008.5.1.4.1.1.7", nullptr));
}

TEST(AssociationSetup, EncryptionAndCertificates)
{
    CKoDicomServerEntry server;
    server.m_name = "Secure";
    server.m_host = "127.0.0.1";
    server.m_port = 2762;
    server.m_encryption = CKoDicomServerEntry::Tls;
    Ko::Dicom::Association association;
    EXPECT_TRUE(CreateServerAssociation(&server, association, nullptr));  // no file: TLS without a certificate
    EXPECT_TRUE(!!association);
    // The path does not exist, so loading the certificate must fail, and with it the creation of
    // the association. The message has to name the server.
    server.m_certificateFile = "/nonexistent/client.pfx";
    EXPECT_FALSE(CreateServerAssociation(&server, association, nullptr));
    EXPECT_NE(OSPLastError.Find("Could not connect to server 'Secure' because the TLS certificate could not be loaded."), -1)
        << OSPLastError.GetString();
    EXPECT_FALSE(CreateServerAssociation(nullptr, association, nullptr));
}

TEST(AssociationSetup, OrganisationRootIsTheImplementationClass)
{
    // The root is global, so it is put back at the end for the other tests. The checks are EXPECT
    // and not ASSERT, which lets the restoring call run even after a failure.
    const CString saved = GetOrganisationUidRoot();
    SetOrganisationUidRoot("1.2.826.0.1.3680043.10.777");
    EXPECT_STREQ(GetImplementationClassUid(), "1.2.826.0.1.3680043.10.777");
    SetOrganisationUidRoot("");
    // Without a root the UID falls under 2.25, the arc for UIDs made from a UUID; Find giving 0
    // means the text begins with it.
    EXPECT_EQ(GetImplementationClassUid().Find("2.25."), 0);
    SetOrganisationUidRoot(saved);
}

}  // namespace
