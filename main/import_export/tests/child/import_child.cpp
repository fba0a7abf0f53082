// The import of a folder as a workstation of its own, for the tests of two
// workstations on one database folder and of a disk that fills up: it opens
// the image database of the folder given with the patients database and the
// transfer queues beside it (the data root, for its logs, is the folder
// given last), prints "ready", waits for a line on its standard input, so
// that two of them can be let go at the same moment, then imports the
// source folder unattended the given number of times, printing "imported <n>"
// after each pass and the import's report lines after the last.
//
// With QM_IMPORT_FILE_LIMIT set to a number of bytes, no file can grow past
// that size from the go on (as on a disk that has that much room left for
// each file): writes beyond it fail with EFBIG.
//
//   import_child DATABASE_FOLDER SOURCE_FOLDER TIMES DATA_ROOT
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "import_export/image_import.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "utility/last_error.h"

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const std::string folder = argv[1];
    qm::platform::SetDataRootOverride(argv[4]);
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest& request) {
        std::printf("box %s: %s\n", request.caption.c_str(), request.text.c_str());
        std::fflush(stdout);
        return qm::platform::ui::DefaultMessageBoxButton(request.type);
    });
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = 1;
    theConfiguration.m_autoAddToStore = 0;
    if (!thePatientsDatabase.OpenPath((folder + "/" + CKRMDatabasePatients::kFileName).c_str()) ||
        !theToStoreDatabase.OpenPath((folder + "/" + CKRMDatabaseToStore::kFileName).c_str()) ||
        !theFailedStoresDatabase.OpenPath((folder + "/" + CKRMDatabaseFailedStores::kFileName).c_str()) ||
        !theImageDatabase.Mount(folder.c_str())) {
        std::printf("open: %s\n", OSPLastError.GetString());
        return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);

    if (const char* limit = std::getenv("QM_IMPORT_FILE_LIMIT")) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = std::strtoull(limit, nullptr, 10);
        const struct rlimit size = {bytes, bytes};
        if (setrlimit(RLIMIT_FSIZE, &size) != 0)
            return 4;
    }
    CString report;
    qm::import_export::ImageImportRequest request;
    request.folder = argv[2];
    request.keepAddingToStore = FALSE;
    request.updateCompression = FALSE;
    request.unattended = TRUE;
    request.report = &report;
    const int times = std::atoi(argv[3]);
    for (int pass = 0; pass < times; ++pass) {
        report.Empty();
        std::printf("imported %u\n", qm::import_export::ImportImages(InstalledImageStoreContext(), request));
        std::fflush(stdout);
    }
    std::printf("%s\n", report.GetString());
    return 0;
}
