// The forwarding run with the purge after it, as a program of its own, for
// the tests that kill it with SIGKILL mid-run: it opens the scratch database
// given, installs the program's purge list (so that each image a server
// took is marked), defines the storage server "A" at the port given and runs
// forwarding passes, each followed by the automatic purge, until the
// to-store queue is empty. With "purge" in place of the port it is the
// next start instead: one automatic purge, then "purged <pending left>".
//
//   forward_and_purge_child DATABASE_FOLDER PORT|purge
#include <cstdio>
#include <cstdlib>
#include <string>

#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/to_store_queue.h"
#include "dicom_client/forwarding.h"
#include "dicom_client/server_list.h"
#include "dicom_client/service_run.h"
#include "import_export/forwarded_images_purge.h"
#include "utility/last_error.h"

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
    InstallForwardedImagePurgeList(&qm::import_export::TheForwardedImagePurgeList());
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
    CKoDicomServerEntry server;
    server.m_name = "A";
    server.m_host = "127.0.0.1";
    server.m_port = static_cast<uint32_t>(std::atoi(argv[2]));
    server.m_serverAeTitle = "SCP";
    server.m_clientAeTitle = "QMTEST";
    server.m_serverType = CKoDicomServerEntry::DataStorage;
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
