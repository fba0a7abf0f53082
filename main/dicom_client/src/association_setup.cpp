/*
 * Creates DICOM associations, fills in what they propose and reads back what the peer answered.
 * CreateServerAssociation makes the object from a server entry; a Prepare method then sets titles
 * and identity through SetAssociationParameters and adds the presentation contexts for one kind of
 * work. The side argument picks the data to fill: 0 is the request, any other value the response.
 * Once the peer has answered, the methods at the end look only at the response.
 */
#include "dicom_client/association_setup.h"

#include "Ko/Certificate.h"
#include "Ko/ClientString.h"
#include "Ko/Credentials.h"
#include "Ko/DicomFile.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/uid_generation.h"
#include "dicom_client/server_entry.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

using Ko::Dicom::IAssociation;

constexpr const char* kVerification = "1.2.840.10008.1.1";
constexpr const char* kWorklistFind = "1.2.840.10008.5.1.4.31";
constexpr const char* kPatientRootFind = "1.2.840.10008.5.1.4.1.2.1.1";
constexpr const char* kStudyRootFind = "1.2.840.10008.5.1.4.1.2.2.1";
constexpr const char* kPatientRootMove = "1.2.840.10008.5.1.4.1.2.1.2";
constexpr const char* kPatientRootGet = "1.2.840.10008.5.1.4.1.2.1.3";
constexpr const char* kStudyRootMove = "1.2.840.10008.5.1.4.1.2.2.2";
constexpr const char* kStudyRootGet = "1.2.840.10008.5.1.4.1.2.2.3";
constexpr const char* kEncapsulatedPdf = "1.2.840.10008.5.1.4.1.1.104.1";
constexpr const char* kEncapsulatedStl = "1.2.840.10008.5.1.4.1.1.104.3";
constexpr const char* kRtImage = "1.2.840.10008.5.1.4.1.1.481.1";
constexpr const char* kRtStructureSet = "1.2.840.10008.5.1.4.1.1.481.3";

// A fixed UID of this program under the UUID-derived root, for an
// installation without an organisation root: the identity is never empty.
constexpr const char* kProgramImplementationUid = "2.25.188347297514930283570281960173214305521";

struct SyntaxBit {
    UINT bit;
    const char* uid;
};
// The order here is the order in which ProposePresentationContext lists the syntaxes, whatever the
// numeric values of the bits. A mask of kJpeg2000 and kExplicitLittleEndian, for example, gives
// 1.2.840.10008.1.2.1 first and 1.2.840.10008.1.2.4.91 second.
constexpr SyntaxBit kSyntaxOrder[] = {
    {kExplicitLittleEndian, "1.2.840.10008.1.2.1"}, {kImplicitLittleEndian, "1.2.840.10008.1.2"},
    {kJpegLossless, "1.2.840.10008.1.2.4.70"},      {kJpegBaseline, "1.2.840.10008.1.2.4.50"},
    {kJpeg2000, "1.2.840.10008.1.2.4.91"},          {kJpeg2000Lossless, "1.2.840.10008.1.2.4.90"},
};

// Returns an empty handle for a null association. The results of the two getters are not looked
// at, so callers test the handle itself before using it.
Ko::Dicom::AssociationData DataOf(IAssociation* association, int side)
{
    Ko::Dicom::AssociationData data;
    if (!association)
        return data;
    if (side == 0)
        association->GetRequest(data.ReleaseAndGetAddressOf());
    else
        association->GetResponse(data.ReleaseAndGetAddressOf());
    return data;
}

// A C-GET's instances come back as C-STORE requests on the same
// association, which the peer may only send for contexts where we offered
// the SCP role.
void OfferStorageScpRole(IAssociation* association, const char* uid, int side)
{
    // The context must have been added before, because it is looked up and not created; a class
    // without one is passed over. On the request side this replaces the roles (1, 0) that
    // ProposePresentationContext has just set.
    const Ko::Dicom::AssociationData data = DataOf(association, side);
    Ko::Dicom::PresentationContext context;
    if (!!data && data->FindPresentationContext(Ko::String(uid).Get(), context.ReleaseAndGetAddressOf()) == S_OK &&
        !!context)
        context->SetRoles(0, 1);
}

