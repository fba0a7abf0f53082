/*
 * Holds the DICOM objects queued for sending and gets each one ready just before it goes out.
 * Entries are added as files or datasets; First and Next then move a shared cursor and call
 * PrepareForTransfer, which loads the dataset and edits it to suit the server and the negotiated
 * association. An entry that cannot be prepared is finished by Next itself, while one that is
 * returned is left for the caller to pass to FinishEntry. Results stay on the entry as status and
 * text, and failures are also put in OSPLastError.
 */
#include "dicom_client/transfer_list.h"

#include <algorithm>
#include <cstring>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/image_completion.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/jpeg2000_coding.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/multi_frame_series.h"
#include "dicom_client/association_setup.h"
#include "dicom_client/server_entry.h"
#include "utility/last_error.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {

using Ko::Dicom::Dataset;

// Tags are packed with the group in the upper 16 bits and the element in the lower, so 0x00080016
// is (0008,0016).
constexpr uint32_t kSopClassUid = 0x00080016;
constexpr uint32_t kTransferListSopInstanceUid = 0x00080018;
constexpr uint32_t kTransferListModality = 0x00080060;
constexpr uint32_t kTransferSyntaxUid = 0x00020010;
constexpr uint32_t kPatientOrientation = 0x00200020;
constexpr const char* kExplicitLittleEndianUid = "1.2.840.10008.1.2.1";
// The first JPEG 2000 syntax admits lossy and lossless data, the second lossless data only.
constexpr const char* kJpeg2000Uid = "1.2.840.10008.1.2.4.91";
constexpr const char* kJpeg2000LosslessOnlyUid = "1.2.840.10008.1.2.4.90";

bool LogOpen(CKoDicomLogging* log) { return log && log->IsOpen(); }

// Lines are dropped when log is null or not open, so callers need no check of their own.
void TransferListLine(CKoDicomLogging* log, int indent, const CString& text)
{
    if (LogOpen(log))
        log->LogTextIndented(indent, text);
}

// The arguments end in a printf-style Format, so strings have to be passed as GetString() and not
// as CString objects.
template <class... Args>
CString TransferListFormat(const char* format, Args... args)
{
    CString text;
    text.Format(format, args...);
    return text;
}

// Panoramic, digital and intra-oral X-ray, compared without regard to case; an empty modality
// matches none of them.
bool IsDentalXrayModality(const CString& modality)
{
    return modality.CompareNoCase("PX") == 0 || modality.CompareNoCase("DX") == 0 || modality.CompareNoCase("IO") == 0;
}

// The program's own pseudo-tags, at every depth.
void RemoveCustomTags(const Dataset& dataset)
{
    // Also ends the recursion for a sequence item that yields no dataset.
    if (!dataset)
        return;
    // Tags are collected first and removed after the loop, because removing one while walking by
    // index would shift the elements behind it and skip some.
    std::vector<uint32_t> custom;
    for (UINT i = 0; i < dataset.GetCount(); ++i) {
        const Ko::Dicom::Element element = dataset.GetAt(i);
        const uint32_t tag = element.GetTag();
        // Both ends of the range belong to it: 0xC0000000 and 0xCFFFFFFF go, 0xBFFFFFFF and
        // 0xD0000000 stay. A sequence with such a tag is removed whole, so its items are not
        // visited.
        if (tag >= 0xC0000000u && tag <= 0xCFFFFFFFu) {
            custom.push_back(tag);
            continue;
        }
        if (element.GetVR() == qm::dicom::VrCode("SQ"))
            for (UINT item = 0; item < element.GetCount(); ++item)
                RemoveCustomTags(element.GetItem(item));
    }
    for (uint32_t tag : custom)
        dataset.Remove(tag);
}

}  // namespace

// Reads the file into m_dataset once; further calls return TRUE at once, as they do for an entry
// that was built from a dataset. On failure m_dataset stays null and m_status tells a missing file
// from an unreadable one.
BOOL CKoDicomCommunicationTransferListEntry::Load()
{
    if (!!m_dataset)
        return TRUE;
    if (m_filePath.IsEmpty() || !OSPFileExists(m_filePath)) {
        m_status = kTransferMissingFile;
        OSPLastError = OSPTranslate("The specified file does not exist");
        return FALSE;
    }
    const Dataset dataset{Ko::Path(m_filePath.GetString())};
    if (!dataset) {
        m_status = kTransferInvalidFile;
        m_statusText = GetKoLastErrorMessage();
        OSPLastError = m_statusText;
        return FALSE;
    }
    m_dataset = dataset;
    return TRUE;
}

