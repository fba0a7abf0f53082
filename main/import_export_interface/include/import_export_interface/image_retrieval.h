// The four ways of fetching the images of a study, a series or one image:
// from a DICOM server, through the proxy server, from the local image
// database and from an additional (mounted) database; and the two listings
// of the databases' image files. Callers below the import and export library
// (the DICOM client's stamp and print loaders, the outside control, the
// query pages) reach them here; that library installs its retrieval at
// start-up. Until then every call fails with the last error
// kNoImageRetrievalInstalled and leaves the list as it was.
//
// An empty UID does not restrict. Images are added to the caller's list,
// which owns them. Calls come from the user-interface thread.
#pragma once

#include "dicom_adapters/image_wrapper_list.h"
#include "platform/afx.h"
#include "utility/last_error.h"

class CKoDicomServerEntry;

inline constexpr const char* kNoImageRetrievalInstalled = "No image retrieval is installed in this program.";

class IImageRetrieval {
public:
    virtual ~IImageRetrieval() = default;

    // With the private-key flag the identifier carries the program's private
    // key; modalities (";" separating values) restrict the retrieve when not
    // empty. The two window flags choose how the communication window runs:
    // modal is FALSE runs it modelessly (run option 0x2), modal alone lets it
    // close itself when the job ends (0x4), modal with stays keeps it open
    // until the operator closes it (0).
    virtual BOOL RetrieveFromDICOMServer(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                         const char* modalities, CKoDicomImageWrapperList& images,
                                         const CKoDicomServerEntry& server, BOOL privateKey, BOOL modal,
                                         BOOL stays, BOOL showErrors) = 0;
    // The retrieve of a run that no person watches (a command-line query):
    // no window waits for anybody, nothing is shown, and the images come as
    // the server sent them, single-frame CT slices not assembled, so that
    // each is stored under its own UID. By default the retrieve above with
    // a window that closes itself and no error boxes.
    virtual BOOL RetrieveUnattendedFromDICOMServer(const char* studyUid, const char* seriesUid,
                                                   const char* sopInstanceUid, CKoDicomImageWrapperList& images,
                                                   const CKoDicomServerEntry& server) {
        return RetrieveFromDICOMServer(studyUid, seriesUid, sopInstanceUid, "", images, server, FALSE, TRUE, FALSE,
                                       FALSE);
    }
    virtual BOOL RetrieveThroughProxyServer(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                            CKoDicomImageWrapperList& images, const CKoDicomServerEntry& dataServer,
                                            BOOL loadOption) = 0;
    virtual BOOL RetrieveFromLocalDatabase(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                           CKoDicomImageWrapperList& images, BOOL loadOption) = 0;
    virtual BOOL RetrieveFromAdditionalDatabases(const char* databaseName, const char* studyUid,
                                                 const char* seriesUid, const char* sopInstanceUid,
                                                 CKoDicomImageWrapperList& images, BOOL loadOption) = 0;
    // Append the paths of the matching images whose files exist.
    virtual BOOL ListImageFilesFromLocalDatabase(const char* studyUid, const char* seriesUid,
                                                 const char* sopInstanceUid, CStringArray& paths) = 0;
    virtual BOOL ListImageFilesFromAdditionalDatabase(const char* databaseName, const char* studyUid,
                                                      const char* seriesUid, const char* sopInstanceUid,
                                                      CStringArray& paths) = 0;
};

