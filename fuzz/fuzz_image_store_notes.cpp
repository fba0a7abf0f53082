// libFuzzer target for the notes an interrupted store or deletion leaves in
// the images folder, and the start-up repair that reads them. Input: byte 0
// picks the note's kind (bit 0: deletion), whether the image's file lies
// (bit 1) and whether its entry exists (bit 2); the rest is the
// note's text. After the repair the note is gone (its process does not
// run), and file and entry agree when they agreed before.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "Ko/DicomFile.h"
#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/image_store_notes.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_values.h"
#include "fuzz_scratch_file.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"

using qm::fuzz::Require;

namespace {

constexpr const char* kUid = "1.2.826.0.1.3680043.9.7.81.1";

Ko::Dicom::Dataset Image()
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(dataset, 0x0020000D, "1.2.3.1", TRUE);
    SetDicomString(dataset, 0x0020000E, "1.2.3.1.1", TRUE);
    SetDicomString(dataset, 0x00080018, kUid, TRUE);
    SetDicomString(dataset, 0x00100020, "FUZZ-1", TRUE);
    return dataset;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        const std::string made = qm::fuzz::MakeScratchFolder("qm-fuzz-notes");
        // The repair's log goes below the scratch folder.
        qm::platform::SetDataRootOverride(made.c_str());
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDNO; });
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_databaseEngines = 1;
        theConfiguration.m_autoAddToStore = 1;
        Require(thePatientsDatabase.OpenPath((made + "/" + CKRMDatabasePatients::kFileName).c_str()));
        Require(theToStoreDatabase.OpenPath((made + "/" + CKRMDatabaseToStore::kFileName).c_str()));
        Require(theFailedStoresDatabase.OpenPath((made + "/" + CKRMDatabaseFailedStores::kFileName).c_str()));
        Require(theImageDatabase.Mount(made.c_str()));
        return made;
    }();
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    theImageDatabase.DeleteImage(kUid, FALSE);
    if (flags & 4)
        Require(theImageDatabase.AddImage(Image()));
    const std::string images = theImageDatabase.GetImagesFolder().GetString();
    std::filesystem::create_directories(images);
    const std::string file = images + "/" + kUid + ".DIC";
    if ((flags & 2) == 0)
        unlink(file.c_str());
    else if (!std::filesystem::exists(file))
        Require(Ko_WriteDicomFile(Image().Get(), Ko::Path(file.c_str()).Get()) == 0);
    const CString notes = ImageStoreNotesFolder(theImageDatabase.GetLocalImages().GetDatabaseFolder());
    std::filesystem::create_directories(notes.GetString());
    const CString note = (flags & 1) ? ImageDeletionNotePath(notes, kUid) : ImageIntakeNotePath(notes, kUid);
    {
        const int fd = open(note, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Require(fd >= 0);
        Require(size == 1 || write(fd, data + 1, size - 1) == static_cast<ssize_t>(size - 1));
        close(fd);
    }
    ImageStoreNote read;
    ReadImageStoreNote(note, read);
    if (!IsImageStoreNoteLive(note, read, 600.0)) {
        theImageDatabase.FinishInterruptedWork();
        Require(!std::filesystem::exists(note.GetString()));
        // From a state where file and entry agreed, they still agree.
        if (((flags >> 1) & 1) == ((flags >> 2) & 1))
            Require(std::filesystem::exists(file) == (theImageDatabase.FindImage(kUid, nullptr) != FALSE));
    }
    unlink(note);
    return 0;
}
