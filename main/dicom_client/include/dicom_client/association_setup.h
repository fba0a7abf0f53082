// A server definition made into a shared-library association: credentials
// by the encryption type, the endpoint, and the request's AE titles,
// implementation identity and the presentation contexts each service needs.
// Nothing here connects; the service does when it runs.
#pragma once

#include <vector>

#include "Ko/DicomAssociation.h"
#include "platform/afx.h"

class CKoDicomServerEntry;
class CKoDicomLogging;

// Transfer-syntax bits of a proposal, added in this order; 0 means all.
enum TransferSyntaxBits : UINT {
    kExplicitLittleEndian = 0x0002,
    kImplicitLittleEndian = 0x0001,
    kJpegLossless = 0x0010,
    kJpegBaseline = 0x0020,
    kJpeg2000 = 0x0100,
    kJpeg2000Lossless = 0x0080,
    kLittleEndianSyntaxes = kExplicitLittleEndian | kImplicitLittleEndian,
    kAllSyntaxes = 0xFFFF,
};

// The implementation identity proposed in every request: the organisation's
// UID root, or the program's own fixed UID when none is set.
CString GetImplementationClassUid();
constexpr const char* kImplementationVersionName = "ORVANE-2";
// Makes every DICOM file the shared library writes from now on name this
// program in its file meta information, as the associations do.
void InstallProgramImplementationIdentity();

// FALSE only for a null server or a certificate that cannot be loaded (the
// message then names the server).
BOOL CreateServerAssociation(const CKoDicomServerEntry* server, Ko::Dicom::Association& association,
                             CKoDicomLogging* log);
// Side 0 fills the request, 1 the response.
BOOL SetAssociationParameters(Ko::Dicom::IAssociation* association, const char* calledAe, const char* callingAe,
                              UINT maximumLength, int side);
BOOL ProposePresentationContext(Ko::Dicom::IAssociation* association, const char* abstractSyntax, UINT syntaxBits,
                                int side);

BOOL PrepareEchoAssociation(Ko::Dicom::IAssociation* association, const char* calledAe, const char* callingAe,
                            UINT maximumLength, int side);
BOOL PrepareFindAssociation(Ko::Dicom::IAssociation* association, const char* calledAe, const char* callingAe,
                            UINT maximumLength, int side);
BOOL PrepareWorklistAssociation(Ko::Dicom::IAssociation* association, const char* calledAe, const char* callingAe,
                                UINT maximumLength, int side);
BOOL PrepareRetrieveAssociation(Ko::Dicom::IAssociation* association, const char* calledAe, const char* callingAe,
                                UINT maximumLength, int side, BOOL storage, BOOL getModels, BOOL moveModels);
BOOL PrepareStorageCommitmentAssociation(Ko::Dicom::IAssociation* association, const char* calledAe,
                                         const char* callingAe, UINT maximumLength, int side);
BOOL PreparePrintAssociation(Ko::Dicom::IAssociation* association, const char* calledAe, const char* callingAe,
                             UINT maximumLength, int side);
// An empty class list proposes what a verification does. The class of a
// reversibly coded JPEG 2000 image, when given, is proposed without the
// syntax that admits lossy coding, so that a peer taking JPEG 2000 takes
// the lossless-only syntax for it.
BOOL PrepareStoreAssociation(Ko::Dicom::IAssociation* association, const char* calledAe, const char* callingAe,
                             UINT maximumLength, int side, const std::vector<CString>& sopClasses,
                             const char* losslessJpeg2000Class = nullptr);

BOOL HasAcceptedContexts(Ko::Dicom::IAssociation* association);
// FALSE with "<name> (<uid>) not supported (<reason>)" when the peer refused
// the class; FALSE without a message when it was never proposed.
BOOL CheckAcceptedAbstractSyntax(Ko::Dicom::IAssociation* association, const char* sopClassUid, CString* message);
// The transfer syntax the peer accepted for the class: explicit little
// endian when its response holds none for it.
CString GetAcceptedTransferSyntax(Ko::Dicom::IAssociation* association, const char* sopClassUid);

// The 29 storage classes every store proposal falls back to, in order.
const std::vector<const char*>& StorageSopClasses();
