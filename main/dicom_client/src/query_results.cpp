#include "dicom_client/query_results.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/person_names.h"
#include "deferred_query_dataset.h"

namespace {

using Ko::Dicom::Dataset;

constexpr uint32_t kQueryResultsLevel = 0x00080052;
constexpr uint32_t kQueryResultsStudyUid = 0x0020000D;
constexpr uint32_t kQueryResultsSeriesUid = 0x0020000E;
constexpr uint32_t kQueryResultsSopInstanceUid = 0x00080018;
constexpr uint32_t kQueryResultsModality = 0x00080060;
constexpr uint32_t kModalitiesInStudy = 0x00080061;
constexpr uint32_t kModalityTags[] = {kQueryResultsModality, kModalitiesInStudy};
constexpr uint32_t kQueryResultsPatientName = 0x00100010;
constexpr const char* kMarkerStudyUid = "11.22.33.44.55.66.77.88.99.123456789";
constexpr const char* kMarkerPatientName = "NotAllRecordsReturned^NotAllRecordsReturned";

const std::vector<uint32_t> kPatientAttributes = {
    0x00101000, 0x00101001, 0x00100020, 0x00101005, 0x00101060, 0x00100010, 0x00101081, 0x00102160,
    0x00101080, 0x00102180, 0x00101040, 0x00101010, 0x00100030, 0x00100032, 0x001021F0, 0x00100040,
    0x00101020, 0x00102154, 0x00101030, 0x00102150, 0x00104000, 0x001021B0};
const std::vector<uint32_t> kStudyAttributes = {kQueryResultsStudyUid,  0x00080020, 0x00080030, 0x00080050,
                                                0x00080061, 0x00080090, 0x00081030, 0x00200010};
const std::vector<uint32_t> kSeriesAttributes = {kQueryResultsStudyUid,  kQueryResultsSeriesUid, 0x00180015, kQueryResultsModality,
                                                 0x00200011, 0x00080021, 0x00080031, 0x0008103E};
const std::vector<uint32_t> kImageAttributes = {kQueryResultsStudyUid,  kQueryResultsSeriesUid, kQueryResultsSopInstanceUid, 0x00200013,
                                                0x00200012, 0x00080022, 0x00080032,      0x00080023,
                                                0x00080033, 0x00204000, 0x00080008};
// What a study node merges from each answer besides its modalities.
const std::vector<uint32_t> kPatientAndStudyAttributes = [] {
    std::vector<uint32_t> tags(kPatientAttributes);
    tags.insert(tags.end(), kStudyAttributes.begin(), kStudyAttributes.end());
    return tags;
}();

const uint32_t kCheckedPatientAndStudy[] = {0x00100020, 0x00100010, 0x00100030, 0x00100040, 0x00080020,
                                            0x00080030, 0x00081030, 0x00200010, 0x00080050};
const uint32_t kCheckedSeries[] = {0x00200011, 0x00080021, 0x00080031, kQueryResultsModality, 0x00180015, 0x0008103E};

// A missing attribute goes; a value the node already has stays; otherwise
// the answer's element is taken.
void MergeAttributes(const Dataset& result, const Dataset& node, const std::vector<uint32_t>& tags)
{
    if (!result || !node || result.Get() == node.Get())
        return;
    for (uint32_t tag : tags) {
        const Ko::Dicom::Element element = result.GetElement(tag);
        if (!element) {
            node.Remove(tag);
            continue;
        }
        if (!IsElementEmpty(node.GetElement(tag), TRUE))
            continue;
        node.Remove(tag);
        node.Insert(element.Clone());
    }
}

void AddModalityTextToStudyDataset(const Dataset& study, const CString& modality)
{
    if (!!study && !modality.IsEmpty())
        AddModalitiesInStudy(study, modality, TRUE, FALSE);
}

void AddModalityToStudyDataset(const Dataset& study, const Dataset& result)
{
    if (!study || !result)
        return;
    CString modality = GetDicomString(result, kQueryResultsModality, TRUE, "\\");
    if (modality.IsEmpty())
        modality = GetDicomString(result, kModalitiesInStudy, TRUE, "\\");
    AddModalityTextToStudyDataset(study, modality);
}

void AddModalityToStudy(const QueryStudy* study, const Dataset& result)
{
    if (study)
        AddModalityToStudyDataset(study->m_dataset, result);
}

// A level other than the expected one refuses the result; no level is fine.
bool LevelAllows(const Dataset& dataset, const char* level)
{
    if (!dataset.Contains(kQueryResultsLevel) || IsElementEmpty(dataset.GetElement(kQueryResultsLevel), TRUE))
        return true;
    return IsQueryRetrieveLevel(dataset, level) != FALSE;
}

void SpeakForLevel(const Dataset& dataset, const char* level)
{
    if (dataset.Contains(kQueryResultsLevel))
        SetDicomString(dataset, kQueryResultsLevel, level, FALSE);
}

// The copy handed to the level below speaks for that level.
Dataset CopyForLevel(const Dataset& dataset, const char* level)
{
    Dataset copy = dataset.Clone();
    SpeakForLevel(copy, level);
    return copy;
}

// A study's series and a series' images are mostly a few, which are found
// sooner by looking through them than by an index: the index holds a list's
// entries only once there are more than a few, and then every one.
constexpr size_t kFewEntries = 8;

const CString& UidOf(const QueryStudy& study) { return study.m_studyUid; }
const CString& UidOf(const QuerySeries& series) { return series.m_seriesUid; }
const CString& UidOf(const QueryImage& image) { return image.m_sopInstanceUid; }

// The UID as a text or as a string: a query looks up each of its thousands
// of answers by the texts it already has.
template <typename Entry>
Entry* FindIn(const std::vector<std::unique_ptr<Entry>>& entries, const CQueryUidIndex& index, std::string_view uid)
{
    if (index.empty()) {
        for (const std::unique_ptr<Entry>& entry : entries)
            if (UidOf(*entry).str() == uid)
                return entry.get();
        return nullptr;
    }
    // A query's answers mostly come study by study and series by series:
    // the entry added last is mostly the one named, found by one comparison
    // where the index would be looked up. A UID is in a list once, so it is
    // the entry the index holds.
    if (!entries.empty() && UidOf(*entries.back()).str() == uid)
        return entries.back().get();
    const size_t found = index.Find(uid, [&](size_t at) -> const std::string& { return UidOf(*entries[at]).str(); });
    return found == CQueryUidIndex::npos ? nullptr : entries[found].get();
}

template <typename Entry>
Entry* FindIn(const std::vector<std::unique_ptr<Entry>>& entries, const CQueryUidIndex& index, const char* uid)
{
    return uid ? FindIn<Entry>(entries, index, std::string_view(uid)) : nullptr;
}

// Every entry of the list into its index, once it holds more than a few.
template <typename Entry>
void IndexAll(const std::vector<std::unique_ptr<Entry>>& entries, CQueryUidIndex& index)
{
    index.clear();
    if (entries.size() <= kFewEntries)
        return;
    index.reserve(entries.size() * 2);
    for (size_t i = 0; i < entries.size(); ++i)
        index.Add(UidOf(*entries[i]).str(), i);
}

// The list's last entry, just added, into its index when the list keeps one.
template <typename Entry>
void IndexLast(const std::vector<std::unique_ptr<Entry>>& entries, CQueryUidIndex& index)
{
    if (!index.empty()) {
        index.Add(UidOf(*entries.back()).str(), entries.size() - 1);
        return;
    }
    IndexAll(entries, index);
}

bool InSkipList(const std::vector<CString>& skip, const CString& uid)
{
    return std::any_of(skip.begin(), skip.end(), [&](const CString& s) { return s.CompareNoCase(uid) == 0; });
}

void CompareTexts(const Dataset& local, const Dataset& server, const uint32_t* tags, size_t count,
                  std::vector<CString>& messages)
{
    for (size_t i = 0; i < count; ++i) {
        const CString mine = GetDicomString(local, tags[i], TRUE, "\\");
        const CString theirs = GetDicomString(server, tags[i], TRUE, "\\");
        if (mine == theirs)
            continue;
        CString text;
        text.Format("%s mismatch (%s) to (%s)", FormatTagWithName(tags[i]).GetString(), mine.GetString(),
                    theirs.GetString());
        if (std::find(messages.begin(), messages.end(), text) == messages.end())
            messages.push_back(text);
    }
}

BOOL Finish(const std::vector<CString>& messages, CString& message, const char* separator)
{
    message.Empty();
    for (size_t i = 0; i < messages.size(); ++i) {
        if (i > 0)
            message += separator ? separator : "";
        message += messages[i];
    }
    return messages.empty();
}

}  // namespace

