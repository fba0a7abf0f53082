// The other process of the sharing tests. Commands (argv):
//   add PATH RECORDSIZE COUNT TAG       adds COUNT records with pre-allocation;
//                                       record i holds TAG and i
//   add-runs PATH RECORDSIZE COUNT TAG RUN  the same, RUN records an add
//   add-tell PATH RECORDSIZE TAG        adds records with pre-allocation
//                                       until killed, record i holding TAG
//                                       and i, and prints each number used
//                                       once its add returned
//   hold PATH RECORDSIZE RECORD         locks the slot of RECORD, prints
//                                       "ready", then waits for a line on stdin
//   open PATH RECORDSIZE                opens, prints "ready", waits for stdin
//   write PATH RECORDSIZE RECORD BYTE   writes RECORD filled with BYTE (mode 2)
//   convert PATH NEWSIZE                converts, printing "ready" at the first
//                                       progress step and then waiting on stdin
//   tostore-add PATH UID NICKNAME       adds a to-store record (a second
//                                       workstation sharing the queue)
//   tostore-delete PATH UID             deletes every to-store record of UID
//   failed-add PATH UID NICKNAME CODE   records a failure
//   failed-delete PATH UID              deletes every failure of UID
//   mru-add ROOT SCOPE ID NAME          adds a recently used patient to the
//                                       list of the scope under data root ROOT
//   store FOLDER UID NAME STEP          stores an image of patient NAME in the
//                                       image database of FOLDER (forwarding
//                                       on); at the step named it prints
//                                       "ready" and waits on stdin
//   store-run FOLDER UID COUNT STEP N   stores COUNT images "UID.1" ... as one
//                                       run of stores; stops the same way at
//                                       the step of its Nth image (1 is the
//                                       first), or at "run-done" after them
//   store-run-at-end FOLDER UID COUNT STEP N  the same as a run that flushes
//                                       its files and entries at its end
//   delete FOLDER UID STEP              deletes the image the same way
//   patients-add PATH ID...             prints "ready", waits for stdin, then
//                                       opens the patients database and adds
//                                       or merges a patient of each ID
//   images-add FOLDER UID...            prints "ready", waits for stdin, then
//                                       mounts the images database of FOLDER
//                                       and adds an entry of each UID; any
//                                       message box fails it (exit 4)
// Exit status 0 on success; the engine's message goes to stderr otherwise.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "databases/dbyte_file.h"
#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/image_store_batch.h"
#include "databases/patients_database.h"
#include "dicom_adapters/dicom_values.h"
#include "databases/images_database.h"
#include "databases/patient_mru_list.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "platform/crt_file.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "utility/last_error.h"

namespace {

int Failed(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, OSPLastError.GetString());
    return 1;
}

void WaitForLine()
{
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
}

void PauseOnFirstStep(double fraction)
{
    static bool paused = false;
    if (!paused && fraction >= 0.0) {
        paused = true;
        WaitForLine();
    }
}

int RunQueueCommand(const std::string& command, const char* path, int argc, char** argv)
{
    const char* uid = argv[3];
    if (command == "mru-add" && argc >= 6) {
        qm::platform::SetDataRootOverride(path);
        theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
        theConfiguration.m_recentPatientScope = static_cast<int32_t>(std::strtol(argv[3], nullptr, 10));
        thePatientMRUList.Add(argv[4], argv[5], 0, "", "M", "", "", FALSE);
        return thePatientMRUList.Find(argv[4], argv[5], 0, "M", "") == 0 ? 0 : Failed("mru-add");
    }
    if (command.rfind("tostore-", 0) == 0) {
        CKRMDatabaseToStore queue;
        if (!queue.OpenPath(path))
            return Failed("open");
        if (command == "tostore-add" && argc >= 5) {
            _KRMToStoreEntry entry{};
            KRMSetFieldText(entry.sopInstanceUid, uid);
            KRMSetFieldText(entry.serverNickname, argv[4]);
            return queue.AddRecord(&entry) ? 0 : Failed("add");
        }
        if (command == "tostore-delete")
            return queue.DeleteImage(uid) ? 0 : Failed("delete");
        return 2;
    }
    CKRMDatabaseFailedStores queue;
    if (!queue.OpenPath(path))
        return Failed("open");
    if (command == "failed-add" && argc >= 6) {
        const uint32_t code = static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10));
        return queue.AddFailure(uid, argv[4], code, "from the other workstation", 1) ? 0 : Failed("add");
    }
    if (command == "failed-delete")
        return queue.DeleteImage(uid) ? 0 : Failed("delete");
    return 2;
}

std::string g_stopStep;

void StopAtStep(const char* step, const char*)
{
    if (g_stopStep == step)
        WaitForLine();
}

// In a run: the images begun so far, and the one whose step stops the run.
int g_imagesBegun = 0;
int g_stopImage = 0;

