// The merged answers of several servers to one query, as a tree keyed by
// UIDs: studies own their series, series their images. Each node keeps one
// dataset of the attributes merged from every answer and the servers that
// reported it. Patients are grouped on top, borrowing the studies.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Ko/DicomDataset.h"
#include "databases/query_result_sink.h"
#include "dicom_client/query_node_pool.h"
#include "dicom_client/query_uid_index.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"

class CKoDicomImageWrapperList;

struct _KoDICOMServerIdentifier {
    uint32_t id = 0;  // a bit mask chosen by the caller
    CString name;
    CString aeTitle;
};

// The servers that reported a node, in the order they did. A query's
// thousands of nodes name the same few servers: each record is kept once for
// the process (never freed, so a record's address stays valid), and a node
// holds its first server's record without an allocation of its own.
class CQueryResultServers {
public:
    size_t size() const { return m_first ? 1 + m_more.size() : 0; }
    bool empty() const { return m_first == nullptr; }
    const _KoDICOMServerIdentifier& operator[](size_t at) const { return at == 0 ? *m_first : *m_more[at - 1]; }
    const _KoDICOMServerIdentifier& front() const { return *m_first; }
    void Add(uint32_t id, const char* name, const char* aeTitle);
    // As Add, with the record Record gave for the three.
    void Add(const _KoDICOMServerIdentifier* record);
    // The process's record of that server (the same for the same three),
    // and whether the list holds that very record.
    static const _KoDICOMServerIdentifier* Record(uint32_t id, const char* name, const char* aeTitle);
    bool Holds(const _KoDICOMServerIdentifier* record) const
    {
        return m_first == record || std::find(m_more.begin(), m_more.end(), record) != m_more.end();
    }
    void push_back(const _KoDICOMServerIdentifier& server);
    void clear();

private:
    const _KoDICOMServerIdentifier* m_first = nullptr;
    std::vector<const _KoDICOMServerIdentifier*> m_more;
};

class CKoDicomQueryRetrieveResults_BaseEntry {
public:
    static constexpr uint32_t kPatientKind = 0x11112222;
    static constexpr uint32_t kStudyKind = 0x11112223;
    static constexpr uint32_t kSeriesKind = 0x11112224;
    static constexpr uint32_t kImageKind = 0x11112225;

    explicit CKoDicomQueryRetrieveResults_BaseEntry(uint32_t kind) : m_kind(kind), m_dataset(nullptr) {}
    CKoDicomQueryRetrieveResults_BaseEntry(const CKoDicomQueryRetrieveResults_BaseEntry&) = delete;
    CKoDicomQueryRetrieveResults_BaseEntry& operator=(const CKoDicomQueryRetrieveResults_BaseEntry&) = delete;
    virtual ~CKoDicomQueryRetrieveResults_BaseEntry() = default;
    // A query makes thousands of nodes and lets them go together.
    static void* operator new(size_t size) { return AllocateQueryNode(size); }
    static void operator delete(void* node) noexcept { FreeQueryNode(node); }

    BOOL IsKind(uint32_t kind) const { return m_kind == kind; }
    BOOL IsPatient() const { return IsKind(kPatientKind); }
    BOOL IsStudy() const { return IsKind(kStudyKind); }
    BOOL IsSeries() const { return IsKind(kSeriesKind); }
    BOOL IsImage() const { return IsKind(kImageKind); }
    virtual void Reset();

    void AddServer(uint32_t id, const char* name, const char* aeTitle);
    // ", "-joined, or "<No Servers>".
    CString GetServerNames() const;
    // Names and AE titles compare without letter case; -1 when none.
    int FindServer(uint32_t id, const char* name, const char* aeTitle) const;
    int FindServerByNameAndAE(const char* name, const char* aeTitle) const;
    int FindServerByName(const char* name) const;
    BOOL HasServer(uint32_t id, const char* name, const char* aeTitle) const { return FindServer(id, name, aeTitle) >= 0; }
    BOOL HasServerByNameAndAE(const char* name, const char* aeTitle) const { return FindServerByNameAndAE(name, aeTitle) >= 0; }
    BOOL HasServerByName(const char* name) const { return FindServerByName(name) >= 0; }
    int FindServerByMask(uint32_t mask) const;
    BOOL HasServerInMask(uint32_t mask) const { return FindServerByMask(mask) >= 0; }
    BOOL HasNoServerInMask(uint32_t mask) const { return FindServerByMask(mask) < 0; }
    CString GetServerName(int index) const;
    // Pointers into the node's own list; valid until its servers change.
    const _KoDICOMServerIdentifier* GetServerByMask(uint32_t mask) const;
    const _KoDICOMServerIdentifier* GetServerRecord(uint32_t id, const char* name, const char* aeTitle) const;
    const _KoDICOMServerIdentifier* GetServerRecordByName(const char* name) const;
    const _KoDICOMServerIdentifier* GetFirstServer() const;

