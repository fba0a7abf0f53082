// Storage commitment of a stored transfer list: one push-model request for
// every entry, run through the Storage Commitment service; each instance
// the server reports as not committed ends at transfer status 10 with the
// reason.
#pragma once

#include <vector>

#include "Ko/DicomAssociation.h"
#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class CKoDicomServerEntry;
class CKoDicomLogging;
class CKoDicomCommunicationTransferList;

// A result code of the runners; 1 also for an empty list.
int DicomCheckStorageCommitment(const CKoDicomServerEntry* server, CKoDicomCommunicationTransferList* list,
                                CKoDicomLogging* log, HWND owner, DWORD flags);
int CheckStorageCommitment(const CKoDicomServerEntry* server, Ko::Dicom::Association& association,
                           CKoDicomCommunicationTransferList* list, CKoDicomLogging* log, HWND owner, DWORD flags);
// 2 at once for a null server or lists of different lengths.
int RequestStorageCommitment(const CKoDicomServerEntry* server, Ko::Dicom::Association& association,
                             const std::vector<CString>& classUids, const std::vector<CString>& instanceUids,
                             std::vector<Ko::Dicom::Dataset>& results, CKoDicomLogging* log, HWND owner,
                             DWORD flags);
// The request dataset: the N-ACTION command elements, a new transaction and
// one Referenced SOP Sequence item per instance, in order.
Ko::Dicom::Dataset BuildStorageCommitmentRequest(const std::vector<CString>& classUids,
                                                 const std::vector<CString>& instanceUids);
// Marks the entry of every failed instance a report names with status 10:
// each item of the Failed SOP Sequence names its instance (0008,1155) and
// gives its reason (0008,1197).
void MarkUncommittedEntries(const std::vector<Ko::Dicom::Dataset>& reports, CKoDicomCommunicationTransferList& list);
