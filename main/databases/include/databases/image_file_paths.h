// Pointing wrappers that came from elsewhere (a retrieve, a query, a
// mounted database) at their image's file in the local image database, so
// that a later Save writes the database's own copy and not a scratch file.
#pragma once

#include "databases/image_database.h"

class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;

// When the database holds a file for the wrapper's SOP Instance UID and the
// file exists, it becomes the wrapper's file name; otherwise the wrapper is
// left as it was. A null wrapper is ignored.
void ResolveImageFilePath(CKoDicomImageWrapper* wrapper, CKRMDatabase& database = theImageDatabase);
// The same for every wrapper of the list.
void ResolveImageFilePaths(CKoDicomImageWrapperList& list, CKRMDatabase& database = theImageDatabase);
