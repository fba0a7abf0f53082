// The three pages of "Other Extensions": each lists the installed plug-ins
// of its kind (the capture road's test plug-ins, copied into the program
// folder) by name, description and version, sorted by name; a click on a
// row opens that plug-in's options (the plug-in logs it), the placeholder
// row and the empty rest of the list open nothing, a file added while the
// program runs is listed the next time the dialog opens, and the storage
// page's check box is the only setting.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-other-extensions.png.
#include <gtest/gtest.h>

#include "extension_pages_support.h"
#include "page_files_fixture.h"
#include "preferences/pages/pref_page_other_extension.h"
#include "preferences/pages/pref_page_other_extension_eple.h"
#include "preferences/pages/pref_page_other_extension_ewe.h"

namespace extension_pages_test {
namespace {

using namespace qm::test;
using O = CPrefPageOtherExtension;
using E = CPrefPageOtherExtension_EPLE;
using W = CPrefPageOtherExtension_EWE;

constexpr UINT kOtherExtensionsCategory = 1038;

class OtherExtensionPages : public PageFilesTest {
protected:
    TestPlugIns plugins;
};

TEST_F(OtherExtensionPages, NoneInstalledShowsOnlyThePlaceholdersWhichOpenNothing)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kOtherExtensionsCategory);
        struct Case {
            UINT page, list;
            const char* placeholder;
        } cases[] = {
            {O::IDD, O::IDC_EXTENSIONS, "<No Image Storage And Transfer Extensions Installed>||"},
            {E::IDD, E::IDC_EXTENSIONS, "<No External Patient List Extensions Installed>||"},
            {W::IDD, W::IDC_EXTENSIONS, "<No External Worklist Extensions Installed>||"},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(RowTexts(Item(shown, c.page, c.list), 3), std::vector<std::string>{c.placeholder});
            ClickRow(Item(shown, c.page, c.list), std::string(c.placeholder).substr(0, std::string(c.placeholder).size() - 2).c_str());
        }
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(plugins.Log(), "");
    EXPECT_TRUE(root.boxes.empty());
}

TEST_F(OtherExtensionPages, RowsListThePlugInsSortedAndAClickOpensTheirOptions)
{
    plugins.Install("StorageB.ISTDLL");
    plugins.Install("StorageA.ISTDLL");
    plugins.Install("PatientsB.EPLDLL");
    plugins.Install("PatientsA.EPLDLL");
    plugins.Install("WorklistA.WKLDLL");
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kOtherExtensionsCategory);
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-other-extensions.png");
        }
        CWnd& storage = Item(shown, O::IDD, O::IDC_EXTENSIONS);
        CWnd& patients = Item(shown, E::IDD, E::IDC_EXTENSIONS);
        CWnd& worklists = Item(shown, W::IDD, W::IDC_EXTENSIONS);
        EXPECT_EQ(RowTexts(storage, 2), (std::vector<std::string>{"a|Burns a", "b|Burns b"}));
        EXPECT_EQ(RowTexts(patients, 2),
                  (std::vector<std::string>{"Clinic Patients|Patients from Clinic Patients",
                                            "Ward Patients|Patients from Ward Patients"}));
        EXPECT_EQ(RowTexts(worklists, 2),
                  (std::vector<std::string>{"Practice Worklist|Imports from Practice Worklist"}));
        ClickRow(storage, "b");
        ClickRow(patients, "Clinic Patients");
        ClickRow(worklists, "Practice Worklist");
        // Below the last row nothing is selected, and nothing opens.
        auto* tree = qobject_cast<QTreeWidget*>(patients.GetWidget());
        tree->clearSelection();
        ClickViewport(patients, QPoint(20, tree->viewport()->height() - 3));
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(plugins.Log(), "options b\noptions Clinic Patients\noptions Practice Worklist\n");
}

TEST_F(OtherExtensionPages, AFileAddedWhileRunningIsListedAtTheNextOpening)
{
    plugins.Install("PatientsA.EPLDLL");
    RunDialog([&](CPreferencesDlg& shown) {
        EXPECT_EQ(RowTexts(Item(shown, E::IDD, E::IDC_EXTENSIONS), 1), std::vector<std::string>{"Clinic Patients"});
        ClickButton(shown.GetCancelButton());
    });
    plugins.Install("PatientsB.EPLDLL");
    RunDialog([&](CPreferencesDlg& shown) {
        EXPECT_EQ(RowTexts(Item(shown, E::IDD, E::IDC_EXTENSIONS), 1),
                  (std::vector<std::string>{"Clinic Patients", "Ward Patients"}));
        ClickButton(shown.GetCancelButton());
    });
}

TEST_F(OtherExtensionPages, TheCompressionCheckBoxIsTheOnlySetting)
{
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        Reset();
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kOtherExtensionsCategory);
            TickBox(Item(shown, O::IDD, O::IDC_COMPRESS_EXPORTED));
            ClickButton(ok ? shown.GetOkButton() : shown.GetCancelButton());
        });
        EXPECT_EQ(Changes(), ok ? std::set<std::string>{"shared 46=0"} : std::set<std::string>{});
    }
}

}  // namespace
}  // namespace extension_pages_test
