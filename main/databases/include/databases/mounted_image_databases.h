// The additional local image databases that the query page searches after
// the primary one, and that images are retrieved from: one list per
// program, empty until the query page first needs it. UI thread only; each
// database locks itself per call.
#pragma once

#include <vector>

#include "databases/image_entry.h"
#include "platform/afx.h"
#include "utility/status_model.h"

class CKRMDatabaseImages;
class CKoDicomImageWrapperList;
class IQueryResultSink;

// The source name that query results from an additional database carry.
constexpr const char* kAdditionalDatabaseSourceName = "<Local Database Ex>";

// Unmounts all, then mounts each listed folder in order. Folders are
// expanded first; the primary database and the supplemental folder are
// never mounted (they are searched as the primary one). A folder that
// cannot be mounted is reported and left out.
void MountImageDatabases(const CStringArray& folders);
void UnmountImageDatabases();
BOOL HasMountedImageDatabases();
// The mounted databases' folders, in search order.
std::vector<CString> GetMountedImageDatabaseFolders();

// The first-level query over the mounted databases in order, appending to
// the same results; without the configuration's query-all switch it stops
// after the first database that produced results. TRUE when any did.
BOOL QueryMountedImageDatabases(const _KRMImageEntry* filter, IQueryResultSink* results, BOOL fast,
                                OSPPositionCallback progress);
// The follow-up queries and the retrievals, on the mounted database of the
// folder (expanded and compared as paths); FALSE when none is mounted there.
BOOL QueryMountedImageDatabaseSecondLevel(const char* folder, const _KRMImageEntry* filter,
                                          IQueryResultSink* results, BOOL fast, OSPPositionCallback progress);
BOOL QueryMountedImageDatabaseThirdLevel(const char* folder, const _KRMImageEntry* filter,
                                         IQueryResultSink* results, BOOL fast, OSPPositionCallback progress);
BOOL RetrieveFromMountedImageDatabase(const char* folder, const char* studyUid, const char* seriesUid,
                                      const char* sopUid, CKoDicomImageWrapperList* list, BOOL stamps);
BOOL ListFilesOfMountedImageDatabase(const char* folder, const char* studyUid, const char* seriesUid,
                                     const char* sopUid, CStringArray* paths);

// Two folders are the same when their expanded, absolute, normalised paths
// are equal byte for byte.
CString NormaliseDatabaseFolder(const char* folder);
BOOL IsSameDatabaseFolder(const char* a, const char* b);
