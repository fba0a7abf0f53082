// The C-STORE runner: a transfer list sent entry by entry, each over an
// association and communication window of its own. The first association's
// accepted contexts choose the transfer syntax of every later entry. An
// unreachable server ends the run with 3 and marks every entry not yet sent;
// any other failure marks its entry and the run goes on.
#pragma once

#include "Ko/DicomAssociation.h"
#include "platform/afx.h"

class CKoDicomServerEntry;
class CKoDicomLogging;
class CKoDicomCommunicationTransferList;

// 1 when any entry was stored, 2 when none was or the list could not be
// prepared, 3 when the server could not be reached; 1 for an empty list.
int DicomStoreImages(const CKoDicomServerEntry* server, CKoDicomCommunicationTransferList* list,
                     CKoDicomLogging* log, HWND owner, DWORD flags);
int RunStoreService(const CKoDicomServerEntry* server, Ko::Dicom::Association& association,
                    CKoDicomCommunicationTransferList* list, CKoDicomLogging* log, HWND owner, DWORD flags);