// Proposes the image classes with kAllSyntaxes and the two encapsulated document classes with the
// little endian ones only, since a PDF or STL file is not pixel data that an image codec could
// compress. The 29 classes of StorageSopClasses and these two make 31 contexts, or 32 with the
// structure set.
void ProposeStorageList(IAssociation* association, int side, bool withStructureSet, bool asScp = false)
{
    std::vector<const char*> classes;
    for (const char* uid : StorageSopClasses()) {
        classes.push_back(uid);
        // The structure set goes in directly behind the RT image class, so it is proposed only
        // while that class stays in StorageSopClasses.
        if (withStructureSet && std::string_view(uid) == kRtImage)
            classes.push_back(kRtStructureSet);
    }
    for (const char* uid : classes)
        ProposePresentationContext(association, uid, kAllSyntaxes, side);
    ProposePresentationContext(association, kEncapsulatedPdf, kLittleEndianSyntaxes, side);
    ProposePresentationContext(association, kEncapsulatedStl, kLittleEndianSyntaxes, side);
    if (!asScp)
        return;
    // Appended only now: had they been in the list earlier, the loop above would have proposed
    // them with kAllSyntaxes. Here they are needed just for the role offer.
    classes.push_back(kEncapsulatedPdf);
    classes.push_back(kEncapsulatedStl);
    for (const char* uid : classes)
        OfferStorageScpRole(association, uid, side);
}

}  // namespace

const std::vector<const char*>& StorageSopClasses()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference. The encapsulated PDF and STL classes and the RT structure set are not in it;
    // ProposeStorageList adds them.
    static const std::vector<const char*> classes = {
        "1.2.840.10008.5.1.1.29",           "1.2.840.10008.5.1.1.30",          "1.2.840.10008.5.1.4.1.1.1",
        "1.2.840.10008.5.1.4.1.1.2",        "1.2.840.10008.5.1.4.1.1.4",       "1.2.840.10008.5.1.4.1.1.4.1",
        "1.2.840.10008.5.1.4.1.1.4.2",      "1.2.840.10008.5.1.4.1.1.6.1",     "1.2.840.10008.5.1.4.1.1.7",
        "1.2.840.10008.5.1.4.1.1.12.1",     "1.2.840.10008.5.1.4.1.1.12.2",    "1.2.840.10008.5.1.4.1.1.20",
        "1.2.840.10008.5.1.4.1.1.66",       "1.2.840.10008.5.1.4.1.1.128.1",   "1.2.840.10008.5.1.4.1.1.130",
        "1.2.840.10008.5.1.4.1.1.481.1",    "1.2.840.10008.5.1.4.1.1.1.1",     "1.2.840.10008.5.1.4.1.1.1.1.1",
        "1.2.840.10008.5.1.4.1.1.1.2",      "1.2.840.10008.5.1.4.1.1.1.2.1",   "1.2.840.10008.5.1.4.1.1.1.3",
        "1.2.840.10008.5.1.4.1.1.1.3.1",    "1.2.840.10008.5.1.4.1.1.77.1",    "1.2.840.10008.5.1.4.1.1.77.1.1",
        "1.2.840.10008.5.1.4.1.1.77.1.1.1", "1.2.840.10008.5.1.4.1.1.77.1.2",  "1.2.840.10008.5.1.4.1.1.77.1.2.1",
        "1.2.840.10008.5.1.4.1.1.77.1.4",   "1.2.840.10008.5.1.4.1.1.77.1.4.1",
    };
    return classes;
}

// An organisation root is used as the class UID just as it is, with nothing appended.
CString GetImplementationClassUid()
{
    const CString root = GetOrganisationUidRoot();
    return root.IsEmpty() ? CString(kProgramImplementationUid) : root;
}

// Gives the library the same UID and version name that SetAssociationParameters writes into an
// association, so both name one implementation.
void InstallProgramImplementationIdentity()
{
    Ko_SetDicomImplementation(Ko::String(GetImplementationClassUid().GetString()).Get(),
                              Ko::String(kImplementationVersionName).Get());
}

