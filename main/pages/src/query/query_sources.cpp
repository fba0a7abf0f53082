#include "pages/query_sources.h"

#include "configuration/data_sources.h"
#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/image_query_filter.h"
#include "databases/mounted_image_databases.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/query_identifiers.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "utility/teeth_selection.h"

namespace qm::pages {

namespace {

constexpr uint32_t kStudyUidTag = 0x0020000D;
constexpr uint32_t kSeriesUidTag = 0x0020000E;
constexpr uint32_t kPatientIdTag = 0x00100020;

BOOL NamesTooth(const tagOSPTeethSelection* teeth)
{
    return teeth && (teeth->adultTeeth != 0 || teeth->deciduousTeeth != 0);
}

// The source a deferred query asks: the local database, else the additional
// database of the first flag-2 source, else the first source's server.
enum class DeferredSource { None, Local, Additional, Server };

DeferredSource ChooseDeferredSource(const CKoDicomQueryRetrieveResults_BaseEntry& entry, CString& name)
{
    if (entry.HasServerByName(CKRMDatabaseImages::kLocalTitle))
        return DeferredSource::Local;
    if (entry.HasServerByName(kAdditionalDatabaseSourceName)) {
        const _KoDICOMServerIdentifier* source = entry.GetServerByMask(kAdditionalDatabaseSource);
        if (source) {
            name = source->aeTitle;
            return DeferredSource::Additional;
        }
    }
    const _KoDICOMServerIdentifier* first = entry.GetFirstServer();
    if (!first)
        return DeferredSource::None;
    name = first->name;
    return DeferredSource::Server;
}

// The server's answers get the identifier's UIDs where they left them out,
// so they land under the study (series) that was asked about. An answer
// that needs them is copied first: the run's log shows the answers as the
// server sent them.
void MergeIdentifierUids(const Ko::Dicom::Dataset& identifier, std::vector<Ko::Dicom::Dataset>& results,
                         BOOL withSeries)
{
    for (Ko::Dicom::Dataset& result : results) {
        if (!result)
            continue;
        bool copied = false;
        for (uint32_t tag : {kStudyUidTag, kSeriesUidTag}) {
            if (tag == kSeriesUidTag && !withSeries)
                continue;
            if (!GetDicomString(result, tag).IsEmpty())
                continue;
            if (!copied) {
                result = result.Clone();
                copied = true;
            }
            SetDicomString(result, tag, GetDicomString(identifier, tag), TRUE);
        }
    }
}

BOOL AskServer(const CString& name, const Ko::Dicom::Dataset& identifier, std::vector<Ko::Dicom::Dataset>& results,
               CKoDicomLogging* log, BOOL& known, const ServiceResultsArrived& arrived = {})
{
    const CKoDicomServerEntry* server = theDicomServers().FindByName(name);
    known = server != nullptr;
    if (!server)
        return FALSE;
    results.clear();
    const int outcome = arrived ? DicomFindPatientRoot(server, identifier, results, log, nullptr, 0, arrived)
                                : DicomFindPatientRoot(server, identifier, results, log, nullptr, 0);
    return outcome == kServiceSucceeded || !results.empty();
}

// The queries below the study level run in the Patient Root model, whose
// hierarchy needs the patient's unique key: without Patient ID a strict
// server refuses the series and image queries.
void AddPatientUniqueKey(const Ko::Dicom::Dataset& identifier, const QueryStudy& study)
{
    SetQueryKeyPatientID(identifier, GetDicomString(study.m_dataset, kPatientIdTag));
}

DeferredQueryOutcome Outcome(BOOL answered)
{
    return answered ? DeferredQueryOutcome::Answered : DeferredQueryOutcome::Failed;
}

}  // namespace

QuerySourceSelection SelectQuerySources()
{
    QuerySourceSelection selection;
    selection.local = theDataSources.Find(kLocalDatabaseSourceName) >= 0;
    DicomServerList& servers = theDicomServers();
    for (int i = 0; i < servers.GetCount(); ++i) {
        const CKoDicomServerEntry* server = servers.GetAt(i);
        if (server && server->m_enabled && server->IsRetrievalServer() && theDataSources.Find(server->m_name) >= 0)
            selection.servers.push_back(server);
    }
    return selection;
}

QueryRunOptions ReadQueryRunOptions(BOOL allSources)
{
    QueryRunOptions options;
    options.fast = theConfiguration.m_useFastDatabaseSearching != 0;
    options.additionalEnabled =
        theConfiguration.m_enableMultipleDatabases != 0 && theConfiguration.m_enableMultipleDatabaseSearch != 0;
    options.additionalQueried = allSources || theConfiguration.m_queryAllDatabases != 0;
    return options;
}

BOOL QueryAllSources(const Ko::Dicom::Dataset& identifier, const QuerySourceSelection& sources,
                     const QueryRunOptions& options, QueryResultsMap& map, CKoDicomLogging* log,
                     OSPPositionCallback progress)
{
    BOOL answered = FALSE;
    if (sources.local) {
        // An open database that holds no match has still answered: its query
        // reports FALSE for an empty database.
        if (theImageDatabase.QueryStudyFromDataset(identifier, &map, nullptr, options.fast, progress) ||
            theImageDatabase.IsOpen())
            answered = TRUE;
        if (options.additionalEnabled && options.additionalQueried) {
            _KRMImageEntry filter;
            CImageQueryExtras extras;
            if (BuildImageQueryFilter(identifier, &filter, &extras) &&
                QueryMountedImageDatabases(&filter, &map, options.fast, progress))
                answered = TRUE;
        }
    }
    std::vector<Ko::Dicom::Dataset> results;
    for (const CKoDicomServerEntry* server : sources.servers) {
        results.clear();
        const int outcome = DicomFindPatientRoot(server, identifier, results, log, nullptr, 0);
        AddStudyResults(&map, results, kDicomServerSource, server->m_name, server->m_serverAeTitle);
        if (outcome == kServiceSucceeded || !results.empty())
            answered = TRUE;
    }
    return answered;
}

DeferredQueryOutcome QueryStudySeries(QueryStudy& study, QueryResultsMap& map, const tagOSPTeethSelection* teeth, BOOL fast,
                      CKoDicomLogging* log)
{
    if (!study.m_dataset || study.m_studyUid.IsEmpty() || GetDicomString(study.m_dataset, kStudyUidTag).IsEmpty())
        return DeferredQueryOutcome::NotAsked;
    Ko::Dicom::Dataset identifier(nullptr);
    SetSeriesLevelKeysForStudy(identifier, study.m_dataset);
    AddPatientUniqueKey(identifier, study);
    if (NamesTooth(teeth))
        SetQueryKeyTeeth(identifier, teeth);
    CString name;
    switch (ChooseDeferredSource(study, name)) {
    case DeferredSource::Local:
        return Outcome(theImageDatabase.QuerySeriesFromDataset(identifier, &map, nullptr, fast, nullptr));
    case DeferredSource::Additional: {
        _KRMImageEntry filter;
        CImageQueryExtras extras;
        return Outcome(BuildImageQueryFilter(identifier, &filter, &extras) &&
                       QueryMountedImageDatabaseSecondLevel(name, &filter, &map, fast, nullptr));
    }
    case DeferredSource::Server: {
        std::vector<Ko::Dicom::Dataset> results;
        BOOL known = FALSE;
        if (!AskServer(name, identifier, results, log, known))
            return known ? DeferredQueryOutcome::Failed : DeferredQueryOutcome::NotAsked;
        MergeIdentifierUids(identifier, results, FALSE);
        const CKoDicomServerEntry* server = theDicomServers().FindByName(name);
        AddSeriesResults(&map, study.m_studyUid, results, kDicomServerSource, name,
                         server ? server->m_serverAeTitle.GetString() : "");
        return DeferredQueryOutcome::Answered;
    }
    case DeferredSource::None:
        break;
    }
    return DeferredQueryOutcome::NotAsked;
}

DeferredQueryOutcome QuerySeriesImages(QueryStudy& study, QuerySeries& series, QueryResultsMap& map,
                       const tagOSPTeethSelection* teeth, BOOL fast, CKoDicomLogging* log,
                       const std::function<void(size_t answers)>& imagesAdded)
{
    if (!series.m_dataset || study.m_studyUid.IsEmpty() || series.m_seriesUid.IsEmpty())
        return DeferredQueryOutcome::NotAsked;
    Ko::Dicom::Dataset identifier(nullptr);
    SetImageLevelKeysForUIDs(identifier, study.m_studyUid, series.m_seriesUid);
    AddPatientUniqueKey(identifier, study);
    if (NamesTooth(teeth))
        SetQueryKeyTeeth(identifier, teeth);
    CString name;
    switch (ChooseDeferredSource(series, name)) {
    case DeferredSource::Local:
        return Outcome(theImageDatabase.QueryImageFromDataset(identifier, &map, nullptr, fast, nullptr));
    case DeferredSource::Additional: {
        _KRMImageEntry filter;
        CImageQueryExtras extras;
        return Outcome(BuildImageQueryFilter(identifier, &filter, &extras) &&
                       QueryMountedImageDatabaseThirdLevel(name, &filter, &map, fast, nullptr));
    }
    case DeferredSource::Server: {
        std::vector<Ko::Dicom::Dataset> results;
        BOOL known = FALSE;
        const CKoDicomServerEntry* server = theDicomServers().FindByName(name);
        const CString aeTitle = server ? server->m_serverAeTitle : CString();
        // Each batch goes into the map as it comes, in the order of the
        // answers, as the whole list would at the end.
        size_t taken = 0;
        const auto arrived = [&](const std::vector<Ko::Dicom::Dataset>& all, size_t first) {
            std::vector<Ko::Dicom::Dataset> batch(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
            MergeIdentifierUids(identifier, batch, TRUE);
            AddImageResults(&map, study.m_studyUid, series.m_seriesUid, batch, kDicomServerSource, name, aeTitle);
            taken += batch.size();
            if (imagesAdded)
                imagesAdded(taken);
        };
        // The run fails only when no match came: the map then holds none.
        if (!AskServer(name, identifier, results, log, known, arrived))
            return known ? DeferredQueryOutcome::Failed : DeferredQueryOutcome::NotAsked;
        return DeferredQueryOutcome::Answered;
    }
    case DeferredSource::None:
        break;
    }
    return DeferredQueryOutcome::NotAsked;
}

}  // namespace qm::pages