void StopAtStepOfImage(const char* step, const char*)
{
    if (std::strcmp(step, image_store_step::kEntry) == 0)
        ++g_imagesBegun;
    if (g_stopStep == step && (g_imagesBegun == g_stopImage || std::strcmp(step, image_store_step::kRunDone) == 0))
        WaitForLine();
}

Ko::Dicom::Dataset KillTestImage(const char* uid, const char* patientName)
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(dataset, 0x0020000D, "1.2.3.1", TRUE);
    SetDicomString(dataset, 0x0020000E, "1.2.3.1.1", TRUE);
    SetDicomString(dataset, 0x00080018, uid, TRUE);
    SetDicomString(dataset, 0x00100020, "KILL-1", TRUE);
    SetDicomString(dataset, 0x00100010, patientName, TRUE);
    return dataset;
}

// The image database of the folder with the program's patients database and
// transfer queues beside it, as the tests' fixture opens them.
int RunImageCommand(const std::string& command, const std::string& folder, int argc, char** argv)
{
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = 1;
    theConfiguration.m_autoAddToStore = 1;
    if (!thePatientsDatabase.OpenPath((folder + "/" + CKRMDatabasePatients::kFileName).c_str()) ||
        !theToStoreDatabase.OpenPath((folder + "/" + CKRMDatabaseToStore::kFileName).c_str()) ||
        !theFailedStoresDatabase.OpenPath((folder + "/" + CKRMDatabaseFailedStores::kFileName).c_str()) ||
        !theImageDatabase.Mount(folder.c_str()))
        return Failed("open");
    const char* uid = argv[3];
    if (command == "store" && argc >= 6) {
        g_stopStep = argv[5];
        SetImageStoreStepHook(StopAtStep);
        ImageStoreRequest request;
        request.dataset = KillTestImage(uid, argv[4]);
        request.origin = ImageOrigin::Import;
        return theImageDatabase.StoreImage(request).Stored() ? 0 : Failed("store");
    }
    // A run's stores one by one ("store-run") or given at once
    // ("store-images", each prepared and written ahead while the one before
    // it is stored).
    if ((command == "store-run" || command == "store-images" || command == "store-run-at-end") && argc >= 7) {
        g_stopStep = argv[5];
        g_stopImage = std::atoi(argv[6]);
        SetImageStoreStepHook(StopAtStepOfImage);
        ImageStoreBatch run(command == "store-run-at-end");
        std::vector<ImageStoreRequest> requests;
        for (int i = 1; i <= std::atoi(argv[4]); ++i) {
            const std::string image = std::string(uid) + "." + std::to_string(i);
            ImageStoreRequest request;
            request.dataset = KillTestImage(image.c_str(), "RUN^IMAGE");
            request.origin = ImageOrigin::Retrieval;
            request.batch = &run;
            requests.push_back(request);
        }
        if (command != "store-images") {
            for (const ImageStoreRequest& request : requests)
                if (!theImageDatabase.StoreImage(request).Stored())
                    return Failed(command.c_str());
        } else {
            for (const ImageStoreResult& result : theImageDatabase.StoreImages(requests))
                if (!result.Stored())
                    return Failed("store-images");
        }
        run.Finish();
        return 0;
    }
    if (command == "delete" && argc >= 5) {
        g_stopStep = argv[4];
        SetImageStoreStepHook(StopAtStep);
        return theImageDatabase.DeleteImage(uid, FALSE) ? 0 : Failed("delete");
    }
    return 2;
}

