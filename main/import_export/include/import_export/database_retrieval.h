// Fetching images from the local image database and from the additional
// (mounted) databases, and listing their files, behind the retrieval seam
// of import_export/image_retrieval.h. Each failure shows the one warning
// "Server Communcation Error" and answers FALSE; found images are added to
// the caller's list, found files appended to the caller's texts.
#pragma once

#include "import_export/image_retrieval.h"

namespace qm::import_export {

class DatabaseImageRetrieval : public IImageRetrieval {
public:
    // Retrieval from DICOM servers and through the proxy is not part of this
    // library yet: those two answer as a program without a retrieval does.
    BOOL RetrieveFromDICOMServer(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                 const char* modalities, CKoDicomImageWrapperList& images,
                                 const CKoDicomServerEntry& server, BOOL privateKey, BOOL modal, BOOL stays,
                                 BOOL showErrors) override;
    BOOL RetrieveThroughProxyServer(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                    CKoDicomImageWrapperList& images, const CKoDicomServerEntry& dataServer,
                                    BOOL loadOption) override;
    BOOL RetrieveFromLocalDatabase(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                   CKoDicomImageWrapperList& images, BOOL loadOption) override;
    BOOL RetrieveFromAdditionalDatabases(const char* databaseName, const char* studyUid, const char* seriesUid,
                                         const char* sopInstanceUid, CKoDicomImageWrapperList& images,
                                         BOOL loadOption) override;
    BOOL ListImageFilesFromLocalDatabase(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                         CStringArray& paths) override;
    BOOL ListImageFilesFromAdditionalDatabase(const char* databaseName, const char* studyUid,
                                              const char* seriesUid, const char* sopInstanceUid,
                                              CStringArray& paths) override;
};

DatabaseImageRetrieval& TheImageRetrieval();

}  // namespace qm::import_export