    const uint32_t m_kind;
    Ko::Dicom::Dataset m_dataset;
    CQueryResultServers m_servers;
};

class CKoDicomQueryRetrieveResults_SeriesEntry;

class CKoDicomQueryRetrieveResults_ImageEntry : public CKoDicomQueryRetrieveResults_BaseEntry {
public:
    // An image of no series: its study's and series' UIDs are its own.
    CKoDicomQueryRetrieveResults_ImageEntry()
        : CKoDicomQueryRetrieveResults_BaseEntry(kImageKind), m_studyUid(m_ownStudyUid), m_seriesUid(m_ownSeriesUid)
    {
    }
    // An image of that series, which holds it: its study's and series' UIDs
    // are the series' own texts, the same as any answer naming the image
    // gives them. A query holds thousands of images, which need not hold a
    // copy of each.
    explicit CKoDicomQueryRetrieveResults_ImageEntry(CKoDicomQueryRetrieveResults_SeriesEntry& series);
    void Reset() override;

private:
    CString m_ownStudyUid;
    CString m_ownSeriesUid;

public:
    CString& m_studyUid;
    CString& m_seriesUid;
    CString m_sopInstanceUid;
};

class CKoDicomQueryRetrieveResults_SeriesEntry : public CKoDicomQueryRetrieveResults_BaseEntry {
public:
    CKoDicomQueryRetrieveResults_SeriesEntry() : CKoDicomQueryRetrieveResults_BaseEntry(kSeriesKind) {}
    void Reset() override;

    CString m_studyUid;
    CString m_seriesUid;
    // In the order they were first reported; the index finds them by UID
    // once there are more than a few (FindImage looks through fewer).
    std::vector<std::unique_ptr<CKoDicomQueryRetrieveResults_ImageEntry>> m_images;
    CQueryUidIndex m_imageIndex;
};

class CKoDicomQueryRetrieveResults_StudyEntry : public CKoDicomQueryRetrieveResults_BaseEntry {
public:
    CKoDicomQueryRetrieveResults_StudyEntry() : CKoDicomQueryRetrieveResults_BaseEntry(kStudyKind) {}
    void Reset() override;

    CString m_studyUid;
    // As the images of a series.
    std::vector<std::unique_ptr<CKoDicomQueryRetrieveResults_SeriesEntry>> m_series;
    CQueryUidIndex m_seriesIndex;
};

class CKoDicomQueryRetrieveResultsAccumulator_PatientEntry : public CKoDicomQueryRetrieveResults_BaseEntry {
public:
    CKoDicomQueryRetrieveResultsAccumulator_PatientEntry() : CKoDicomQueryRetrieveResults_BaseEntry(kPatientKind) {}
    void Reset() override;

    CString m_patientId;
    CString m_patientName;
    DATE m_birthDate = 0;
    CString m_patientSex;
    CString m_otherPatientIds;
    CString m_species;
    CString m_breed;
    CString m_patientComments;
    std::vector<CKoDicomQueryRetrieveResults_StudyEntry*> m_studies;  // borrowed from the map
};

// The root: studies by Study Instance UID. As a query-result sink the
// source flag is the server identifier, the title its name and the folder
// its AE title.
class CKoDicomQueryRetrieveResultsMap final : public IQueryResultSink {
public:
    CKoDicomQueryRetrieveResultsMap() = default;
    CKoDicomQueryRetrieveResultsMap(const CKoDicomQueryRetrieveResultsMap&) = delete;
    CKoDicomQueryRetrieveResultsMap& operator=(const CKoDicomQueryRetrieveResultsMap&) = delete;

    BOOL AddStudyQueryResult(const Ko::Dicom::Dataset& dataset, DWORD source, const char* title,
                             const char* folder) override;
    BOOL TakeStudyQueryResult(Ko::Dicom::Dataset dataset, DWORD source, const char* title,
                              const char* folder) override;
    // The study, series and image nodes the answer names keep it and make
    // their datasets when first read; nodes already read take its dataset.
    BOOL TakeDeferredStudyQueryResult(std::shared_ptr<const IDeferredQueryAnswer> answer, DWORD source,
                                      const char* title, const char* folder) override;
    BOOL AddSeriesQueryResult(const char* studyUid, const Ko::Dicom::Dataset& dataset, DWORD source,
                              const char* title, const char* folder) override;
    BOOL AddImageQueryResult(const char* studyUid, const char* seriesUid, const Ko::Dicom::Dataset& dataset,
                             DWORD source, const char* title, const char* folder) override;