int RunSharedFolderCommand(const std::string& command, const char* path, int argc, char** argv)
{
    if (command == "patients-add") {
        // Opened after the go, as the other workstation opens it: the two
        // opens of a file that neither has created yet meet.
        WaitForLine();
        CKRMDatabasePatients patients;
        if (!patients.OpenPath(path))
            return Failed("open");
        for (int i = 3; i < argc; ++i) {
            _KRMPatientEntry entry{};
            const std::string name = std::string("PATIENT^") + argv[i];
            SetPatientEntryFields(&entry, argv[i], name.c_str(), 0, "F", nullptr, nullptr, nullptr);
            if (!patients.AddOrUpdatePatient(&entry))
                return Failed("add");
        }
        return 0;
    }
    int boxes = 0;
    qm::platform::ui::SetMessageBoxHook([&boxes](const qm::platform::ui::MessageBoxRequest& request) {
        std::fprintf(stderr, "box: %s: %s\n", request.caption.c_str(), request.text.c_str());
        ++boxes;
        return IDNO;
    });
    WaitForLine();
    CKRMDatabaseImages images;
    if (!images.MountDB(path, 0, TRUE))
        return boxes ? 4 : Failed("mount");
    for (int i = 3; i < argc; ++i) {
        _KRMImageEntry entry{};
        KRMSetFieldText(entry.sopInstanceUid, argv[i]);
        KRMSetFieldText(entry.patientId, "P1");
        if (!images.AddImageEntry(&entry))
            return Failed("add");
    }
    return boxes ? 4 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string command = argv[1];
    const char* path = argv[2];
    if ((command == "store" || command == "store-run" || command == "store-images" ||
         command == "store-run-at-end" || command == "delete") &&
        argc >= 5)
        return RunImageCommand(command, path, argc, argv);
    if (command == "convert" && argc >= 4) {
        const uint32_t newSize = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
        return CDbyteFile::ConvertRecordSize(path, newSize, 1, PauseOnFirstStep) ? 0 : Failed("convert");
    }
    if (command == "mru-add" && argc >= 6) {
        qm::platform::SetDataRootOverride(path);
        theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
        theConfiguration.m_recentPatientScope = static_cast<int32_t>(std::strtol(argv[3], nullptr, 10));
        thePatientMRUList.Add(argv[4], argv[5], 0, "", "M", "", "", FALSE);
        return thePatientMRUList.Find(argv[4], argv[5], 0, "M", "") == 0 ? 0 : Failed("mru-add");
    }
    if (command == "patients-add" || command == "images-add")
        return RunSharedFolderCommand(command, path, argc, argv);
    if (command.rfind("tostore-", 0) == 0 || command.rfind("failed-", 0) == 0) {
        if (argc < 4)
            return 2;
        return RunQueueCommand(command, path, argc, argv);
    }
    if (argc < 4)
        return 2;
    const uint32_t recordSize = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    CDbyteFile file;
    if (command == "add" && argc >= 6) {
        if (!file.Open(path, recordSize, 1))
            return Failed("open");
        file.SetPreallocation(TRUE, 0);
        const long count = std::strtol(argv[4], nullptr, 10);
        const uint32_t tag = static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10));
        std::vector<unsigned char> record(recordSize, 0);
        for (long i = 0; i < count; ++i) {
            const uint32_t index = static_cast<uint32_t>(i);
            std::memcpy(record.data(), &tag, 4);
            std::memcpy(record.data() + 4, &index, 4);
            if (file.AddRecord(record.data(), FALSE) < 0)
                return Failed("add");
        }
        return 0;
    }
    if (command == "add-tell" && argc >= 5) {
        if (!file.Open(path, recordSize, 1))
            return Failed("open");
        file.SetPreallocation(TRUE, 0);
        const uint32_t tag = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
        std::vector<unsigned char> record(recordSize, 0);
        for (uint32_t index = 0;; ++index) {
            std::memcpy(record.data(), &tag, 4);
            std::memcpy(record.data() + 4, &index, 4);
            const LONG number = file.AddRecord(record.data(), FALSE);
            if (number < 0)
                return Failed("add");
            std::printf("%ld\n", static_cast<long>(number));
            std::fflush(stdout);
        }
    }
    if (command == "add-runs" && argc >= 7) {
        // As "add", a run of records at a time.
        if (!file.Open(path, recordSize, 1))
            return Failed("open");
        file.SetPreallocation(TRUE, 0);
        const long count = std::strtol(argv[4], nullptr, 10);
        const uint32_t tag = static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10));
        const long run = std::max(1L, std::strtol(argv[6], nullptr, 10));
        std::vector<unsigned char> records;
        for (long i = 0; i < count; i += run) {
            const long length = std::min(run, count - i);
            records.assign(static_cast<size_t>(length) * recordSize, 0);
            for (long n = 0; n < length; ++n) {
                const uint32_t index = static_cast<uint32_t>(i + n);
                std::memcpy(records.data() + static_cast<size_t>(n) * recordSize, &tag, 4);
                std::memcpy(records.data() + static_cast<size_t>(n) * recordSize + 4, &index, 4);
            }
            std::vector<LONG> numbers;
            if (file.AddRecords(records.data(), length, numbers, FALSE) != length ||
                numbers.size() != static_cast<size_t>(length))
                return Failed("add");
        }
        return 0;
    }
    if (command == "hold" && argc >= 5) {
        // Holds the very range a record write locks, through a handle of its own.
        const int handle = _sopen(path, _O_RDWR | _O_BINARY, _SH_DENYNO);
        if (handle < 0)
            return 2;
        COSPFileLocking locks;
        locks.SetFileHandle(handle);
        const LONG record = std::strtol(argv[4], nullptr, 10);
        if (!locks.LockRecord(CDbyteFile::kHeaderSize, static_cast<uint64_t>(record), recordSize + 4, record))
            return 3;
        WaitForLine();
        locks.UnlockAll();
        _close(handle);
        return 0;
    }
    if (command == "open") {
        if (!file.Open(path, recordSize, 1))
            return Failed("open");
        WaitForLine();
        return 0;
    }
    if (command == "write" && argc >= 6) {
        if (!file.Open(path, recordSize, 2))
            return Failed("open");
        const LONG record = std::strtol(argv[4], nullptr, 10);
        std::vector<unsigned char> bytes(recordSize, static_cast<unsigned char>(std::strtoul(argv[5], nullptr, 10)));
        return file.WriteRecord(record, bytes.data(), FALSE) ? 0 : Failed("write");
    }
    return 2;
}
