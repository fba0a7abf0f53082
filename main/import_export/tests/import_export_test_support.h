// The import and export tests' world: a scratch data folder holding the
// image database (with the patients database and both transfer queues) and
// the fall bin, message boxes answered from a script and recorded, and
// datasets made from a few fields.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_values.h"
#include "platform/ui/message_box.h"
#include "testsupport/isolated_folders.h"

namespace qm::test {

// Builds small datasets and gives each test its own databases in a scratch folder, with message
// boxes answered without an operator. SetUp saves the global configuration, redirects it, hooks
// the message boxes and opens the databases; TearDown undoes this. Test bodies queue replies in
// answers beforehand and read boxes afterwards. The datasets share one study and series, so only
// their SOP instance UIDs tell them apart. A helper for shell commands returns output and exit
// status.
inline Ko::Dicom::Dataset MakeImage(const std::string& sop, const std::string& patient = "Moss^Quill")
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(dataset, 0x0020000D, "1.2.3.1", TRUE);
    SetDicomString(dataset, 0x0020000E, "1.2.3.1.1", TRUE);
    // An empty sop leaves the element out altogether, which gives a dataset without a SOP instance
    // UID.
    if (!sop.empty())
        SetDicomString(dataset, 0x00080018, sop.c_str(), TRUE);
    SetDicomString(dataset, 0x00100010, patient.c_str(), TRUE);
    SetDicomString(dataset, 0x00100020, "QM-1", TRUE);
    return dataset;
}

class ImportExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the first change below, as TearDown restores exactly this copy.
        m_saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_databaseEngines = 1;
        theConfiguration.m_autoAddToStore = 0;
        theConfiguration.m_fallBinFolder = (data / "Fallbin").string().c_str();
        theConfiguration.m_lastImageSaveAsPath.Empty();
        std::filesystem::create_directories(Database());
        // The hook holds a pointer to this fixture, so TearDown must remove it before the fixture
        // is destroyed.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            // Once the script has run out, the box gets its default button, so a test needs to
            // queue only the answers that matter.
            if (answers.empty())
                return qm::platform::ui::DefaultMessageBoxButton(request.type);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        ASSERT_TRUE(thePatientsDatabase.OpenPath((Database() / CKRMDatabasePatients::kFileName).c_str()));
        ASSERT_TRUE(theToStoreDatabase.OpenPath((Database() / CKRMDatabaseToStore::kFileName).c_str()));
        ASSERT_TRUE(theFailedStoresDatabase.OpenPath((Database() / CKRMDatabaseFailedStores::kFileName).c_str()));
        ASSERT_TRUE(theImageDatabase.Mount(Database().c_str()));
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        thePatientsDatabase.Close();
        theToStoreDatabase.Close();
        theFailedStoresDatabase.Close();
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = m_saved; });
    }

    // A fresh data folder for the next row of a table.
    void StartAgain()
    {
        // Both calls are virtual, so a derived fixture's own steps run too. The databases are
        // closed before their files are removed. The boxes and answers are not reset; a caller
        // clears them itself.
        TearDown();
        for (const auto& entry : std::filesystem::directory_iterator(data.path()))
            std::filesystem::remove_all(entry.path());
        SetUp();
    }

    std::filesystem::path Database() const { return data / "Database"; }
    // The image database can no longer make its image files.
    void BreakImageDatabase()
    {
        std::filesystem::remove_all(Database() / "Images");
        // A plain file now takes the folder's name, so no folder or file can be made below it.
        std::ofstream(Database() / "Images") << "not a folder";
    }

    TempFolder data{"qm-impexp"};
    std::vector<std::string> boxes;
    std::deque<int> answers;

private:
    CProgramConfigurationFields m_saved;
};

inline std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string output;
    // Error output is merged into the returned text. If the pipe cannot be opened, the text is
    // empty and status is left untouched.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    const int result = ::pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

}  // namespace qm::test
