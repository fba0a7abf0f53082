// The retrieval behind the seam of import_export/image_retrieval.h: from
// the local image database and the additional (mounted) databases, whose
// failures show the one warning "Server Communcation Error"; from a DICOM
// server, whose returned datasets become wrappers with the single-frame CTs
// assembled (returned_images.h); and through the proxy server, which then
// leaves the images in the local database or on a query server. Found
// images are added to the caller's list, found files to the caller's texts.
#pragma once

#include "import_export_interface/image_retrieval.h"

namespace qm::import_export {

class DatabaseImageRetrieval : public IImageRetrieval {
public:
    BOOL RetrieveFromDICOMServer(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                 const char* modalities, CKoDicomImageWrapperList& images,
                                 const CKoDicomServerEntry& server, BOOL privateKey, BOOL modal, BOOL stays,
                                 BOOL showErrors) override;
    BOOL RetrieveUnattendedFromDICOMServer(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                           CKoDicomImageWrapperList& images, const CKoDicomServerEntry& server) override;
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
