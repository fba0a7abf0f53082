// The forwarding run with the purge after it, as a program of its own, for
// the tests that kill it with SIGKILL mid-run: it opens the scratch database
// given, installs the program's purge list (so that each image a server
// took is marked), defines the storage server "A" at the port given and runs
// forwarding passes, each followed by the automatic purge, until the
// to-store queue is empty; "purging" comes before each purge. With "purge" in place of the port it is the
// next start instead: one automatic purge, then "purged <pending left>".
// With "prepare" it fills a program's database folder instead: QUEUED
// images queued for "A" (defined in the folder's server definitions file at
// PORT) and UNQUEUED images that never were, then "prepared". Their UIDs end
// in 1, 2, ... or, to add to a folder prepared before, from FIRST on.
//
//   forward_and_purge_child DATABASE_FOLDER PORT|purge
//   forward_and_purge_child DATABASE_FOLDER prepare PORT QUEUED UNQUEUED [FIRST]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/forwarding.h"
#include "dicom_client/server_list.h"
#include "dicom_client/service_run.h"
#include "import_export/forwarded_images_purge.h"
#include "utility/last_error.h"

namespace {

// The program's list, saying "purging" before each purge so that a test can
// kill the program while the purge deletes.
class AnnouncingPurgeList final : public CForwardedImagePurgeList {
public:
    BOOL PurgeForwardedImages(BOOL silent) override
    {
        std::printf("purging\n");
        std::fflush(stdout);
        return List().PurgeForwardedImages(silent);
    }
    void SetDeferred(BOOL deferred) override { List().SetDeferred(deferred); }
    BOOL HasPending() override { return List().HasPending(); }
    BOOL FlushPending(BOOL deferred) override { return List().FlushPending(deferred); }
    void NoteForwarded(const char* sopInstanceUid) override { List().NoteForwarded(sopInstanceUid); }

private:
    static qm::import_export::ForwardedImagePurgeList& List() { return qm::import_export::TheForwardedImagePurgeList(); }
};

CKoDicomServerEntry StorageServer(int port)
{
    CKoDicomServerEntry server;
    server.m_name = "A";
    server.m_host = "127.0.0.1";
    server.m_port = static_cast<uint32_t>(port);
    server.m_serverAeTitle = "SCP";
    server.m_clientAeTitle = "QMTEST";
    server.m_serverType = CKoDicomServerEntry::DataStorage;
    return server;
}

int Prepare(const std::string& folder, int port, int queued, int unqueued, int first)
{
    for (int i = first; i < first + queued + unqueued; ++i) {
        const std::string uid = "1.2.826.0.1.3680043.10.1234.61.4." + std::to_string(i);
        Ko::Dicom::Dataset dataset;
        SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
        SetDicomString(dataset, 0x00080018, uid.c_str(), TRUE);
        SetDicomString(dataset, 0x0020000D, "1.2.826.0.1.3680043.10.1234.61.4", TRUE);
        SetDicomString(dataset, 0x0020000E, "1.2.826.0.1.3680043.10.1234.61.4.0", TRUE);
        SetDicomString(dataset, 0x00100010, "Forward^Fiona", TRUE);
        SetDicomString(dataset, 0x00100020, "QM-FWD-1", TRUE);
        if (!theImageDatabase.AddImage(dataset))
            return 5;
        if (i < first + queued && !theToStoreDatabase.QueueImageBySopUid(uid.c_str(), "A", nullptr, 0))
            return 6;
    }
    DicomServerList servers;
    CKoDicomServerEntry server = StorageServer(port);
    servers.Add(server, FALSE, FALSE);
    if (!servers.SaveAs((folder + "/DICOMServersV16.DAT").c_str()))
        return 7;
    std::printf("prepared\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: forward_and_purge_child DATABASE_FOLDER PORT|purge\n");
        return 2;
    }
    const std::string folder = argv[1];
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = 1;
    theConfiguration.m_autoAddToStore = 0;
    theConfiguration.m_resubmitFailedStores = 1;
    theConfiguration.m_enableImageForwarding = 1;
    theConfiguration.m_enableImagePurging = 1;
    theConfiguration.m_autoPurgeAfterForward = 1;
    theConfiguration.m_purgeToRecycleBin = 0;
    theConfiguration.m_enableAuditTrails = 0;
    if (!theToStoreDatabase.OpenPath((folder + "/" + CKRMDatabaseToStore::kFileName).c_str()) ||
        !theFailedStoresDatabase.OpenPath((folder + "/" + CKRMDatabaseFailedStores::kFileName).c_str()) ||
        !theImageDatabase.Mount(folder.c_str()))
        return 3;
    static AnnouncingPurgeList announcing;
    InstallForwardedImagePurgeList(&announcing);
    if (std::string(argv[2]) == "prepare" && argc >= 6)
        return Prepare(folder, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                       argc >= 7 ? std::atoi(argv[6]) : 1);
    if (std::string(argv[2]) == "purge") {
        if (!PurgeForwardedImages(TRUE)) {
            std::printf("refused %s\n", OSPLastError.GetString());
            return 4;
        }
        std::printf("purged %zu\n", qm::import_export::TheForwardedImagePurgeList().Pending().size());
        return 0;
    }
    ServiceTimeLimits limits = GetServiceTimeLimits();
    limits.connectMs = 3000;
    limits.acseMs = 3000;
    limits.dimseMs = 5000;
    SetServiceTimeLimits(limits);
    CKoDicomServerEntry server = StorageServer(std::atoi(argv[2]));
    theDicomServers().Add(server, FALSE, FALSE);
    std::printf("running\n");
    std::fflush(stdout);
    do
        ForwardPendingImages(3, nullptr);
    while (theToStoreDatabase.GetRecordCount() > 0);
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