namespace image_retrieval_detail {

// What a program without the import and export library has: nothing fetches.
class NoImageRetrieval final : public IImageRetrieval {
public:
    BOOL RetrieveFromDICOMServer(const char*, const char*, const char*, const char*, CKoDicomImageWrapperList&,
                                 const CKoDicomServerEntry&, BOOL, BOOL, BOOL, BOOL) override {
        return Fail();
    }
    BOOL RetrieveThroughProxyServer(const char*, const char*, const char*, CKoDicomImageWrapperList&,
                                    const CKoDicomServerEntry&, BOOL) override {
        return Fail();
    }
    BOOL RetrieveFromLocalDatabase(const char*, const char*, const char*, CKoDicomImageWrapperList&, BOOL) override {
        return Fail();
    }
    BOOL RetrieveFromAdditionalDatabases(const char*, const char*, const char*, const char*,
                                         CKoDicomImageWrapperList&, BOOL) override {
        return Fail();
    }
    BOOL ListImageFilesFromLocalDatabase(const char*, const char*, const char*, CStringArray&) override {
        return Fail();
    }
    BOOL ListImageFilesFromAdditionalDatabase(const char*, const char*, const char*, const char*,
                                              CStringArray&) override {
        return Fail();
    }

private:
    static BOOL Fail() {
        OSPLastError = kNoImageRetrievalInstalled;
        return FALSE;
    }
};

// One slot per program: an inline function's static is shared by every
// translation unit, so the header needs no library of its own.
inline IImageRetrieval*& InstalledSlot() {
    static IImageRetrieval* installed = nullptr;
    return installed;
}

}  // namespace image_retrieval_detail

// The installed retrieval, or the one that fails every call.
inline IImageRetrieval& GetImageRetrieval() {
    static image_retrieval_detail::NoImageRetrieval none;
    IImageRetrieval* installed = image_retrieval_detail::InstalledSlot();
    return installed ? *installed : none;
}

// Null puts the default back. The retrieval must outlive its installation.
inline void InstallImageRetrieval(IImageRetrieval* retrieval) { image_retrieval_detail::InstalledSlot() = retrieval; }

inline BOOL RetrieveFromDICOMServer(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                    const char* modalities, CKoDicomImageWrapperList& images,
                                    const CKoDicomServerEntry& server, BOOL privateKey, BOOL modal, BOOL stays,
                                    BOOL showErrors) {
    return GetImageRetrieval().RetrieveFromDICOMServer(studyUid, seriesUid, sopInstanceUid, modalities, images,
                                                       server, privateKey, modal, stays, showErrors);
}
inline BOOL RetrieveUnattendedFromDICOMServer(const char* studyUid, const char* seriesUid,
                                              const char* sopInstanceUid, CKoDicomImageWrapperList& images,
                                              const CKoDicomServerEntry& server) {
    return GetImageRetrieval().RetrieveUnattendedFromDICOMServer(studyUid, seriesUid, sopInstanceUid, images, server);
}
inline BOOL RetrieveThroughProxyServer(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                       CKoDicomImageWrapperList& images, const CKoDicomServerEntry& dataServer,
                                       BOOL loadOption) {
    return GetImageRetrieval().RetrieveThroughProxyServer(studyUid, seriesUid, sopInstanceUid, images, dataServer,
                                                          loadOption);
}
inline BOOL RetrieveFromLocalDatabase(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                      CKoDicomImageWrapperList& images, BOOL loadOption) {
    return GetImageRetrieval().RetrieveFromLocalDatabase(studyUid, seriesUid, sopInstanceUid, images, loadOption);
}
inline BOOL RetrieveFromAdditionalDatabases(const char* databaseName, const char* studyUid, const char* seriesUid,
                                            const char* sopInstanceUid, CKoDicomImageWrapperList& images,
                                            BOOL loadOption) {
    return GetImageRetrieval().RetrieveFromAdditionalDatabases(databaseName, studyUid, seriesUid, sopInstanceUid,
                                                               images, loadOption);
}
inline BOOL ListImageFilesFromLocalDatabase(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                            CStringArray& paths) {
    return GetImageRetrieval().ListImageFilesFromLocalDatabase(studyUid, seriesUid, sopInstanceUid, paths);
}
inline BOOL ListImageFilesFromAdditionalDatabase(const char* databaseName, const char* studyUid,
                                                 const char* seriesUid, const char* sopInstanceUid,
                                                 CStringArray& paths) {
    return GetImageRetrieval().ListImageFilesFromAdditionalDatabase(databaseName, studyUid, seriesUid,
                                                                    sopInstanceUid, paths);
}