    // As the images of a series.
    std::vector<std::unique_ptr<CKoDicomQueryRetrieveResults_StudyEntry>> m_studies;
    CQueryUidIndex m_studyIndex;
};

using QueryResultsMap = CKoDicomQueryRetrieveResultsMap;
using QueryStudy = CKoDicomQueryRetrieveResults_StudyEntry;
using QuerySeries = CKoDicomQueryRetrieveResults_SeriesEntry;
using QueryImage = CKoDicomQueryRetrieveResults_ImageEntry;
using QueryPatient = CKoDicomQueryRetrieveResultsAccumulator_PatientEntry;
using QueryPatients = std::vector<std::unique_ptr<QueryPatient>>;

QueryResultsMap* CreateQueryResultsMap();
void ClearQueryResultsMap(QueryResultsMap* map);
void FreeQueryResultsMap(QueryResultsMap* map);

QueryStudy* FindStudy(const QueryResultsMap* map, const char* studyUid);
QueryStudy* FindStudyOf(const QueryResultsMap* map, const Ko::Dicom::Dataset& dataset);
QuerySeries* FindSeries(const QueryStudy* study, const char* seriesUid);
QuerySeries* FindSeriesOf(const QueryStudy* study, const Ko::Dicom::Dataset& dataset);
QueryImage* FindImage(const QuerySeries* series, const char* sopInstanceUid);
QueryImage* FindImageOf(const QuerySeries* series, const Ko::Dicom::Dataset& dataset);

// TRUE when the result was taken. A study or series result that names the
// level below adds a copy there too.
BOOL AddStudyResult(QueryResultsMap* map, const Ko::Dicom::Dataset& dataset, uint32_t id, const char* name,
                    const char* aeTitle);
BOOL AddSeriesResult(QueryResultsMap* map, const char* studyUid, const Ko::Dicom::Dataset& dataset, uint32_t id,
                     const char* name, const char* aeTitle);
BOOL AddImageResult(QueryResultsMap* map, const char* studyUid, const char* seriesUid,
                    const Ko::Dicom::Dataset& dataset, uint32_t id, const char* name, const char* aeTitle);
BOOL AddStudyResults(QueryResultsMap* map, const std::vector<Ko::Dicom::Dataset>& datasets, uint32_t id,
                     const char* name, const char* aeTitle);
BOOL AddSeriesResults(QueryResultsMap* map, const char* studyUid, const std::vector<Ko::Dicom::Dataset>& datasets,
                      uint32_t id, const char* name, const char* aeTitle);
BOOL AddImageResults(QueryResultsMap* map, const char* studyUid, const char* seriesUid,
                     const std::vector<Ko::Dicom::Dataset>& datasets, uint32_t id, const char* name,
                     const char* aeTitle);

int ListStudies(const QueryResultsMap* map, std::vector<QueryStudy*>& studies);
int ListSeries(const QueryStudy* study, std::vector<QuerySeries*>& series);
int ListImages(const QuerySeries* series, std::vector<QueryImage*>& images);
int ListStudyImages(const QueryStudy* study, std::vector<QueryImage*>& images);
int CountStudyImages(const QueryStudy* study);

// The record a server puts in place of the matches it left out.
BOOL HasNotAllRecordsMarker(QueryResultsMap* map, BOOL remove);
int CountNotAllRecordsMarkers(std::vector<Ko::Dicom::Dataset>& datasets, BOOL remove);

void BuildPatients(QueryPatients& patients, const QueryResultsMap* map);
int FindPatient(const QueryPatients& patients, const Ko::Dicom::Dataset& dataset);
QueryPatient* FindOrAddPatient(QueryPatients& patients, const Ko::Dicom::Dataset& dataset);
void ClearPatients(QueryPatients& patients);
void FreePatients(QueryPatients& patients);
void GetPatientCounts(const QueryPatient* patient, int& studies, int& series, int& images);

// TRUE when the local object agrees with what the server reported for its
// study; otherwise the mismatches joined with the separator.
BOOL CheckResultConsistency(const Ko::Dicom::Dataset& local, const QueryResultsMap* map,
                            const std::vector<CString>& skip, CString& message, const char* separator);
BOOL CheckLocalConsistency(const Ko::Dicom::Dataset& local, const CKoDicomImageWrapperList& images,
                           CString& message, const char* separator);
BOOL CheckAllResultConsistency(const CKoDicomImageWrapperList& images, const QueryResultsMap* map,
                               CString& message, const char* separator);
BOOL IsInDirectory(const Ko::Dicom::Dataset& directory, const Ko::Dicom::Dataset& result);