// Returns 1 when the entry is ready, 0 when this entry alone failed and the walk may go on, and a
// negative number when the walk must stop. Next relies on these three meanings. The edits are made
// in m_dataset; the file is not written here.
int CKoDicomCommunicationTransferListEntry::PrepareForTransfer(const CKoDicomServerEntry* server,
                                                               Ko::Dicom::IAssociation* association,
                                                               CKoDicomLogging* log, BOOL skipPreparation,
                                                               BOOL explicitSyntax)
{
    if (!server) {
        OSPLastError = OSPTranslate("No DICOM server or abstract was specified");
        return -1;
    }
    TransferListLine(log, 0, "Preparing dicom object for transfer:");
    if (!m_dataset) {
        TransferListLine(log, 5, TransferListFormat("Loading the dicom object from file: %s", m_filePath.GetString()));
        if (!Load()) {
            TransferListLine(log, 5, TransferListFormat("could not load the dicom file: %s", m_filePath.GetString()));
            return 0;
        }
    }
    // The callback runs after loading and before the identifiers are read, so a change it makes to
    // the dataset is seen by the mapping below. Its result of 0 or less is passed on unchanged,
    // which lets it skip one entry or end the whole walk. It runs even with skipPreparation, which
    // it is told about.
    if (m_list && m_list->m_prepare) {
        const int prepared = m_list->m_prepare(server, association, log, skipPreparation, explicitSyntax, this,
                                               m_list->m_prepareValue);
        if (prepared <= 0)
            return prepared;
    }
    // What the dataset says replaces the identifiers that were given when the entry was added.
    m_sopClassUid = GetDicomString(m_dataset, kSopClassUid);
    m_transferSopClassUid = m_sopClassUid;
    m_sopInstanceUid = GetDicomString(m_dataset, kTransferListSopInstanceUid);
    m_modality = GetDicomString(m_dataset, kTransferListModality);
    TransferListLine(log, 5, TransferListFormat("SOPInstanceUID = %s", m_sopInstanceUid.GetString()));
    TransferListLine(log, 5, TransferListFormat("SOPClassUID = %s", m_sopClassUid.GetString()));
    TransferListLine(log, 5, TransferListFormat("Modality = %s", m_modality.GetString()));
    TransferListLine(log, 5, TransferListFormat("Transfer Syntax = %s", GetDicomString(m_dataset, kTransferSyntaxUid).GetString()));

    // m_sopClassUid keeps the class found in the dataset, while m_transferSopClassUid holds the
    // one to send. Negotiation checks and the log use the difference.
    m_transferSopClassUid = server->MapSopClassForTransfer(m_sopClassUid);
    if (server->HasOption(CKoDicomServerEntry::DentalModalitiesAsCr)) {
        TransferListLine(log, 5, "Mapping modality to CR");
        if (IsDentalXrayModality(m_modality)) {
            ConvertToComputedRadiography(m_dataset, m_transferSopClassUid);
            m_modality = "CR";
        }
    }
    // This comes after the dental step, which is handed m_transferSopClassUid too. A dataset
    // without a SOP class is left alone, and so is one whose class maps to itself.
    if (!m_sopClassUid.IsEmpty() && m_sopClassUid != m_transferSopClassUid)
        ReplaceSopClassUid(m_dataset, m_transferSopClassUid);

    // skipPreparation leaves out the choice of syntax, the tag edits and the recoding; the class
    // and modality mapping above has already been applied.
    if (!skipPreparation) {
        // An explicit request wins over the association. With neither an explicit request nor
        // accepted contexts, m_transferSyntaxUid keeps its value, and if that is empty the image
        // is not recoded below.
        if (explicitSyntax) {
            m_transferSyntaxUid = kExplicitLittleEndianUid;
        } else if (association && HasAcceptedContexts(association)) {
            CString refused;
            if (CheckAcceptedAbstractSyntax(association, m_transferSopClassUid, &refused)) {
                m_transferSyntaxUid = GetAcceptedTransferSyntax(association, m_transferSopClassUid);
            } else {
                // Only this class was refused, so returning 0 lets Next go on to entries whose
                // class the server may have accepted.
                m_status = kTransferAbstractRejected;
                // The general message is used only when the check gave no reason of its own.
                if (refused.IsEmpty())
                    refused = TransferListFormat(OSPTranslate("Did not receive the SOP Class UID (%s) encoding from the server "
                                                  "'%s'.  %s\n"),
                                     m_transferSopClassUid.GetString(), server->m_name.GetString(),
                                     GetKoLastErrorMessage().GetString());
                m_statusText = refused;
                OSPLastError = refused;
                TransferListLine(log, 5, refused);
                return 0;
            }
        }
        TransferListLine(log, 5, TransferListFormat("Selected Transfer Syntax: %s", m_transferSyntaxUid.GetString()));
        // Blocked tags go first, so that the block list does not strike what the following steps
        // write.
        server->RemoveBlockedTags(m_dataset);
        server->ApplyInstitution(m_dataset);
        server->ApplyNameFormat(m_dataset);
        // Rows and columns are two values of this element. Text such as "L/P" holds both in one
        // value, so it is written again as a list split at the slash, giving "L" and "P". Without
        // a slash nothing is touched.
        const CString orientation = GetDicomString(m_dataset, kPatientOrientation, TRUE, "\\");
        if (orientation.Find('/') >= 0)
            SetDicomStringList(m_dataset, kPatientOrientation, orientation, FALSE, "/");
        uint32_t missing = 0;
        // Checked after blocking and after the server's own values are applied, so a mandatory tag
        // counts by what is in the dataset at this point. The first argument is the edited
        // dataset, and missing names the tag for the message.
        if (!server->CheckMandatoryTags(m_dataset, &missing)) {
            m_status = kTransferMissingTags;
            m_statusText = TransferListFormat(OSPTranslate("The mandatory fields for this server were not set by the user. The tag "
                                               "%s was not set."),
                                  FormatTagWithName(missing).GetString());
            OSPLastError = m_statusText;
            return 0;
        }
        // Completion comes before the removal of empty elements, so that what it leaves empty can
        // still be taken out. Custom tags go last and remain readable for the prepare callback and
        // the steps above.
        CompleteImageDataset(m_dataset);
        if (server->HasOption(CKoDicomServerEntry::RemoveEmptyElements))
            RemoveEmptyElements(m_dataset);
        if (server->HasOption(CKoDicomServerEntry::RemoveCustomTags))
            RemoveCustomTags(m_dataset);
        // A reversibly coded JPEG 2000 image is what the lossless-only
        // syntax says. JPEG 2000 data stay as they are for a JPEG 2000
        // syntax: coding them again would only lose or bloat, and the
        // entry's own association, which proposes the lossless-only syntax
        // alone for lossless data, takes the label that fits.
        if (IsLosslessJpeg2000Dataset(m_dataset))
            SetDicomString(m_dataset, kTransferSyntaxUid, kJpeg2000LosslessOnlyUid, TRUE);
        const auto isJpeg2000 = [](const CString& uid) {
            return uid.CompareNoCase(kJpeg2000Uid) == 0 || uid.CompareNoCase(kJpeg2000LosslessOnlyUid) == 0;
        };
        // Recoding is skipped when no syntax was chosen or when source and target are both JPEG
        // 2000. Data in 1.2.840.10008.1.2.4.90 stay as they are for target 1.2.840.10008.1.2.4.91,
        // but are recoded for 1.2.840.10008.1.2.1.
        if (!m_transferSyntaxUid.IsEmpty() &&
            !(isJpeg2000(m_transferSyntaxUid) && isJpeg2000(GetDicomString(m_dataset, kTransferSyntaxUid))))
            ChangeImageEncoding(m_dataset, m_transferSyntaxUid);
        // The syntax it goes out in is told once its association has
        // negotiated (the store runner): the first entry is prepared before.
    }
    return 1;
}

