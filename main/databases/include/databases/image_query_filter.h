// Local image queries: a filter is an image entry with the keys to match
// filled and everything else empty. CImageEntryFilter holds what is worked
// out once per query (which keys are present, which are patterns), and
// CImageQueryExtras what an entry cannot hold (the study date range, the
// whole modality list).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Ko/DicomDataset.h"
#include "databases/image_entry.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"

class CKRMDatabaseImages;
class CKoDicomImageWrapperList;

struct KRMKeyFlags {
    BOOL present = FALSE;
    BOOL wild = FALSE;
};

class CImageEntryFilter {
public:
    void Set(const _KRMImageEntry& filter);

    BOOL m_empty = TRUE;
    BOOL m_anyWild = FALSE;
    KRMKeyFlags m_studyUid, m_seriesUid, m_sopUid, m_sopClassUid, m_patientId, m_otherPatientIds, m_sex,
        m_accessionNumber, m_studyId, m_studyDescription, m_referringPhysician, m_modality, m_seriesNumber,
        m_seriesDescription, m_instanceNumber, m_imageType, m_acquisitionNumber, m_species, m_breed;
    BOOL m_namePresent = FALSE;
    BOOL m_nameWild = FALSE;
    CString m_familyName;
    CString m_givenName;
    BOOL m_familyPresent = FALSE, m_familyWild = FALSE;
    BOOL m_givenPresent = FALSE, m_givenWild = FALSE;
    BOOL m_modalityList = FALSE;
    BOOL m_birthDate = FALSE, m_studyDate = FALSE, m_seriesDate = FALSE, m_acquisitionDate = FALSE,
         m_contentDate = FALSE;
    BOOL m_teeth = FALSE;
};

class CImageQueryExtras {
public:
    void Clear();
    // Stores the text and rebuilds the list: split at "\" and ";", trimmed,
    // empty parts skipped.
    void SetModalities(const char* text);

    DATE m_dateFrom = 0;
    DATE m_dateTo = 0;
    CStringArray m_modalities;
    CString m_modalityText;
};

// Whether a key text is a pattern under the "Wildcard Support:" setting.
BOOL IsWildKey(const char* text);
// Whether a query's Patient ID finds a stored one by the key's text rule,
// both without the dashes of a nine-character identifier; with "Strip ID
// numbers of all punctuation" on, the stored ID's letters and digits are
// tested as well.
BOOL PatientIdPasses(const KRMKeyFlags& flags, const char* wanted, const char* stored);

BOOL BuildImageQueryFilter(const Ko::Dicom::Dataset& keys, _KRMImageEntry* filter, CImageQueryExtras* extras);
BOOL MatchImageEntry(const _KRMImageEntry* filter, const CImageEntryFilter* flags, const _KRMImageEntry* candidate,
                     BOOL fast, const CImageQueryExtras* extras);
// A dataset of the entry's class with its fields; empty when the entry
// gives no class.
Ko::Dicom::Dataset BuildDatasetFromImageEntry(const _KRMImageEntry& entry);

// Whether the datasets made of the two entries (BuildDatasetFromImageEntry)
// hold the same elements at every one of the tags, told from the entries
// alone; FALSE also when that cannot be told without making them.
BOOL SameEntryDatasetElements(const _KRMImageEntry& a, const _KRMImageEntry& b, const uint32_t* tags, size_t count);

// The same for one set of tags asked of many pairs of entries: which of the
// entry's fields make those elements is worked out once.
class CEntryElementsComparer {
public:
    CEntryElementsComparer(const uint32_t* tags, size_t count);
    // Each run of the entries' bytes it weighs compared at once (the fields
    // asked for mostly lie side by side).
    BOOL Same(const _KRMImageEntry& a, const _KRMImageEntry& b) const;
    // The same, each field on its own (as SameEntryDatasetElements tells it).
    BOOL SameFieldByField(const _KRMImageEntry& a, const _KRMImageEntry& b) const;
    BOOL IsFor(const uint32_t* tags, size_t count) const;
    // The runs Same weighs of every pair, and those it weighs besides where
    // the first entry's class field begins with its end or its teeth are set
    // (an entry held in another form is weighed by them as Same would).
    const std::vector<std::pair<size_t, size_t>>& Runs() const { return m_runs; }
    const std::vector<std::pair<size_t, size_t>>& ModalityRuns() const { return m_modalityRuns; }

private:
    std::vector<uint32_t> m_tags;
    uint32_t m_fields = 0;  // a bit for each text field, then each date
    // The runs of bytes Same weighs of every pair (offset, length), and
    // those it weighs only where the class is told by the modality or teeth
    // are set.
    std::vector<std::pair<size_t, size_t>> m_runs;
    std::vector<std::pair<size_t, size_t>> m_modalityRuns;
};