BOOL CreateServerAssociation(const CKoDicomServerEntry* server, Ko::Dicom::Association& association,
                             CKoDicomLogging* log)
{
    if (!server)
        return FALSE;
    Ko::Handle<Ko::ICredentials> credentials;
    // Both modes lead to SSL credentials, but only Tls looks at the certificate file. With
    // GeneralSsl, or with Tls and no file named, the credentials are made with a null certificate;
    // without encryption the credentials handle itself stays null.
    const bool tls = server->m_encryption == CKoDicomServerEntry::GeneralSsl || server->m_encryption == CKoDicomServerEntry::Tls;
    if (tls) {
        Ko::Handle<Ko::ICertificate> certificate;
        if (server->m_encryption == CKoDicomServerEntry::Tls && !server->m_certificateFile.IsEmpty()) {
            Ko::Handle<Ko::ICertificateStore> store;
            Ko_OpenCertStore(Ko::String(server->m_certificateFile.GetString()).Get(), 3, store.ReleaseAndGetAddressOf());
            if (!store) {
                // The message must be set before the log call, which takes its text from
                // OSPLastError. A certificate file that was named but cannot be opened ends the
                // attempt, so the connection does not quietly go on without the certificate.
                OSPSetLastErrorFormatted(
                    "Could not connect to server '%s' because the TLS certificate could not be loaded.  %s\n",
                    server->m_name.GetString(), GetKoLastErrorMessage().GetString());
                if (log)
                    log->LogText(OSPLastError);
                return FALSE;
            }
            // Only the first certificate of the store is used, so in a file with several the order
            // matters.
            store->First(certificate.ReleaseAndGetAddressOf());
        }
        Ko_CreateSslCredentials(nullptr, certificate.Get(), credentials.ReleaseAndGetAddressOf());
    }
    Ko::Net::Endpoint endpoint;
    Ko_ResolveAddress(Ko::String(server->m_host.GetString()).Get(), static_cast<INT>(server->m_port),
                      endpoint.ReleaseAndGetAddressOf());
    Ko_CreateDicomAssociation(endpoint.Get(), credentials.Get(), association.ReleaseAndGetAddressOf());
    return TRUE;
}

// Shared first step of the Prepare methods. A null association has no data and gives FALSE, which
// makes them stop before they propose anything.
BOOL SetAssociationParameters(IAssociation* association, const char* calledAe, const char* callingAe,
                              UINT maximumLength, int side)
{
    const Ko::Dicom::AssociationData data = DataOf(association, side);
    if (!data)
        return FALSE;
    data->SetCalledAeTitle(Ko::String(calledAe ? calledAe : "").Get());
    data->SetCallingAeTitle(Ko::String(callingAe ? callingAe : "").Get());
    // Zero leaves the length the data already has. In DICOM a maximum length of 0 means no limit,
    // so that value cannot be asked for through this parameter.
    if (maximumLength != 0)
        data->SetMaximumLength(maximumLength);
    // The one application context name that DICOM defines; it is the same for every kind of
    // association.
    data->SetApplicationContextName(Ko::String("1.2.840.10008.3.1.1.1").Get());
    data->SetImplementationClassUid(Ko::String(GetImplementationClassUid().GetString()).Get());
    data->SetImplementationVersionName(Ko::String(kImplementationVersionName).Get());
    return TRUE;
}

// Adds one context with its transfer syntaxes and roles. FALSE means that it was not added; the
// Prepare methods ignore this, so a single context that fails does not keep the others from being
// proposed.
BOOL ProposePresentationContext(IAssociation* association, const char* abstractSyntax, UINT syntaxBits, int side)
{
    if (!association || !abstractSyntax || !*abstractSyntax)
        return FALSE;
    const Ko::Dicom::AssociationData data = DataOf(association, side);
    if (!data)
        return FALSE;
    // Without this a zero mask would match no entry of kSyntaxOrder and leave the context without
    // a transfer syntax, which the peer could not accept.
    if (syntaxBits == 0)
        syntaxBits = kAllSyntaxes;
    Ko::Dicom::PresentationContext context;
    if (FAILED(data->AddPresentationContext(Ko::String(abstractSyntax).Get(), context.ReleaseAndGetAddressOf())) ||
        !context)
        return FALSE;
    for (const SyntaxBit& syntax : kSyntaxOrder) {
        if ((syntaxBits & syntax.bit) == 0)
            continue;
        const Ko::String uid(syntax.uid);
        // A negative index means the syntax is not listed yet, so it never stands twice in one
        // context.
        if (context->FindTransferSyntax(uid.Get()) < 0)
            context->AddTransferSyntax(uid.Get());
    }
    // The requesting side proposes itself as user of the service, the other side as provider.
    // OfferStorageScpRole must therefore run after this, or its roles would be overwritten.
    if (side == 0)
        context->SetRoles(1, 0);
    else
        context->SetRoles(0, 1);
    return TRUE;
}

