// A scratch image database world for the saving tests: the image database
// with the patients database and both transfer queues, two storage server
// definitions, the real import and export services, and message boxes and
// the last-resort file dialog answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <QFileDialog>

#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "import_export/install.h"
#include "pages/modified_image_saving.h"
#include "page_fixture.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "shell/import_export_services.h"
#include "testsupport/isolated_folders.h"
#include "capture/capture_session.h"

namespace qm::test {

namespace fs = std::filesystem;

// Builds a one-image dataset and hands back a heap-allocated wrapper that the caller has to take
// over, since nothing here frees it. The patient, study and series values are fixed, so calls with
// different sop values give different images of one series, and calls with the same sop give the
// same image identity twice.
inline CKoDicomImageWrapper* MakeModified(const std::string& sop)
{
    auto* wrapper = new CKoDicomImageWrapper;
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(dataset, 0x00080060, "IO", TRUE);
    SetDicomString(dataset, 0x0020000D, "1.2.3.1", TRUE);
    SetDicomString(dataset, 0x0020000E, "1.2.3.1.1", TRUE);
    SetDicomString(dataset, 0x00080018, sop.c_str(), TRUE);
    SetDicomString(dataset, 0x00100010, "Moss^Quill", TRUE);
    SetDicomString(dataset, 0x00100020, "QM-1", TRUE);
    SetImageType(dataset, "ORIGINAL", "PRIMARY", nullptr, nullptr);
    wrapper->Attach(dataset);
    wrapper->modified = true;
    return wrapper;
}

// SetUp sends every prompt through hooks and opens the databases below the data folder, so a test
// scripts its replies in answers and afterwards reads texts, fileDialogs, cleared and Queue(). The
// configuration, hooks and capture count live outside the fixture, which is why TearDown has to
// put them back.
class SavingWorld : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // The cast picks out the plain field block, which TearDown can assign back in one go. It
        // has to be copied before the change below.
        m_saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        theConfiguration.Change([this](CProgramConfigurationFields& f) {
            f.m_databaseAccessScheme = 0;
            f.m_databaseEngines = 1;
            f.m_autoAddToStore = 0;
            f.m_autoSaveToFallBin = 0;
            f.m_captureIntegrityChecks = 0;
            f.m_preventForwardingGhosted = 0;
            f.m_preventForwardingRetaken = 0;
            f.m_fallBinFolder = (data / "Fallbin").string().c_str();
        });
        fs::create_directories(Database());
        // Replies are used up from the front, one for each box. With answers = {IDNO}, the first
        // box gets IDNO and a second gets the default button for its type.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            texts.push_back(request.caption + ": " + request.text);
            if (answers.empty())
                return qm::platform::ui::DefaultMessageBoxButton(request.type);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // Rejecting at once makes the code under test see a cancelled dialog, and the test never
        // waits for a user.
        SetFileDialogHook([this](QFileDialog& dialog) {
            ++fileDialogs;
            static_cast<QDialog&>(dialog).reject();
        });
        ASSERT_TRUE(thePatientsDatabase.OpenPath((Database() / CKRMDatabasePatients::kFileName).c_str()));
        ASSERT_TRUE(theToStoreDatabase.OpenPath((Database() / CKRMDatabaseToStore::kFileName).c_str()));
        ASSERT_TRUE(theFailedStoresDatabase.OpenPath((Database() / CKRMDatabaseFailedStores::kFileName).c_str()));
        ASSERT_TRUE(theImageDatabase.Mount(Database().c_str()));
        // Boxes shown while the databases were opening are dropped, so texts starts empty for the
        // test body.
        texts.clear();
        while (servers.GetCount() > 0)
            servers.Remove(0, FALSE);
        for (const char* name : {"ALPHA", "BETA"}) {
            CKoDicomServerEntry entry;
            entry.m_name = name;
            ASSERT_TRUE(servers.Add(entry, FALSE, FALSE));
        }
        servers.Install();
        qm::import_export::InstallImportExport();
        OSPGetCaptureSession().SetImagesInCapture(0);
    }
    // The hooks capture this, so they must be gone before the fixture is destroyed.
    void TearDown() override
    {
        InstallImportExportServices(nullptr);
        SetFileDialogHook(nullptr);
        qm::platform::ui::SetMessageBoxHook(nullptr);
        thePatientsDatabase.Close();
        theToStoreDatabase.Close();
        theFailedStoresDatabase.Close();
        OSPGetCaptureSession().SetImagesInCapture(0);
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = m_saved; });
        PageFixture::TearDown();
    }

    fs::path Database() const { return data / "Database"; }
    // Walks the transfer queue from cursor 0 until no record is left and returns pairs of SOP
    // instance UID and server name. An image queued for both servers appears as two pairs, and an
    // empty queue gives an empty vector.
    std::vector<std::pair<std::string, std::string>> Queue()
    {
        std::vector<std::pair<std::string, std::string>> entries;
        LONG cursor = 0;
        _KRMToStoreRecord record;
        while (theToStoreDatabase.GetNextRecord(cursor, &record))
            entries.emplace_back(record.entry.sopInstanceUid, record.entry.serverNickname);
        return entries;
    }
    // The callback captures this, so the returned object must not be used after the fixture is
    // gone. The names match the servers added in SetUp.
    qm::pages::ModifiedImageSaving Saving()
    {
        qm::pages::ModifiedImageSaving saving;
        saving.storageServers = {"ALPHA", "BETA"};
        saving.clearUnsaved = [this] { ++cleared; };
        return saving;
    }
    // Searching at position 0 only makes this a prefix test on "caption: text". A word that occurs
    // just in the text is not found, so the prefix has to begin with the caption.
    bool Saw(const std::string& prefix) const
    {
        for (const std::string& box : texts)
            if (box.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    TempFolder data{"qm-pages-saving"};
    DicomServerList servers;
    // Caption and text of every box shown.
    std::vector<std::string> texts;
    std::deque<int> answers;
    int fileDialogs = 0;
    int cleared = 0;

private:
    CProgramConfigurationFields m_saved;
};

}  // namespace qm::test