CKoDicomCommunicationTransferList::~CKoDicomCommunicationTransferList() { Clear(); }

// The callback is consulted for each entry as it is prepared, and userValue is handed back to it
// unchanged. A null callback turns the step off.
void CKoDicomCommunicationTransferList::SetPrepareCallback(PrepareCallback callback, uintptr_t userValue)
{
    m_prepare = callback;
    m_prepareValue = userValue;
}

void CKoDicomCommunicationTransferList::SetCompletionCallback(CompletionCallback callback, uintptr_t userValue)
{
    m_completion = callback;
    m_completionValue = userValue;
}

// Returns null for an index outside the list. The list keeps ownership, so the pointer is good
// only until its entry is removed by Clear or SplitMultiFrame.
CKoDicomCommunicationTransferListEntry* CKoDicomCommunicationTransferList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

// Takes ownership of an entry that must not be null. m_list has to be set, since
// PrepareForTransfer finds the prepare callback through it. The returned pointer survives later
// additions, because the vector moves the unique_ptr and not the entry.
CKoDicomCommunicationTransferListEntry* CKoDicomCommunicationTransferList::Append(
    std::unique_ptr<CKoDicomCommunicationTransferListEntry> entry)
{
    entry->m_list = this;
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

// The file is only checked for existence here and is read later by Load. The identifiers are
// optional, but until then they are all that FindBySOPInstanceUID, LoadModality and
// CollectSOPClasses have to go by.
CKoDicomCommunicationTransferListEntry* CKoDicomCommunicationTransferList::AddFile(const char* path,
                                                                                   const char* sopClassUid,
                                                                                   const char* sopInstanceUid,
                                                                                   const char* modality,
                                                                                   uintptr_t userValue)
{
    if (!path || !*path || !OSPFileExists(path))
        return nullptr;
    auto entry = std::make_unique<CKoDicomCommunicationTransferListEntry>();
    entry->m_filePath = path;
    entry->m_sopClassUid = sopClassUid ? sopClassUid : "";
    entry->m_sopInstanceUid = sopInstanceUid ? sopInstanceUid : "";
    entry->m_modality = modality ? modality : "";
    entry->m_userValue = userValue;
    return Append(std::move(entry));
}

// With copy set the entry works on a clone, so the edits of PrepareForTransfer are made there. The
// identifiers are read at once, which makes the entry searchable before it is prepared.
CKoDicomCommunicationTransferListEntry* CKoDicomCommunicationTransferList::AddDataset(const Dataset& dataset,
                                                                                      BOOL copy, uintptr_t userValue)
{
    if (!dataset)
        return nullptr;
    auto entry = std::make_unique<CKoDicomCommunicationTransferListEntry>();
    entry->m_dataset = copy ? dataset.Clone() : dataset;
    entry->m_sopClassUid = GetDicomString(dataset, kSopClassUid);
    entry->m_sopInstanceUid = GetDicomString(dataset, kTransferListSopInstanceUid);
    entry->m_modality = GetDicomString(dataset, kTransferListModality);
    entry->m_userValue = userValue;
    return Append(std::move(entry));
}

void CKoDicomCommunicationTransferList::AddDatasets(const std::vector<Dataset>& datasets, BOOL copy,
                                                    uintptr_t userValue)
{
    for (const Dataset& dataset : datasets)
        AddDataset(dataset, copy, userValue);
}

// The first match wins when several entries share a UID.
CKoDicomCommunicationTransferListEntry* CKoDicomCommunicationTransferList::FindBySOPInstanceUID(const char* uid) const
{
    if (!uid)
        return nullptr;
    for (const auto& entry : m_entries)
        if (entry->m_sopInstanceUid.CompareNoCase(uid) == 0)
            return entry.get();
    return nullptr;
}

void CKoDicomCommunicationTransferList::SetStatusBySOPInstanceUID(const char* uid, int32_t status, const char* text)
{
    if (CKoDicomCommunicationTransferListEntry* entry = FindBySOPInstanceUID(uid)) {
        entry->m_status = status;
        entry->m_statusText = text ? text : "";
    }
}

// Gives a result to the entries that have none yet; those already stored or failed keep theirs.
void CKoDicomCommunicationTransferList::SetStatusOfPending(int32_t status, const char* text)
{
    for (const auto& entry : m_entries) {
        if (entry->m_status == kTransferPending) {
            entry->m_status = status;
            entry->m_statusText = text ? text : "";
        }
    }
}

int CKoDicomCommunicationTransferList::CountStored() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](const auto& entry) { return entry->m_status == kTransferStored; }));
}

