// The query page inside a real main dialog (modeless, offscreen) over a data
// root of its own: the image database with its patients and to-store
// databases, the data-source selection and the DICOM server definitions, the
// message boxes recorded and answered from a script; and the clicks and
// typing that drive the page.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "configuration/data_sources.h"
#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "pages/field_list.h"
#include "pages/field_page_patient_demographics.h"
#include "pages/install.h"
#include "pages/page_view_query.h"
#include "pages/query_page_settings.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "shell/quillmoss_dlg.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "query_page_driving.h"

namespace qm::test {

// Gives a test the query page in a real main dialog, with its data in a temporary folder. SetUp
// saves the global configuration, redirects the data root, opens the databases under it and then
// installs the pages; TearDown destroys the dialog first and then undoes the rest. A test chooses
// its sources, calls Show, which creates the dialog on first use and sets query, and then drives
// the page through the wrappers. Page and Demographics need that Show to have run. Message boxes
// raised meanwhile are recorded in boxes and texts and draw their replies from answers.
class QueryPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // The cast takes just the fields part of the global object, so m_saved holds plain values
        // that TearDown can assign back inside Change.
        m_saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        // Set before the data sources are saved and the pages installed, so that paths taken from
        // the data root fall inside this test's folder.
        qm::platform::SetDataRootOverride(root.path().string());
        std::filesystem::create_directories(root.path() / "Bin");
        std::filesystem::create_directories(Database());
        theConfiguration.Change([this](CProgramConfigurationFields& f) {
            f.m_databaseAccessScheme = 0;
            f.m_databaseEngines = 1;
            f.m_autoAddToStore = 0;
            f.m_autoWildcards = 0;
            f.m_upperCasePatientNames = 1;
            f.m_allowQueryWarnings = 0;
            f.m_autoProceedWithImageDisplay = 0;
            f.m_queryEntryFields = 0x200;
            f.m_discipline = 1;
            f.m_queryDefaultFocus = 0;
            f.m_fallBinFolder = (root.path() / "Fallbin").string().c_str();
            // The page's own settings as a new installation has them, stamps ungrouped.
            f.m_queryPageSwitch = 0;
            f.m_queryGroupImages = 0;
            f.m_queryPageRect = RECT{};
            f.m_showGhostedAndRetakes = 0;
            for (int64_t* mask : {&f.m_queryColumnMask1, &f.m_queryColumnMask2, &f.m_queryColumnMask3,
                                  &f.m_queryColumnMask4})
                *mask = -1;
            for (int64_t* order : {&f.m_queryColumnOrder1, &f.m_queryColumnOrder2, &f.m_queryColumnOrder3,
                                   &f.m_queryColumnOrder4})
                *order = 0;
        });
        // Caption and text are stored together, so boxes[i] and texts[i] describe the same box.
        // With answers = {IDNO} the first box gets IDNO and a second one gets the default button
        // of its type.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption);
            texts.push_back(request.text);
            if (answers.empty())
                return qm::platform::ui::DefaultMessageBoxButton(request.type);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // Opening needs the Database folder made above. A failed assertion here leaves SetUp, and
        // the test body is then not run.
        ASSERT_TRUE(thePatientsDatabase.OpenPath((Database() / CKRMDatabasePatients::kFileName).c_str()));
        ASSERT_TRUE(theToStoreDatabase.OpenPath((Database() / CKRMDatabaseToStore::kFileName).c_str()));
        ASSERT_TRUE(theFailedStoresDatabase.OpenPath((Database() / CKRMDatabaseFailedStores::kFileName).c_str()));
        ASSERT_TRUE(theImageDatabase.Mount(Database().c_str()));
        theDicomServers().Clear();
        std::filesystem::create_directories(root.path() / "Configs");
        theDicomServers().Load((root.path() / "Configs" / "TestServers.DAT").string().c_str());
        theDataSources.Clear();
        theDataSources.Save();  // an empty selection of its own, not the default one
        qm::pages::GetQueryPageSettings() = qm::pages::QueryPageSettings{};
        qm::pages::InstallPages();
    }
    void TearDown() override
    {
        // The dialog may never have been made, or its window may already be gone. It goes while
        // the pages and databases it works on are still there.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        qm::pages::UninstallPages();
        // The hook captured this, so it must not outlive the fixture.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        theDataSources.Clear();
        theDicomServers().Clear();
        thePatientsDatabase.Close();
        theToStoreDatabase.Close();
        theFailedStoresDatabase.Close();
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = m_saved; });
        qm::pages::GetQueryPageSettings() = qm::pages::QueryPageSettings{};
    }

    std::filesystem::path Database() const { return root.path() / "Database"; }

    // A server definition of the data-source selection.
    void AddServer(const CKoDicomServerEntry& entry, BOOL selected = TRUE)
    {
        // Just these fields are carried over. A test that needs another field of the entry must
        // have it added here, or the defined server keeps the default value.
        CKoDicomServerEntry copy;
        copy.m_name = entry.m_name;
        copy.m_host = entry.m_host;
        copy.m_port = entry.m_port;
        copy.m_serverAeTitle = entry.m_serverAeTitle;
        copy.m_clientAeTitle = entry.m_clientAeTitle;
        copy.m_clientPort = entry.m_clientPort;
        copy.m_serverType = entry.m_serverType;
        copy.m_options = entry.m_options;
        copy.m_enabled = entry.m_enabled;
        ASSERT_TRUE(theDicomServers().Add(copy, FALSE, TRUE));
        // The selection refers to servers by name. With selected FALSE the server is defined but
        // not chosen as a source.
        if (selected)
            theDataSources.AddServer(entry.m_name);
        theDataSources.Save();
    }
    void SelectLocalDatabase()
    {
        theDataSources.AddLocalDatabase();
        theDataSources.Save();
    }

    void MakeDialog()
    {
        dialog = std::make_unique<CQuillmossKRMDlg>();
        ASSERT_TRUE(dialog->Create(CQuillmossKRMDlg::IDD, nullptr));
        dialog->MoveWindow(0, 0, 1200, 820);
        dialog->ShowWindow(SW_SHOW);
        dialog->GetWidget()->activateWindow();
        RunUntil([&] { return dialog->GetWidget()->isActiveWindow(); }, 5000);
        ASSERT_TRUE(dialog->HasPage(CPageViewQuery::IDD));
    }
    CPageViewQuery& Show()
    {
        if (!dialog)
            MakeDialog();
        dialog->SetViewingMode(TRUE);
        EXPECT_TRUE(dialog->ShowPage(CPageViewQuery::IDD));
        SettleQuery();
        query = dynamic_cast<CPageViewQuery*>(dialog->GetSheet().GetActivePage());
        // A fatal assertion needs a function returning void, so the checks here are EXPECT.
        EXPECT_NE(query, nullptr);
        return Page();
    }
    // The page stays while another page is shown.
    CPageViewQuery& Page() { return *query; }
    CFieldPage_PatientDemographics& Demographics()
    {
        return *dynamic_cast<CFieldPage_PatientDemographics*>(
            FieldListFindPage(&Page().GetFieldList(), kPatientDemographicsPage));
    }
    // Replaces the field's text by typing.
    static void Type(CWnd& edit, const std::string& text) { TypeIntoField(edit, text); }
    static void Press(CWnd& button) { PressButton(button); }
    // A point on the row in the tree's body, or (-1, -1).
    CPoint RowPoint(HTREEITEM row, int x = 40) { return ResultRowPoint(Page(), row, x); }
    // Fails when the row is not on the screen, so a child row needs its parent expanded first.
    void ClickRow(HTREEITEM row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(ClickResultRow(Page(), row, modifiers));
    }
    void DoubleClickRow(HTREEITEM row, int x = 120) { ASSERT_TRUE(DoubleClickResultRow(Page(), row, x)); }
    std::vector<HTREEITEM> Children(HTREEITEM parent) { return ResultChildren(Page(), parent); }
    bool Saw(const std::string& caption) const
    {
        return std::find(boxes.begin(), boxes.end(), caption) != boxes.end();
    }

    // Declared before the dialog and therefore destroyed after it.
    TempFolder root{"qm-query-root"};
    std::vector<std::string> boxes;
    std::vector<std::string> texts;
    std::deque<int> answers;
    std::unique_ptr<CQuillmossKRMDlg> dialog;
    // Points into the dialog and owns nothing; Show sets it again after a new dialog is made.
    CPageViewQuery* query = nullptr;

private:
    CProgramConfigurationFields m_saved;
};

}  // namespace qm::test