// The same datasets for the many entries of one query: each class's dataset
// as its IOD prepares it is made once and copied for every entry, since
// preparing it costs more than setting all the entry's own values. One
// query's own, not shared between threads.
class CImageEntryDatasetBuilder {
public:
    Ko::Dicom::Dataset Build(const _KRMImageEntry& entry);
    // Only the elements Build's dataset holds at the tags, as it holds them;
    // null when the entry's species, breed or teeth are set (their codes go
    // into sequences) or its class's dataset holds sequence items.
    Ko::Dicom::Dataset BuildAt(const _KRMImageEntry& entry, const uint32_t* tags, size_t count);
    // As BuildAt, into a dataset given: each tag asked for ends up as Build's
    // dataset holds it there (absent where that one lacks it), and every
    // other element of it stays as it was. FALSE, with nothing changed,
    // where BuildAt gives null.
    BOOL BuildInto(const _KRMImageEntry& entry, const Ko::Dicom::Dataset& part, const uint32_t* tags, size_t count);
    // Whether Build gives the entry a dataset, and one without a query level
    // (which a result list would have to read to take the answer).
    BOOL MakesDatasetWithoutLevel(const _KRMImageEntry& entry);
    // TRUE with the text GetDicomString reads of Build's dataset at the tag
    // and the element's VR, told without making an element, where the tag is
    // a text field's, the class's or a date's or time's there and its
    // element holds texts; FALSE where BuildAt gives
    // null or the text cannot be told so.
    BOOL TextAt(const _KRMImageEntry& entry, uint32_t tag, BOOL allValues, const char* separator, CString& text,
                uint16_t& vr);

private:
    const Ko::Dicom::Dataset& PreparedFor(const CString& sopClass);

    // Beyond this many texts and dates differing from the last entry made in
    // full, setting every field is as quick as copying that one's dataset.
    static constexpr int kMostDifferingFields = 8;
    struct Made {
        bool any = false;  // an entry made in full
        _KRMImageEntry entry{};
        Ko::Dicom::Dataset dataset{nullptr};  // the builder's own copy
    };
    std::unordered_map<std::string, Ko::Dicom::Dataset> m_prepared;
    // The classes BuildAt met, told by the entry's fields: it is asked for
    // a few elements of each of thousands of entries of a few classes.
    struct Kind {
        char sopClassUid[sizeof(_KRMImageEntry::sopClassUid)];
        char modality[sizeof(_KRMImageEntry::modality)];
        CString sopClass;
        Ko::Dicom::Dataset prepared{nullptr};
        bool hasItems = false;
        // The last element made of each tag, and the bytes of the entry's
        // field that made it (none for the class's own).
        struct Told {
            uint32_t tag;
            std::string source;
            Ko::Dicom::Element element;  // empty: the tag is absent
            uint32_t hits = 0;
            uint32_t misses = 0;
        };
        static constexpr size_t kToldKept = 64;
        std::vector<Told> told;
        // Whether the element of each text field (in the order they are
        // set), of the class and of each date and time holds texts (0: not
        // learned yet), and its VR.
        struct Learned {
            signed char holdsTexts = 0;
            uint16_t vr = 0;
        };
        std::array<Learned, 24 + 1 + 5 * 2> elements{};  // 24 fields at most, the class, the dates
    };
    // The kind of the entry (kept, or `met` when too many are), or null when
    // BuildAt gives null for it. `met` is made only for a kind not kept: a
    // list asks the kind of every text it reads, and a kind is large.
    Kind* KindFor(const _KRMImageEntry& entry, std::unique_ptr<Kind>& met);
    static constexpr size_t kKindsKept = 8;
    std::vector<Kind> m_kinds;
    std::unordered_map<std::string, Made> m_made;
    // BuildInto's tags done so far, kept between calls for its room alone:
    // a list reads its rows a tag or two at a time.
    std::vector<uint32_t> m_done;
};
BOOL AddImageToWrapperList(CKRMDatabaseImages* images, const _KRMImageEntry* entry, CKoDicomImageWrapperList* list,
                           const char* serverTitle, const char* folder, BOOL stamps);