// Offers far more than verification: the query, worklist and retrieve models and the storage
// classes too. That makes 8 + 29 + 2 = 39 contexts, well within the 128 that one DICOM association
// can carry. PrepareStoreAssociation relies on this breadth when it does not know the classes to
// send.
BOOL PrepareEchoAssociation(IAssociation* association, const char* calledAe, const char* callingAe,
                            UINT maximumLength, int side)
{
    if (!SetAssociationParameters(association, calledAe, callingAe, maximumLength, side))
        return FALSE;
    for (const char* uid : {kVerification, kWorklistFind, kPatientRootFind, kStudyRootFind, kPatientRootMove,
                            kPatientRootGet, kStudyRootMove, kStudyRootGet})
        ProposePresentationContext(association, uid, kLittleEndianSyntaxes, side);
    ProposeStorageList(association, side, false);
    return TRUE;
}

BOOL PrepareFindAssociation(IAssociation* association, const char* calledAe, const char* callingAe,
                            UINT maximumLength, int side)
{
    if (!SetAssociationParameters(association, calledAe, callingAe, maximumLength, side))
        return FALSE;
    // Both query models are proposed, so a peer that supports only one of them can still accept
    // that one.
    ProposePresentationContext(association, kPatientRootFind, kLittleEndianSyntaxes, side);
    ProposePresentationContext(association, kStudyRootFind, kLittleEndianSyntaxes, side);
    return TRUE;
}

BOOL PrepareWorklistAssociation(IAssociation* association, const char* calledAe, const char* callingAe,
                                UINT maximumLength, int side)
{
    if (!SetAssociationParameters(association, calledAe, callingAe, maximumLength, side))
        return FALSE;
    ProposePresentationContext(association, kWorklistFind, kLittleEndianSyntaxes, side);
    return TRUE;
}

// The three switches work independently. With all of them set there are 4 retrieve contexts and 32
// for storage, including the structure set, 36 in all.
BOOL PrepareRetrieveAssociation(IAssociation* association, const char* calledAe, const char* callingAe,
                                UINT maximumLength, int side, BOOL storage, BOOL getModels, BOOL moveModels)
{
    if (!SetAssociationParameters(association, calledAe, callingAe, maximumLength, side))
        return FALSE;
    if (getModels) {
        ProposePresentationContext(association, kPatientRootGet, kLittleEndianSyntaxes, side);
        ProposePresentationContext(association, kStudyRootGet, kLittleEndianSyntaxes, side);
    }
    if (moveModels) {
        ProposePresentationContext(association, kStudyRootMove, kLittleEndianSyntaxes, side);
        ProposePresentationContext(association, kPatientRootMove, kLittleEndianSyntaxes, side);
    }
    // Only C-GET brings the instances back over this same association, so only getModels asks for
    // the provider role. C-MOVE has them sent over an association of their own.
    if (storage)
        ProposeStorageList(association, side, true, getModels != FALSE);
    return TRUE;
}

BOOL PrepareStorageCommitmentAssociation(IAssociation* association, const char* calledAe, const char* callingAe,
                                         UINT maximumLength, int side)
{
    if (!SetAssociationParameters(association, calledAe, callingAe, maximumLength, side))
        return FALSE;
    // The storage commitment push model, proposed alone.
    ProposePresentationContext(association, "1.2.840.10008.1.20.1", kLittleEndianSyntaxes, side);
    return TRUE;
}

BOOL PreparePrintAssociation(IAssociation* association, const char* calledAe, const char* callingAe,
                             UINT maximumLength, int side)
{
    if (!SetAssociationParameters(association, calledAe, callingAe, maximumLength, side))
        return FALSE;
    // The film session, film box, image boxes and the other print classes are proposed one by one,
    // not as the print management meta classes, so the peer answers each of them separately.
    // Verification comes first in the list.
    for (const char* uid : {"1.2.840.10008.1.1", "1.2.840.10008.5.1.1.16", "1.2.840.10008.5.1.1.16.376",
                            "1.2.840.10008.5.1.1.14", "1.2.840.10008.5.1.1.25", "1.2.840.10008.5.1.1.1",
                            "1.2.840.10008.5.1.1.2", "1.2.840.10008.5.1.1.4", "1.2.840.10008.5.1.1.4.1",
                            "1.2.840.10008.5.1.1.23", "1.2.840.10008.5.1.1.15", "1.2.840.10008.5.1.1.24.1"})
        ProposePresentationContext(association, uid, kLittleEndianSyntaxes, side);
    return TRUE;
}

