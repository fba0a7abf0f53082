// Retrieval from a DICOM server (C-GET, or C-MOVE where the server allows
// only that) and through the proxy server, members of the one retrieval.
#include <string_view>
#include <utility>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_client/proxy_comm_dlg.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "import_export/database_retrieval.h"
#include "import_export/returned_images.h"
#include "shell/program_globals.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

constexpr uint32_t kQueryRetrieveLevel = 0x00080052;
constexpr uint32_t kServerRetrievalModality = 0x00080060;
constexpr uint32_t kServerRetrievalModalitiesInStudy = 0x00080061;
constexpr uint32_t kServerRetrievalSopInstanceUid = 0x00080018;
constexpr uint32_t kStudyInstanceUid = 0x0020000D;
constexpr uint32_t kSeriesInstanceUid = 0x0020000E;

// Treats null and the empty string alike, so callers may pass either for a UID they do not have.
bool Given(const char* text) { return text && *text; }

void CouldNotRetrieve(const char* format, const char* name = "")
{
    // The format is translated before the name is filled in, so the text to translate keeps its
    // %s.
    OSPMessageBoxWarning(OSPTranslate("Could Not Retrieve Remote Image"), OSPTranslate(format), name);
}

// The identifier of a retrieve: the deepest level the UIDs given allow.
Ko::Dicom::Dataset BuildRetrieveIdentifier(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                           const char* modalities, BOOL privateKey)
{
    // A level counts only if those above it are given too. Study "1.2" with series "1.2.3" gives
    // SERIES; study "1.2" with an image UID but no series gives STUDY, and the image UID is left
    // out of the identifier.
    Ko::Dicom::Dataset identifier;
    const char* level = "STUDY";
    if (Given(studyUid) && Given(seriesUid) && Given(sopInstanceUid))
        level = "IMAGE";
    else if (Given(studyUid) && Given(seriesUid))
        level = "SERIES";
    SetDicomString(identifier, kQueryRetrieveLevel, level, TRUE);
    SetDicomString(identifier, kStudyInstanceUid, studyUid ? studyUid : "", TRUE);
    // Below study level the series UID has passed Given, so it cannot be null here; the same holds
    // for the image UID at IMAGE level.
    if (std::string_view(level) != "STUDY")
        SetDicomString(identifier, kSeriesInstanceUid, seriesUid, TRUE);
    if (std::string_view(level) == "IMAGE")
        SetDicomString(identifier, kServerRetrievalSopInstanceUid, sopInstanceUid, TRUE);
    if (privateKey)
        SetStampOrThumbnail(identifier, 1);
    if (Given(modalities)) {
        // The list is split at semicolons, so "CT;MR" becomes two values. Both attributes get the
        // same list.
        SetDicomStringList(identifier, kServerRetrievalModality, modalities, TRUE, ";");
        SetDicomStringList(identifier, kServerRetrievalModalitiesInStudy, modalities, TRUE, ";");
    }
    return identifier;
}

}  // namespace

// Sends the request and passes whatever arrives to ProcessReturnedImages, whose result becomes
// this method's. That includes a partial delivery: if the run fails after three images, those
// three are processed and no message about the failure is shown here. An error is shown from here
// only when the run failed with nothing received.
BOOL DatabaseImageRetrieval::RetrieveFromDICOMServer(const char* studyUid, const char* seriesUid,
                                                     const char* sopInstanceUid, const char* modalities,
                                                     CKoDicomImageWrapperList& images,
                                                     const CKoDicomServerEntry& server, BOOL privateKey, BOOL modal,
                                                     BOOL stays, BOOL showErrors)
{
    const Ko::Dicom::Dataset identifier =
        BuildRetrieveIdentifier(studyUid, seriesUid, sopInstanceUid, modalities, privateKey);
    // Three cases: a call that is not modal runs with the owner window and ignores stays; a modal
    // one gets 0 if its window is to stay, otherwise the flag that closes it by itself.
    DWORD window = kRunWithOwnerWindow;
    if (modal)
        window = stays ? DWORD{0} : DWORD{kAutoCloseWindow};
    std::vector<Ko::Dicom::Dataset> results;
    const int run = DicomRetrieveData(&server, identifier, results, &theDicomCommunicationLog(), nullptr, window);
    // What came back before a failure is kept: those images were received.
    if (run == kServiceSucceeded || !results.empty())
        return ProcessReturnedImages(results, images, showErrors);
    if (showErrors)
        OSPMessageBoxWarning(OSPTranslate("Server Communcation Error"), OSPTranslate("The images could not be received.\n\n%s"),
                             OSPLastError.GetString());
    return FALSE;
}