// Adds to classes what an association has to propose for this list, without reading files. Each
// class is mapped as it will be when sent, and one already in the vector is not added again, so
// two classes that map to the same one take a single place.
void CKoDicomCommunicationTransferList::CollectSOPClasses(const CKoDicomServerEntry* server,
                                                          std::vector<CString>& classes) const
{
    const auto add = [&](const CString& uid) {
        const CString mapped = server ? server->MapSopClassForTransfer(uid) : uid;
        if (mapped.IsEmpty())
            return;
        for (const CString& known : classes)
            if (known.CompareNoCase(mapped) == 0)
                return;
        classes.push_back(mapped);
    };
    for (const auto& entry : m_entries) {
        // The loaded dataset is asked first, then the class given with the file. If neither is
        // known the file could hold any kind of object, so the storage classes are all proposed.
        const CString loaded = !!entry->m_dataset ? GetDicomString(entry->m_dataset, kSopClassUid) : CString();
        if (!loaded.IsEmpty())
            add(loaded);
        else if (!entry->m_sopClassUid.IsEmpty())
            add(entry->m_sopClassUid);
        else
            for (const char* uid : StorageSopClasses())
                add(uid);
    }
}

// Loads the entries of one modality that are not loaded yet. A failure does not stop the loop: the
// others are still loaded, the result is FALSE and OSPLastError names the last file that failed.
// Entries without a known modality are passed over.
BOOL CKoDicomCommunicationTransferList::LoadModality(const char* modality, CKoDicomLogging* log)
{
    BOOL result = TRUE;
    for (const auto& entry : m_entries) {
        if (entry->m_modality.IsEmpty() || entry->m_modality.CompareNoCase(modality) != 0 || !!entry->m_dataset)
            continue;
        if (!entry->Load()) {
            OSPLastError.Format(OSPTranslate("Could not load the dicom file: %s"), entry->m_filePath.GetString());
            TransferListLine(log, 5, OSPLastError);
            result = FALSE;
        }
    }
    return result;
}