BOOL PrepareStoreAssociation(IAssociation* association, const char* calledAe, const char* callingAe,
                             UINT maximumLength, int side, const std::vector<CString>& sopClasses,
                             const char* losslessJpeg2000Class)
{
    // With no classes named, the wide offer of the echo association stands in, so that the common
    // image classes are still covered.
    if (sopClasses.empty())
        return PrepareEchoAssociation(association, calledAe, callingAe, maximumLength, side);
    if (!SetAssociationParameters(association, calledAe, callingAe, maximumLength, side))
        return FALSE;
    constexpr UINT kEverySyntax = kExplicitLittleEndian | kImplicitLittleEndian | kJpegLossless | kJpegBaseline |
                                  kJpeg2000 | kJpeg2000Lossless;
    for (const CString& uid : sopClasses) {
        // The comparison ignores case, and a null losslessJpeg2000Class makes no exception for any
        // class.
        const bool lossless = losslessJpeg2000Class && uid.CompareNoCase(losslessJpeg2000Class) == 0;
        // For the lossless class the kJpeg2000 bit is taken out. Of the six syntaxes five remain,
        // among them 1.2.840.10008.1.2.4.90, while 1.2.840.10008.1.2.4.91 is not offered and so
        // cannot be picked by the peer.
        ProposePresentationContext(association, uid, lossless ? kEverySyntax & ~UINT{kJpeg2000} : kAllSyntaxes, side);
    }
    return TRUE;
}

// Falls back to explicit little endian whenever no syntax can be read: no response, no context for
// the class, an empty list or an empty text. The result is thus never empty, but it does not tell
// whether the class was accepted; CheckAcceptedAbstractSyntax does.
CString GetAcceptedTransferSyntax(IAssociation* association, const char* sopClassUid)
{
    constexpr const char* kExplicit = "1.2.840.10008.1.2.1";
    const Ko::Dicom::AssociationData response = DataOf(association, 1);
    Ko::Dicom::PresentationContext context;
    if (!response || !sopClassUid ||
        response->FindPresentationContext(Ko::String(sopClassUid).Get(), context.ReleaseAndGetAddressOf()) != S_OK ||
        !context || context->GetTransferSyntaxCount() == 0)
        return kExplicit;
    // An accepted context carries the single syntax the peer chose, so index 0 is the one to use.
    Ko::String syntax;
    if (FAILED(context->GetTransferSyntax(0, syntax.ReleaseAndGetAddressOf())))
        return kExplicit;
    const CString text = qm::dicom::ToCString(syntax);
    return text.IsEmpty() ? CString(kExplicit) : text;
}

BOOL HasAcceptedContexts(IAssociation* association)
{
    const Ko::Dicom::AssociationData response = DataOf(association, 1);
    return !!response && response->GetPresentationContextCount() > 0;
}

// A message is written only when the peer's answer holds a context for the class with a result
// other than 0. A null argument, a missing response or a missing context gives FALSE and leaves
// both message and OSPLastError as they were, so callers should start with an empty message.
BOOL CheckAcceptedAbstractSyntax(IAssociation* association, const char* sopClassUid, CString* message)
{
    if (!association || !sopClassUid || !*sopClassUid)
        return FALSE;
    const Ko::Dicom::AssociationData response = DataOf(association, 1);
    if (!response)
        return FALSE;
    Ko::Dicom::PresentationContext context;
    if (response->FindPresentationContext(Ko::String(sopClassUid).Get(), context.ReleaseAndGetAddressOf()) != S_OK ||
        !context)
        return FALSE;
    // In DICOM 0 is acceptance; the other results are kinds of rejection, which the text below
    // names.
    const BYTE result = context->GetResult();
    if (result == 0)
        return TRUE;
    OSPSetLastErrorFormatted("%s (%s) not supported (%s)", GetDicomClassName(sopClassUid).GetString(), sopClassUid,
                             GetPresentationContextResultName(result).GetString());
    if (message)
        *message = OSPLastError;
    return FALSE;
}