namespace {

// The one record of each server named, kept for the process.
const _KoDICOMServerIdentifier* KeptServerRecord(uint32_t id, const char* name, const char* aeTitle)
{
    static std::mutex lock;
    static std::deque<_KoDICOMServerIdentifier> records;
    static thread_local const _KoDICOMServerIdentifier* last = nullptr;
    const auto same = [&](const _KoDICOMServerIdentifier& kept) {
        return kept.id == id && kept.name.str() == name && kept.aeTitle.str() == aeTitle;
    };
    if (last && same(*last))
        return last;
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = std::find_if(records.begin(), records.end(), same);
    if (found != records.end()) {
        last = &*found;
    } else {
        records.push_back({id, CString(name), CString(aeTitle)});
        last = &records.back();
    }
    return last;
}

}  // namespace

const _KoDICOMServerIdentifier* CQueryResultServers::Record(uint32_t id, const char* name, const char* aeTitle)
{
    return KeptServerRecord(id, name ? name : "", aeTitle ? aeTitle : "");
}

void CQueryResultServers::Add(uint32_t id, const char* name, const char* aeTitle) { Add(Record(id, name, aeTitle)); }

void CQueryResultServers::Add(const _KoDICOMServerIdentifier* record)
{
    if (!m_first)
        m_first = record;
    else
        m_more.push_back(record);
}

void CQueryResultServers::push_back(const _KoDICOMServerIdentifier& server)
{
    Add(server.id, server.name.GetString(), server.aeTitle.GetString());
}

void CQueryResultServers::clear()
{
    m_first = nullptr;
    std::vector<const _KoDICOMServerIdentifier*>().swap(m_more);
}

void CKoDicomQueryRetrieveResults_BaseEntry::Reset()
{
    if (!!m_dataset)
        m_dataset.Clear();
    m_dataset = Dataset(nullptr);
    m_servers.clear();
}

namespace {

// The server of that record added to the node unless it has it. A node
// holding the very record has it, found without comparing texts: each of a
// query's thousands of answers names the one its node has, and the record is
// looked up once for the nodes an answer names.
void AddServerRecord(CKoDicomQueryRetrieveResults_BaseEntry& node, const _KoDICOMServerIdentifier* record)
{
    if (node.m_servers.Holds(record) || node.HasServer(record->id, record->name, record->aeTitle))
        return;
    node.m_servers.Add(record);
}

}  // namespace