BOOL CKoDicomCommunicationTransferList::SplitMultiFrame(CKoDicomLogging* log)
{
    // Frames can be counted only in a loaded dataset, so CT files are read first. Files of other
    // modalities are split only if something has loaded them already.
    if (!LoadModality("CT", log))
        return FALSE;
    std::vector<std::unique_ptr<CKoDicomCommunicationTransferListEntry>> taken;
    std::vector<std::unique_ptr<CKoDicomCommunicationTransferListEntry>> kept;
    for (auto& entry : m_entries) {
        if (!!entry->m_dataset && GetDatasetFrameCount(entry->m_dataset) > 1)
            taken.push_back(std::move(entry));
        else
            kept.push_back(std::move(entry));
    }
    // Single-frame entries keep their order and the new frames go to the end. A list of A, B with
    // three frames and C becomes A, C, B1, B2, B3.
    m_entries = std::move(kept);
    BOOL result = TRUE;
    for (const auto& entry : taken) {
        CKoDicomDatasetArray frames;
        if (SplitMultiFrameDatasetToArray(entry->m_dataset, frames, nullptr, FALSE, 0) <= 0) {
            result = FALSE;
            break;
        }
        std::vector<Dataset> datasets;
        for (INT_PTR i = 0; i < frames.GetSize(); ++i)
            datasets.push_back(frames[i]);
        AddDatasets(datasets, FALSE, entry->m_userValue);
    }
    // Positions have changed, so a walk has to begin again with First.
    m_cursor = -1;
    return result;
}

CKoDicomCommunicationTransferListEntry* CKoDicomCommunicationTransferList::First(const CKoDicomServerEntry* server,
                                                                                 Ko::Dicom::IAssociation* association,
                                                                                 CKoDicomLogging* log,
                                                                                 BOOL skipPreparation,
                                                                                 BOOL explicitSyntax)
{
    // Next advances before it looks, so -1 makes it begin at index 0.
    m_cursor = -1;
    return Next(server, association, log, skipPreparation, explicitSyntax);
}

// Returns the next entry that is ready to send, or null at the end of the list and also when
// preparation asks to stop. Entries that fail alone are finished and passed over: if entry 0 fails
// with 0 and entry 1 succeeds, the first call returns entry 1 and leaves the cursor there.
CKoDicomCommunicationTransferListEntry* CKoDicomCommunicationTransferList::Next(const CKoDicomServerEntry* server,
                                                                                Ko::Dicom::IAssociation* association,
                                                                                CKoDicomLogging* log,
                                                                                BOOL skipPreparation,
                                                                                BOOL explicitSyntax)
{
    if (m_entries.empty()) {
        OSPLastError = OSPTranslate("There were no images to transfer");
        return nullptr;
    }
    for (++m_cursor; m_cursor < GetCount(); ++m_cursor) {
        CKoDicomCommunicationTransferListEntry* entry = GetAt(m_cursor);
        const int prepared = entry->PrepareForTransfer(server, association, log, skipPreparation, explicitSyntax);
        if (prepared > 0)
            return entry;
        if (prepared < 0)
            return nullptr;
        FinishEntry(server, log, entry);
    }
    return nullptr;
}

