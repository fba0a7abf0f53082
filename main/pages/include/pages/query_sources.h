// Where an image query goes and how the answers come together: the local
// image database (and, behind it, the mounted additional databases), then
// the selected DICOM servers in server-list order, all merged into one
// results map by Study Instance UID; and the deferred series and image
// queries that open one study or series of that map from one of its
// sources.
#pragma once

#include <functional>

#include <vector>

#include "Ko/DicomDataset.h"
#include "dicom_client/query_results.h"
#include "platform/afx.h"
#include "utility/status_model.h"

class CKoDicomServerEntry;
class CKoDicomLogging;
struct tagOSPTeethSelection;

namespace qm::pages {

// Source flags of a result.
constexpr uint32_t kLocalDatabaseSource = 1;
constexpr uint32_t kAdditionalDatabaseSource = 2;
constexpr uint32_t kDicomServerSource = 4;

struct QuerySourceSelection {
    BOOL local = FALSE;
    // Active retrieval servers named in the selection, in server-list order.
    std::vector<const CKoDicomServerEntry*> servers;
};

// From the program's data-source selection and server definitions.
QuerySourceSelection SelectQuerySources();

struct QueryRunOptions {
    BOOL fast = FALSE;
    // "Enable mutliple database support" and "Enable searching of multiple databases".
    BOOL additionalEnabled = FALSE;
    // The all-sources button, or "Allow query of all databases".
    BOOL additionalQueried = FALSE;
};

QueryRunOptions ReadQueryRunOptions(BOOL allSources);

// TRUE when any source answered: the local database could search, an
// additional database produced results, or a server's find completed or
// returned matches.
BOOL QueryAllSources(const Ko::Dicom::Dataset& identifier, const QuerySourceSelection& sources,
                     const QueryRunOptions& options, QueryResultsMap& map, CKoDicomLogging* log,
                     OSPPositionCallback progress);

// The deferred queries. Nothing is asked for a result without the UIDs of
// its level (an empty UID would match every study of the source), nor of a
// server that is no longer defined. Failed: the source did not answer; the
// rows then stay unexpanded, so a later double click asks again.
enum class DeferredQueryOutcome { Answered, NotAsked, Failed };

DeferredQueryOutcome QueryStudySeries(QueryStudy& study, QueryResultsMap& map, const tagOSPTeethSelection* teeth, BOOL fast,
                      CKoDicomLogging* log);
// A server's answers go into the map as they come; after each batch
// `imagesAdded`, when given, is told how many answers the map has taken so
// far, so that the caller can show them while the server looks for more.
DeferredQueryOutcome QuerySeriesImages(QueryStudy& study, QuerySeries& series, QueryResultsMap& map,
                       const tagOSPTeethSelection* teeth, BOOL fast, CKoDicomLogging* log,
                       const std::function<void(size_t answers)>& imagesAdded = {});

}  // namespace qm::pages