// Differs from the attended retrieval in asking for no particular modality, showing no message
// boxes and leaving single-frame CT slices unassembled. A failure shows only in the returned
// FALSE.
BOOL DatabaseImageRetrieval::RetrieveUnattendedFromDICOMServer(const char* studyUid, const char* seriesUid,
                                                               const char* sopInstanceUid,
                                                               CKoDicomImageWrapperList& images,
                                                               const CKoDicomServerEntry& server)
{
    const Ko::Dicom::Dataset identifier = BuildRetrieveIdentifier(studyUid, seriesUid, sopInstanceUid, "", FALSE);
    std::vector<Ko::Dicom::Dataset> results;
    const int run =
        DicomRetrieveData(&server, identifier, results, &theDicomCommunicationLog(), nullptr, kAutoCloseWindow);
    if (run == kServiceSucceeded || !results.empty())
        return ProcessReturnedImages(results, images, FALSE, FALSE);
    return FALSE;
}

// Works in two stages: the proxy dialog has the images fetched, then they are collected either
// from a configured DICOM server or from the local database. The second stage starts only if the
// dialog ended with OK; otherwise the method returns FALSE with no message of its own.
BOOL DatabaseImageRetrieval::RetrieveThroughProxyServer(const char* studyUid, const char* seriesUid,
                                                        const char* sopInstanceUid, CKoDicomImageWrapperList& images,
                                                        const CKoDicomServerEntry& dataServer, BOOL loadOption)
{
    {
        // The block ends the dialog's life before the second stage opens windows of its own.
        CProxyCommDlg proxy;
        proxy.TakeSettings(theConfiguration);
        proxy.SetRequest(studyUid, seriesUid, sopInstanceUid, OSPGetComputerName(FALSE), OSPGetUserName(),
                         dataServer.m_name);
        if (proxy.DoModal() != IDOK)
            return FALSE;
    }
    // Both settings are copied out in one Read, so they belong together and stay valid after it
    // returns.
    const auto [queryServer, serverName] = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return std::pair<bool, CString>(f.m_queryAfterProxy != 0, f.m_proxyServerSetting);
    });
    if (queryServer) {
        const CKoDicomServerEntry* server = theDicomServers().FindByName(serverName);
        if (!server) {
            CouldNotRetrieve("Error!  The Proxy query server '%s' definition could not be found.", serverName);
            return FALSE;
        }
        // Modal without staying, so the progress window closes by itself. Errors are shown in the
        // call, and the message below then follows as a second one.
        if (!RetrieveFromDICOMServer(studyUid, seriesUid, sopInstanceUid, "", images, *server, loadOption, TRUE,
                                     FALSE, TRUE)) {
            CouldNotRetrieve("%s", OSPTranslate("Error!  A remote image could not be retrieved from a remote server."));
            return FALSE;
        }
        return TRUE;
    }
    // Zero is a failure as well as a negative value: the dialog's OK does not prove that the
    // images reached the local database.
    if (theImageDatabase.RetrieveStudy(studyUid, seriesUid, sopInstanceUid, &images, loadOption) <= 0) {
        OSPMessageBoxWarning(OSPTranslate("Proxy Server Communcation Error"), "%s",
                             OSPTranslate("The selected item was not retrieved by the proxy server or was not saved "
                                          "to the local database.")
                                 .GetString());
        return FALSE;
    }
    return TRUE;
}

}  // namespace qm::import_export