BOOL CKoDicomCommunicationTransferList::FinishEntry(const CKoDicomServerEntry* server, CKoDicomLogging* log,
                                                    CKoDicomCommunicationTransferListEntry* entry)
{
    if (!entry)
        return FALSE;
    // The callback runs before the dataset is released and can still read it. Releasing keeps only
    // the datasets in work in memory; a file entry can be loaded again, while an entry without a
    // path cannot.
    if (m_completion)
        m_completion(server, log, entry, m_completionValue);
    entry->m_dataset = Dataset(nullptr);
    return TRUE;
}

// Destroys the entries, so pointers handed out earlier become invalid. The callbacks stay
// installed.
void CKoDicomCommunicationTransferList::Clear()
{
    m_entries.clear();
    m_cursor = -1;
}

namespace {

void LogEntryLines(CKoDicomLogging& log, int indent, const CKoDicomCommunicationTransferListEntry& entry)
{
    const auto yesNo = [](bool value) { return OSPTranslate(value ? "Yes" : "No"); };
    if (!entry.m_filePath.IsEmpty())
        log.LogTextIndented(indent, TransferListFormat("Filename: %s", entry.m_filePath.GetString()));
    log.LogTextIndented(indent, TransferListFormat("Dataset is loaded: %s", yesNo(!!entry.m_dataset).GetString()));
    log.LogTextIndented(indent, TransferListFormat("SOP Instance UID: %s", entry.m_sopInstanceUid.GetString()));
    log.LogTextIndented(indent, TransferListFormat("SOP Class UID: %s", entry.m_sopClassUid.GetString()));
    // The mapped class is shown only once it is set and differs from the class of the dataset.
    if (!entry.m_transferSopClassUid.IsEmpty() && entry.m_transferSopClassUid.CompareNoCase(entry.m_sopClassUid) != 0)
        log.LogTextIndented(indent, TransferListFormat("SOP Class UID (Mapped): %s", entry.m_transferSopClassUid.GetString()));
    log.LogTextIndented(indent, TransferListFormat("Modality: %s", entry.m_modality.GetString()));
}

}  // namespace

void LogTransferList(CKoDicomLogging& log, int indent, const char* title, const CKoDicomCommunicationTransferList* list)
{
    if (!log.IsOpen())
        return;
    log.LogTextIndented(indent, title ? title : "");
    if (!list) {
        log.LogTextIndented(indent + 5, "NULL Transfer List");
        return;
    }
    log.LogTextIndented(indent + 5, TransferListFormat("%lu entries", static_cast<unsigned long>(list->GetCount())));
    for (int i = 0; i < list->GetCount(); ++i) {
        // Numbering starts at 1 and is padded to two digits, so index 0 is shown as "01: ".
        log.LogTextIndented(indent + 10, TransferListFormat("%02lu: ", static_cast<unsigned long>(i + 1)));
        LogEntryLines(log, indent + 15, *list->GetAt(i));
    }
}

void LogTransferEntry(CKoDicomLogging& log, int indent, const char* title,
                      const CKoDicomCommunicationTransferListEntry* entry)
{
    if (!log.IsOpen())
        return;
    log.LogTextIndented(indent, title ? title : "");
    if (!entry) {
        log.LogTextIndented(indent + 5, "NULL Transfer Entry");
        return;
    }
    LogEntryLines(log, indent + 5, *entry);
    log.LogTextIndented(indent + 5, TransferListFormat("Transfer Syntax: %s", entry->m_transferSyntaxUid.GetString()));
    // The syntax chosen for the transfer and the one recorded in the dataset are logged side by
    // side, since they can differ, for example between the two JPEG 2000 syntaxes.
    log.LogTextIndented(indent + 5, TransferListFormat("Transfer Syntax in DS: %s",
                                           GetDicomString(entry->m_dataset, kTransferSyntaxUid).GetString()));
    log.LogTextIndented(indent + 5, TransferListFormat("Transfer Status: %s",
                                           GetTransferResultText(entry->m_status, entry->m_statusText).GetString()));
    log.LogDataset(indent + 5, "Transfer DS", entry->m_dataset, TRUE);
}