void CKoDicomQueryRetrieveResults_BaseEntry::AddServer(uint32_t id, const char* name, const char* aeTitle)
{
    AddServerRecord(*this, CQueryResultServers::Record(id, name, aeTitle));
}

CString CKoDicomQueryRetrieveResults_BaseEntry::GetServerNames() const
{
    if (m_servers.empty())
        return "<No Servers>";
    CString names;
    for (size_t i = 0; i < m_servers.size(); ++i) {
        if (i > 0)
            names += ", ";
        names += m_servers[i].name;
    }
    return names;
}

int CKoDicomQueryRetrieveResults_BaseEntry::FindServer(uint32_t id, const char* name, const char* aeTitle) const
{
    for (size_t i = 0; i < m_servers.size(); ++i) {
        const auto& s = m_servers[i];
        if (s.id == id && s.name.CompareNoCase(name ? name : "") == 0 && s.aeTitle.CompareNoCase(aeTitle ? aeTitle : "") == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int CKoDicomQueryRetrieveResults_BaseEntry::FindServerByNameAndAE(const char* name, const char* aeTitle) const
{
    for (size_t i = 0; i < m_servers.size(); ++i) {
        const auto& s = m_servers[i];
        if (s.name.CompareNoCase(name ? name : "") == 0 && s.aeTitle.CompareNoCase(aeTitle ? aeTitle : "") == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int CKoDicomQueryRetrieveResults_BaseEntry::FindServerByName(const char* name) const
{
    for (size_t i = 0; i < m_servers.size(); ++i) {
        if (m_servers[i].name.CompareNoCase(name ? name : "") == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int CKoDicomQueryRetrieveResults_BaseEntry::FindServerByMask(uint32_t mask) const
{
    for (size_t i = 0; i < m_servers.size(); ++i) {
        if ((m_servers[i].id & mask) != 0)
            return static_cast<int>(i);
    }
    return -1;
}

CString CKoDicomQueryRetrieveResults_BaseEntry::GetServerName(int index) const
{
    const size_t at = index < 0 ? 0 : static_cast<size_t>(index);
    return at < m_servers.size() ? m_servers[at].name : CString();
}

const _KoDICOMServerIdentifier* CKoDicomQueryRetrieveResults_BaseEntry::GetServerByMask(uint32_t mask) const
{
    const int at = FindServerByMask(mask);
    return at < 0 ? nullptr : &m_servers[static_cast<size_t>(at)];
}

const _KoDICOMServerIdentifier* CKoDicomQueryRetrieveResults_BaseEntry::GetServerRecord(uint32_t id, const char* name,
                                                                                        const char* aeTitle) const
{
    const int at = FindServer(id, name, aeTitle);
    return at < 0 ? nullptr : &m_servers[static_cast<size_t>(at)];
}

const _KoDICOMServerIdentifier* CKoDicomQueryRetrieveResults_BaseEntry::GetServerRecordByName(const char* name) const
{
    const int at = FindServerByName(name);
    return at < 0 ? nullptr : &m_servers[static_cast<size_t>(at)];
}

const _KoDICOMServerIdentifier* CKoDicomQueryRetrieveResults_BaseEntry::GetFirstServer() const
{
    return m_servers.empty() ? nullptr : &m_servers.front();
}

CKoDicomQueryRetrieveResults_ImageEntry::CKoDicomQueryRetrieveResults_ImageEntry(
    CKoDicomQueryRetrieveResults_SeriesEntry& series)
    : CKoDicomQueryRetrieveResults_BaseEntry(kImageKind), m_studyUid(series.m_studyUid), m_seriesUid(series.m_seriesUid)
{
}

void CKoDicomQueryRetrieveResults_ImageEntry::Reset()
{
    CKoDicomQueryRetrieveResults_BaseEntry::Reset();
    m_sopInstanceUid.Empty();
}

void CKoDicomQueryRetrieveResults_SeriesEntry::Reset()
{
    CKoDicomQueryRetrieveResults_BaseEntry::Reset();
    m_images.clear();
    m_imageIndex.clear();
    m_studyUid.Empty();
    m_seriesUid.Empty();
}

void CKoDicomQueryRetrieveResults_StudyEntry::Reset()
{
    CKoDicomQueryRetrieveResults_BaseEntry::Reset();
    m_series.clear();
    m_seriesIndex.clear();
    m_studyUid.Empty();
}

void CKoDicomQueryRetrieveResultsAccumulator_PatientEntry::Reset()
{
    CKoDicomQueryRetrieveResults_BaseEntry::Reset();
    m_studies.clear();
}

BOOL CKoDicomQueryRetrieveResultsMap::AddStudyQueryResult(const Dataset& dataset, DWORD source, const char* title,
                                                          const char* folder)
{
    return AddStudyResult(this, dataset, source, title, folder);
}

BOOL CKoDicomQueryRetrieveResultsMap::AddSeriesQueryResult(const char* studyUid, const Dataset& dataset, DWORD source,
                                                           const char* title, const char* folder)
{
    return AddSeriesResult(this, studyUid, dataset, source, title, folder);
}

BOOL CKoDicomQueryRetrieveResultsMap::AddImageQueryResult(const char* studyUid, const char* seriesUid,
                                                          const Dataset& dataset, DWORD source, const char* title,
                                                          const char* folder)
{
    return AddImageResult(this, studyUid, seriesUid, dataset, source, title, folder);
}

QueryResultsMap* CreateQueryResultsMap() { return new QueryResultsMap(); }

void ClearQueryResultsMap(QueryResultsMap* map)
{
    if (!map)
        return;
    map->m_studies.clear();
    map->m_studyIndex.clear();
}

void FreeQueryResultsMap(QueryResultsMap* map)
{
    ClearQueryResultsMap(map);
    delete map;
}

QueryStudy* FindStudy(const QueryResultsMap* map, const char* studyUid)
{
    return map ? FindIn(map->m_studies, map->m_studyIndex, studyUid) : nullptr;
}

QueryStudy* FindStudyOf(const QueryResultsMap* map, const Dataset& dataset)
{
    return !!dataset ? FindStudy(map, GetDicomString(dataset, kQueryResultsStudyUid)) : nullptr;
}

QuerySeries* FindSeries(const QueryStudy* study, const char* seriesUid)
{
    return study ? FindIn(study->m_series, study->m_seriesIndex, seriesUid) : nullptr;
}

QuerySeries* FindSeriesOf(const QueryStudy* study, const Dataset& dataset)
{
    return !!dataset ? FindSeries(study, GetDicomString(dataset, kQueryResultsSeriesUid)) : nullptr;
}

QueryImage* FindImage(const QuerySeries* series, const char* sopInstanceUid)
{
    return series ? FindIn(series->m_images, series->m_imageIndex, sopInstanceUid) : nullptr;
}

QueryImage* FindImageOf(const QuerySeries* series, const Dataset& dataset)
{
    return !!dataset ? FindImage(series, GetDicomString(dataset, kQueryResultsSopInstanceUid)) : nullptr;
}

namespace {

// The image node of a series for an answer that names the image. When the
// answer is one of a level above (fromAbove), the node keeps a copy of it that
// speaks for the image level; the copy is made only for a new node, as an
// existing one takes from the answer just the image attributes, which the
// copy would hold the same. An answer handed over and held by no node above
// is that copy itself.
BOOL AddImageNode(QuerySeries* series, const Dataset& dataset, bool fromAbove, bool handedOver, uint32_t id,
                  const char* name, const char* aeTitle)
{
    const CString sopUid = GetDicomString(dataset, kQueryResultsSopInstanceUid);
    if (sopUid.IsEmpty())
        return FALSE;
    QueryImage* image = FindImage(series, sopUid);
    const bool isNew = !image;
    if (isNew) {
        // The series was found by the same UIDs: they are its own texts.
        auto created = std::make_unique<QueryImage>(*series);
        created->m_sopInstanceUid = sopUid;
        created->m_dataset = fromAbove && !handedOver ? CopyForLevel(dataset, "IMAGE") : dataset;
        if (fromAbove && handedOver && created->m_dataset.Contains(kQueryResultsLevel))
            SetDicomString(created->m_dataset, kQueryResultsLevel, "IMAGE", FALSE);
        image = created.get();
        series->m_images.push_back(std::move(created));
        IndexLast(series->m_images, series->m_imageIndex);
    }
    if (!isNew)
        MergeAttributes(dataset, image->m_dataset, kImageAttributes);
    image->AddServer(id, name, aeTitle);
    return TRUE;
}

// The series node of a study, and below it the image the answer names; as
// AddImageNode for an answer of the level above.
BOOL AddSeriesNode(QueryStudy* study, const char* studyUid, const Dataset& dataset, bool fromAbove, bool handedOver,
                   uint32_t id, const char* name, const char* aeTitle)
{
    const CString seriesUid = GetDicomString(dataset, kQueryResultsSeriesUid);
    if (seriesUid.IsEmpty())
        return FALSE;
    QuerySeries* series = FindSeries(study, seriesUid);
    const bool isNew = !series;
    if (isNew) {
        auto created = std::make_unique<QuerySeries>();
        created->m_studyUid = studyUid;
        created->m_seriesUid = seriesUid;
        created->m_dataset = fromAbove ? CopyForLevel(dataset, "SERIES") : dataset;
        series = created.get();
        study->m_series.push_back(std::move(created));
        IndexLast(study->m_series, study->m_seriesIndex);
    }
    // Each node keeps its own level's attributes merged from every answer
    // (a new node holds this one's already).
    if (!isNew)
        MergeAttributes(dataset, series->m_dataset, kSeriesAttributes);
    series->AddServer(id, name, aeTitle);
    // The study's modalities already have this answer's (the same dataset).
    if (!GetDicomString(dataset, kQueryResultsSopInstanceUid).IsEmpty())
        AddImageNode(series, dataset, true, handedOver && series->m_dataset.Get() != dataset.Get(), id, name,
                     aeTitle);
    return TRUE;
}

BOOL AddStudyNode(QueryResultsMap* map, const Dataset& dataset, bool handedOver, uint32_t id, const char* name,
                  const char* aeTitle)
{
    if (!map || !dataset || !LevelAllows(dataset, "STUDY"))
        return FALSE;
    const CString studyUid = GetDicomString(dataset, kQueryResultsStudyUid);
    if (studyUid.IsEmpty())
        return FALSE;
    QueryStudy* study = FindStudy(map, studyUid);
    if (!study) {
        auto created = std::make_unique<QueryStudy>();
        created->m_studyUid = studyUid;
        created->m_dataset = dataset;
        study = created.get();
        map->m_studies.push_back(std::move(created));
        IndexLast(map->m_studies, map->m_studyIndex);
    }
    MergeAttributes(dataset, study->m_dataset, kPatientAttributes);
    MergeAttributes(dataset, study->m_dataset, kStudyAttributes);
    AddModalityToStudy(study, dataset);
    study->AddServer(id, name, aeTitle);
    // A new study keeps the answer itself, and its modalities go into it
    // before the nodes below copy it.
    if (!GetDicomString(dataset, kQueryResultsSeriesUid).IsEmpty())
        AddSeriesNode(study, studyUid, dataset, true, handedOver && study->m_dataset.Get() != dataset.Get(), id, name,
                      aeTitle);
    return TRUE;
}

}  // namespace

namespace {

// How a node whose answers came without datasets makes its dataset: as
// AddStudyNode, AddSeriesNode and AddImageNode make it of the same answers
// handed over one by one. A new study keeps its first answer, with that
// answer's modality in it, and the series and image nodes of that answer
// copy it at that moment; a series or image node first reported by a later
// answer starts from that answer. The answers after the first merge into
// the node.
enum DeferredForm : int {
    kDeferredStudy,
    kDeferredSeries,
    kDeferredSeriesOfNewStudy,
    kDeferredImage,
    kDeferredImageOfNewStudy,
};

Dataset NewStudyDataset(const CDeferredQueryDataset::Answer& first)
{
    const Dataset dataset = first->MakeDataset();
    AddModalityToStudyDataset(dataset, dataset);
    return dataset;
}

// A study node's dataset made of its answers' datasets, each as `make`
// makes it (whole, or only its elements at some tags: every step reads and
// writes each tag on its own).
template <class Make>
Dataset MakeStudyNodeDataset(const CDeferredQueryDataset::Answer& first,
                             const std::vector<CDeferredQueryDataset::Answer>& later, Make make)
{
    const Dataset study = make(first);
    // A study's images mostly share its patient's and study's attributes
    // with the first, and a first without Modalities in Study (as an
    // image's answer comes) that has a Modality gathers them there. Then
    // merging such an answer only takes Modalities in Study away for its
    // modality to put back, and one whose modality went in already
    // changes nothing: only the first answer is made, and the others
    // give their modalities as texts. The first answer of any other kind, and all
    // after it, merge as they are.
    bool gathering = !!study && study.Contains(kQueryResultsModality) && !study.Contains(kModalitiesInStudy);
    if (!gathering)
        AddModalityToStudyDataset(study, study);
    // While gathering, Modality holds every code gathered and Modalities in
    // Study is either the same codes or not there (an answer without a
    // modality takes it away): the codes wait and go in at once, with
    // whether Modalities in Study stays, when the gathering ends.
    CStringArray waiting;
    CStringArray codes;  // of one answer, its room used again
    bool listed = false;  // whether Modalities in Study is there
    const auto gather = [&](const CString& modality) {
        listed = !modality.IsEmpty();
        if (!listed)
            return;
        SplitModalityCodes(modality, codes);
        waiting.Append(codes);
    };
    const auto putGathered = [&] {
        if (waiting.GetSize() > 0 || listed)
            AddModalityCodesInStudy(study, waiting, TRUE, FALSE);
        if (!listed)
            study.Remove(kModalitiesInStudy);
    };
    // The answers whose modalities went in.
    std::vector<const IDeferredQueryAnswer*> gathered;
    const auto isGathered = [&](const IDeferredQueryAnswer& answer) {
        return std::any_of(gathered.begin(), gathered.end(), [&](const IDeferredQueryAnswer* g) {
            return answer.SameElementsAt(*g, kModalityTags, std::size(kModalityTags)) != FALSE;
        });
    };
    if (gathering) {
        CString modality = GetDicomString(study, kQueryResultsModality, TRUE, "\\");
        if (modality.IsEmpty())
            modality = GetDicomString(study, kModalitiesInStudy, TRUE, "\\");
        gather(modality);
        if (listed)
            gathered.push_back(first.get());
    }
    for (const CDeferredQueryDataset::Answer& answer : later) {
        if (gathering && answer->SameElementsAt(*first, kPatientAndStudyAttributes.data(),
                                                kPatientAndStudyAttributes.size())) {
            if (listed && isGathered(*answer))
                continue;
            CString modality = answer->GetElementText(kQueryResultsModality, "\\");
            if (modality.IsEmpty())
                modality = answer->GetElementText(kModalitiesInStudy, "\\");
            gather(modality);
            // An answer without a modality leaves none gathered, and the
            // next one puts them back whatever it holds.
            if (listed)
                gathered.push_back(answer.get());
            continue;
        }
        if (gathering)
            putGathered();
        gathering = false;
        const Dataset result = make(answer);
        MergeAttributes(result, study, kPatientAttributes);
        MergeAttributes(result, study, kStudyAttributes);
        AddModalityToStudyDataset(study, result);
    }
    if (gathering)
        putGathered();
    return study;
}

Dataset MakeDeferredNodeDataset(int form, const CDeferredQueryDataset::Answer& first,
                                const std::vector<CDeferredQueryDataset::Answer>& later)
{
    switch (form) {
    case kDeferredStudy: {
        return MakeStudyNodeDataset(first, later,
                                    [](const CDeferredQueryDataset::Answer& answer) { return answer->MakeDataset(); });
    }
    case kDeferredSeries:
    case kDeferredSeriesOfNewStudy:
    case kDeferredImage:
    case kDeferredImageOfNewStudy: {
        const bool series = form == kDeferredSeries || form == kDeferredSeriesOfNewStudy;
        // The node's own dataset, never shared: no copy of it is needed.
        const Dataset node = form == kDeferredSeriesOfNewStudy || form == kDeferredImageOfNewStudy
                                 ? NewStudyDataset(first)
                                 : first->MakeDataset();
        SpeakForLevel(node, series ? "SERIES" : "IMAGE");
        for (const CDeferredQueryDataset::Answer& answer : later)
            MergeAttributes(answer->MakeDataset(), node, series ? kSeriesAttributes : kImageAttributes);
        return node;
    }
    default:
        return Dataset(nullptr);
    }
}

// A study node's elements told without making its dataset: its modalities,
// and when an answer after the first merged into it, every attribute of its
// patient and study (all that answers after the first may change), worked
// out of the answers' elements at those tags alone; each other element of
// it is its first answer's. A list mostly reads a few of each of its
// studies, whose images mostly agree in them.
BOOL TellDeferredNodePart(int form, const CDeferredQueryDataset::Answer& first,
                          const std::vector<CDeferredQueryDataset::Answer>& later, Dataset& part,
                          std::vector<uint32_t>& tags)
{
    if (form != kDeferredStudy || !first)
        return FALSE;
    for (const bool whole : {false, true}) {
        tags.assign(std::begin(kModalityTags), std::end(kModalityTags));
        if (whole)
            for (uint32_t tag : kPatientAndStudyAttributes)
                if (std::find(tags.begin(), tags.end(), tag) == tags.end())
                    tags.push_back(tag);
        bool failed = false;
        bool merged = false;
        part = MakeStudyNodeDataset(first, later, [&](const CDeferredQueryDataset::Answer& answer) {
            merged = merged || answer.get() != first.get();
            const Dataset made = answer->MakeDatasetAt(tags.data(), tags.size());
            failed = failed || !made;
            return made;
        });
        if (failed || !part)
            return FALSE;
        if (!merged)
            return TRUE;
    }
    return TRUE;
}

Dataset DeferredNodeDataset(DeferredForm form, const CDeferredQueryDataset::Answer& answer)
{
    return CDeferredQueryDataset::Create(&MakeDeferredNodeDataset, form, answer, &TellDeferredNodePart);
}

}  // namespace

BOOL CKoDicomQueryRetrieveResultsMap::TakeDeferredStudyQueryResult(std::shared_ptr<const IDeferredQueryAnswer> answer,
                                                                   DWORD source, const char* title,
                                                                   const char* folder)
{
    if (!answer)
        return FALSE;
    // Read into texts this thread keeps, and looked up by the texts
    // themselves: a query adds thousands of answers, and only a node made of
    // one takes a copy of its UID.
    static thread_local CString studyUid, seriesUid, sopUid;
    answer->ReadUids(studyUid, seriesUid, sopUid);
    QueryStudy* study = FindIn(m_studies, m_studyIndex, studyUid.str());
    QuerySeries* series = study ? FindIn(study->m_series, study->m_seriesIndex, seriesUid.str()) : nullptr;
    QueryImage* image = series ? FindIn(series->m_images, series->m_imageIndex, sopUid.str()) : nullptr;
    CDeferredQueryDataset* pendingStudy = study ? CDeferredQueryDataset::PendingOf(study->m_dataset) : nullptr;
    CDeferredQueryDataset* pendingSeries = series ? CDeferredQueryDataset::PendingOf(series->m_dataset) : nullptr;
    CDeferredQueryDataset* pendingImage = image ? CDeferredQueryDataset::PendingOf(image->m_dataset) : nullptr;
    // A node whose dataset was already read, or one that came with its
    // dataset, merges the answer's dataset now; so does an answer that does
    // not reach down to an image.
    if (studyUid.IsEmpty() || seriesUid.IsEmpty() || sopUid.IsEmpty() || (study && !pendingStudy) ||
        (series && !pendingSeries) || (image && !pendingImage))
        return TakeStudyQueryResult(answer->MakeDataset(), source, title, folder);

    const bool newStudy = !study;
    if (newStudy) {
        auto created = std::make_unique<QueryStudy>();
        created->m_studyUid = studyUid;
        created->m_dataset = DeferredNodeDataset(kDeferredStudy, answer);
        study = created.get();
        m_studies.push_back(std::move(created));
        IndexLast(m_studies, m_studyIndex);
    } else {
        pendingStudy->Add(answer);
    }
    const _KoDICOMServerIdentifier* const server = CQueryResultServers::Record(source, title, folder);
    AddServerRecord(*study, server);

    if (!series) {
        auto created = std::make_unique<QuerySeries>();
        created->m_studyUid = studyUid;
        created->m_seriesUid = seriesUid;
        created->m_dataset = DeferredNodeDataset(newStudy ? kDeferredSeriesOfNewStudy : kDeferredSeries, answer);
        // A series mostly has a few images: room for them at once rather
        // than growing by one, two and four.
        created->m_images.reserve(4);
        series = created.get();
        study->m_series.push_back(std::move(created));
        IndexLast(study->m_series, study->m_seriesIndex);
    } else {
        pendingSeries->Add(answer);
    }
    AddServerRecord(*series, server);

    if (!image) {
        // The series was found by the same UIDs: they are its own texts.
        auto created = std::make_unique<QueryImage>(*series);
        created->m_dataset = DeferredNodeDataset(newStudy ? kDeferredImageOfNewStudy : kDeferredImage, answer);
        created->m_sopInstanceUid = sopUid;
        image = created.get();
        series->m_images.push_back(std::move(created));
        IndexLast(series->m_images, series->m_imageIndex);
    } else {
        pendingImage->Add(answer);
    }
    AddServerRecord(*image, server);
    return TRUE;
}

BOOL AddStudyResult(QueryResultsMap* map, const Dataset& dataset, uint32_t id, const char* name, const char* aeTitle)
{
    return AddStudyNode(map, dataset, false, id, name, aeTitle);
}

BOOL CKoDicomQueryRetrieveResultsMap::TakeStudyQueryResult(Dataset dataset, DWORD source, const char* title,
                                                           const char* folder)
{
    return AddStudyNode(this, dataset, true, source, title, folder);
}

BOOL AddSeriesResult(QueryResultsMap* map, const char* studyUid, const Dataset& dataset, uint32_t id,
                     const char* name, const char* aeTitle)
{
    if (!map || !dataset || !LevelAllows(dataset, "SERIES"))
        return FALSE;
    QueryStudy* study = FindStudy(map, studyUid);
    if (!study)
        return FALSE;
    AddModalityToStudy(study, dataset);
    return AddSeriesNode(study, studyUid, dataset, false, false, id, name, aeTitle);
}

BOOL AddImageResult(QueryResultsMap* map, const char* studyUid, const char* seriesUid, const Dataset& dataset,
                    uint32_t id, const char* name, const char* aeTitle)
{
    if (!map || !dataset || !LevelAllows(dataset, "IMAGE"))
        return FALSE;
    QueryStudy* study = FindStudy(map, studyUid);
    if (!study)
        return FALSE;
    AddModalityToStudy(study, dataset);
    QuerySeries* series = FindSeries(study, seriesUid);
    if (!series)
        return FALSE;
    return AddImageNode(series, dataset, false, false, id, name, aeTitle);
}

BOOL AddStudyResults(QueryResultsMap* map, const std::vector<Dataset>& datasets, uint32_t id, const char* name,
                     const char* aeTitle)
{
    BOOL all = TRUE;
    for (const Dataset& d : datasets)
        all = AddStudyResult(map, d, id, name, aeTitle) && all;
    return all;
}

BOOL AddSeriesResults(QueryResultsMap* map, const char* studyUid, const std::vector<Dataset>& datasets, uint32_t id,
                      const char* name, const char* aeTitle)
{
    BOOL all = TRUE;
    for (const Dataset& d : datasets)
        all = AddSeriesResult(map, studyUid, d, id, name, aeTitle) && all;
    return all;
}

BOOL AddImageResults(QueryResultsMap* map, const char* studyUid, const char* seriesUid,
                     const std::vector<Dataset>& datasets, uint32_t id, const char* name, const char* aeTitle)
{
    BOOL all = TRUE;
    for (const Dataset& d : datasets)
        all = AddImageResult(map, studyUid, seriesUid, d, id, name, aeTitle) && all;
    return all;
}

int ListStudies(const QueryResultsMap* map, std::vector<QueryStudy*>& studies)
{
    studies.clear();
    if (map) {
        for (const auto& study : map->m_studies)
            studies.push_back(study.get());
    }
    return static_cast<int>(studies.size());
}

int ListSeries(const QueryStudy* study, std::vector<QuerySeries*>& series)
{
    if (study) {
        for (const auto& s : study->m_series)
            series.push_back(s.get());
    }
    return static_cast<int>(series.size());
}

int ListImages(const QuerySeries* series, std::vector<QueryImage*>& images)
{
    if (series) {
        for (const auto& image : series->m_images)
            images.push_back(image.get());
    }
    return static_cast<int>(images.size());
}

int ListStudyImages(const QueryStudy* study, std::vector<QueryImage*>& images)
{
    if (study) {
        for (const auto& s : study->m_series)
            ListImages(s.get(), images);
    }
    return static_cast<int>(images.size());
}

int CountStudyImages(const QueryStudy* study)
{
    int count = 0;
    if (study) {
        for (const auto& s : study->m_series)
            count += static_cast<int>(s->m_images.size());
    }
    return count;
}

BOOL HasNotAllRecordsMarker(QueryResultsMap* map, BOOL remove)
{
    if (!map)
        return FALSE;
    const QueryStudy* marker = FindStudy(map, kMarkerStudyUid);
    if (!marker)
        return FALSE;
    if (remove) {
        const auto place = std::find_if(map->m_studies.begin(), map->m_studies.end(),
                                        [&](const std::unique_ptr<QueryStudy>& study) { return study.get() == marker; });
        map->m_studies.erase(place);
        // The studies after it moved: an index, when the map keeps one,
        // finds them where they are now.
        if (!map->m_studyIndex.empty())
            IndexAll(map->m_studies, map->m_studyIndex);
    }
    return TRUE;
}

int CountNotAllRecordsMarkers(std::vector<Dataset>& datasets, BOOL remove)
{
    const auto isMarker = [](const Dataset& d) {
        return GetDicomString(d, kQueryResultsStudyUid).CompareNoCase(kMarkerStudyUid) == 0 ||
               GetDicomString(d, kQueryResultsPatientName).CompareNoCase(kMarkerPatientName) == 0;
    };
    const int count = static_cast<int>(std::count_if(datasets.begin(), datasets.end(), isMarker));
    if (remove)
        std::erase_if(datasets, isMarker);
    return count;
}

int FindPatient(const QueryPatients& patients, const Dataset& dataset)
{
    if (!dataset)
        return -1;
    const CString id = GetDicomString(dataset, 0x00100020);
    const CString name = GetDicomString(dataset, kQueryResultsPatientName);
    const DATE birth = GetDicomDate(dataset, 0x00100030);
    const CString sex = GetDicomString(dataset, 0x00100040);
    const CString species = GetPatientSpeciesFromDataset(dataset);
    const CString breed = GetPatientBreedFromDataset(dataset);
    for (size_t i = 0; i < patients.size(); ++i) {
        const QueryPatient& p = *patients[i];
        if (p.m_patientId.CompareNoCase(id) == 0 && p.m_patientName.CompareNoCase(name) == 0 &&
            p.m_birthDate == birth && p.m_patientSex.CompareNoCase(sex) == 0 &&
            p.m_species.CompareNoCase(species) == 0 && p.m_breed.CompareNoCase(breed) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QueryPatient* FindOrAddPatient(QueryPatients& patients, const Dataset& dataset)
{
    if (!dataset)
        return nullptr;
    const int found = FindPatient(patients, dataset);
    if (found >= 0)
        return patients[static_cast<size_t>(found)].get();
    auto patient = std::make_unique<QueryPatient>();
    patient->m_patientId = GetDicomString(dataset, 0x00100020);
    patient->m_patientName = GetDicomString(dataset, kQueryResultsPatientName);
    patient->m_birthDate = GetDicomDate(dataset, 0x00100030);
    patient->m_patientSex = GetDicomString(dataset, 0x00100040);
    patient->m_species = GetPatientSpeciesFromDataset(dataset);
    patient->m_breed = GetPatientBreedFromDataset(dataset);
    patient->m_otherPatientIds = GetDicomString(dataset, 0x00101000);
    patient->m_patientComments = GetDicomString(dataset, 0x00104000);
    patients.push_back(std::move(patient));
    return patients.back().get();
}

void ClearPatients(QueryPatients& patients) { patients.clear(); }

void FreePatients(QueryPatients& patients) { QueryPatients().swap(patients); }

void BuildPatients(QueryPatients& patients, const QueryResultsMap* map)
{
    ClearPatients(patients);
    if (!map)
        return;
    for (const auto& study : map->m_studies) {
        if (!study->m_dataset)
            continue;
        FindOrAddPatient(patients, study->m_dataset)->m_studies.push_back(study.get());
    }
}

void GetPatientCounts(const QueryPatient* patient, int& studies, int& series, int& images)
{
    studies = series = images = 0;
    if (!patient)
        return;
    studies = static_cast<int>(patient->m_studies.size());
    for (const QueryStudy* study : patient->m_studies) {
        series += static_cast<int>(study->m_series.size());
        images += CountStudyImages(study);
    }
}

BOOL CheckResultConsistency(const Dataset& local, const QueryResultsMap* map, const std::vector<CString>& skip,
                            CString& message, const char* separator)
{
    message.Empty();
    const QueryStudy* study = !!local ? FindStudyOf(map, local) : nullptr;
    if (!study)
        return FALSE;
    const CString localSop = GetDicomString(local, kQueryResultsSopInstanceUid);
    const QuerySeries* localSeries = FindSeriesOf(study, local);
    std::vector<CString> messages;
    std::vector<QueryImage*> images;
    ListStudyImages(study, images);
    for (const QueryImage* image : images) {
        if (image->m_sopInstanceUid.CompareNoCase(localSop) == 0 || InSkipList(skip, image->m_sopInstanceUid))
            continue;
        CompareTexts(local, study->m_dataset, kCheckedPatientAndStudy, std::size(kCheckedPatientAndStudy), messages);
        if (localSeries)
            CompareTexts(local, localSeries->m_dataset, kCheckedSeries, std::size(kCheckedSeries), messages);
    }
    return Finish(messages, message, separator);
}

BOOL CheckLocalConsistency(const Dataset& local, const CKoDicomImageWrapperList& images, CString& message,
                           const char* separator)
{
    message.Empty();
    if (!local)
        return FALSE;
    const CString studyUid = GetDicomString(local, kQueryResultsStudyUid);
    const CString seriesUid = GetDicomString(local, kQueryResultsSeriesUid);
    const CString sopUid = GetDicomString(local, kQueryResultsSopInstanceUid);
    std::vector<CString> messages;
    for (INT_PTR i = 0; i < images.GetCount(); ++i) {
        const CKoDicomImageWrapper* other = images.GetAt(i);
        if (!other || !*other || GetDicomString(*other, kQueryResultsStudyUid) != studyUid ||
            GetDicomString(*other, kQueryResultsSopInstanceUid).CompareNoCase(sopUid) == 0)
            continue;
        CompareTexts(local, *other, kCheckedPatientAndStudy, std::size(kCheckedPatientAndStudy), messages);
        if (GetDicomString(*other, kQueryResultsSeriesUid) == seriesUid)
            CompareTexts(local, *other, kCheckedSeries, std::size(kCheckedSeries), messages);
    }
    return Finish(messages, message, separator);
}

BOOL CheckAllResultConsistency(const CKoDicomImageWrapperList& images, const QueryResultsMap* map, CString& message,
                               const char* separator)
{
    message.Empty();
    std::vector<CString> skip;
    for (INT_PTR i = 0; i < images.GetCount(); ++i) {
        if (const CKoDicomImageWrapper* image = images.GetAt(i); image && !!*image)
            skip.push_back(GetDicomString(*image, kQueryResultsSopInstanceUid));
    }
    for (INT_PTR i = 0; i < images.GetCount(); ++i) {
        const CKoDicomImageWrapper* image = images.GetAt(i);
        if (!image || !*image)
            continue;
        if (!CheckResultConsistency(*image, map, skip, message, separator))
            return FALSE;
    }
    return TRUE;
}

BOOL IsInDirectory(const Dataset& directory, const Dataset& result)
{
    if (!directory || !result)
        return FALSE;
    const CString uid = GetDicomString(result, kQueryResultsSopInstanceUid);
    if (uid.IsEmpty())
        return FALSE;
    // Records referencing an instance carry its UID in (0004,1511).
    return !FindDicomElementWithText(directory, 0x00041511, uid) ? FALSE : TRUE;
}
