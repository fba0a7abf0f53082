// The capture drop-down list page of "Interface": the four kinds of entry
// the capture lists offer (modalities, progressions and capture scripts by
// default), the capture plug-ins they are limited to (switched-off ones not
// offered and dropped from the limit on save) and the capture scripts'
// editor, each control changing exactly its field of the per-computer file.
#include <gtest/gtest.h>

#include "capture/capture_scripts_dlg.h"
#include "extension_pages_support.h"
#include "image_pages_support.h"
#include "controls/scrollable_options_list.h"
#include "pages/field_list.h"
#include "pages/field_page_modalities.h"
#include "preferences/pages/pref_page_interface_modality_progression_drop_list.h"

namespace modality_progression_page_test {
namespace {

using namespace qm::test;
using P = CPrefPageInterface_ModalityProgressionDropList;
using qm::capture::GetIXDLLManager;

// Each test passes this id to Show before it touches a control, to bring the category that holds
// the page under test to the front.
constexpr UINT kInterfaceCategory = 1016;

// SetUp is not overridden here, so each test has to call InstallPlugIns itself, and before the
// first dialog opens, or the limit list would have no such rows to tick.
class DropListPage : public PageFilesTest {
protected:
    // Three plug-ins and a fourth switched off in this computer's switch file.
    void InstallPlugIns()
    {
        for (const char* file : {"SensorA.IXDLL", "SensorB.IXDLL", "Camera.IXDLL"})
            plugins.Install(file);
        // Camera once more under a second file name. The switch list goes by file name, so this
        // one can be off while Camera.IXDLL stays on, and a list that offered it would show one
        // row too many.
        plugins.Install("Camera.IXDLL", "CameraOff.IXDLL");
        GetIXDLLManager().LoadExtensions();
        GetIXDLLManager().GetOnOffList().SetState("CameraOff.IXDLL", 0);
        // Saved to the file as well as set in memory, so that a later reading of the switches
        // still finds this plug-in off. An ASSERT in a helper returns from the helper alone; the
        // calling test goes on.
        ASSERT_TRUE(GetIXDLLManager().GetOnOffList().Save());
    }
    TestPlugIns plugins;
};

TEST_F(DropListPage, EachControlChangesExactlyItsField)
{
    InstallPlugIns();
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        std::set<std::string> changes;
    } cases[] = {
        {"capture plug-ins offered", [](CPreferencesDlg& d) { Tick(Item(d, P::IDD, P::IDC_CONTENTS), "IXDLLs"); },
         {"computer 263=15"}},
        {"modalities no longer offered",
         [](CPreferencesDlg& d) { Tick(Item(d, P::IDD, P::IDC_CONTENTS), "Modalities"); }, {"computer 263=10"}},
        {"limited to two plug-ins, in row order",
         [](CPreferencesDlg& d) {
             // Ticked in the order Sensor B, Camera but expected in the field as Camera, SensorB:
             // the save walks the rows from the top and does not keep the order of the clicks.
             Tick(Item(d, P::IDD, P::IDC_LIMIT), "Sensor B");
             Tick(Item(d, P::IDD, P::IDC_LIMIT), "Camera");
         },
         {"computer 264=['Camera.IXDLL', 'SensorB.IXDLL']"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from the same files. Field 263 shows it: 15 has the four low
        // bits set, while 10 lacks two, that of Modalities and that of IXDLLs, which is off by
        // default and was ticked just one case earlier.
        Reset();
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kInterfaceCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(Changes(), c.changes);
    }
}

TEST_F(DropListPage, TheDefaultsAndASwitchedOffPlugInDroppedFromTheLimit)
{
    InstallPlugIns();
    // The limit is given in lower case although the files are installed in mixed case. The ticked
    // "Sensor A" row and the saved 'SensorA.IXDLL' below show that names match whatever their case
    // and are written back in the plug-in's own spelling.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_captureExtensionLimit.RemoveAll();
        f.m_captureExtensionLimit.Add("cameraoff.ixdll");
        f.m_captureExtensionLimit.Add("sensora.ixdll");
    });
    RunDialog([&](CPreferencesDlg& shown) {
        CWnd& contents = Item(shown, P::IDD, P::IDC_CONTENTS);
        CWnd& limit = Item(shown, P::IDD, P::IDC_LIMIT);
        EXPECT_EQ(RowTexts(contents, 1),
                  (std::vector<std::string>{"Modalities", "Progressions", "IXDLLs", "Capture Scripts"}));
        auto& contentsList = dynamic_cast<CListCtrl&>(contents);
        EXPECT_EQ((std::vector<BOOL>{contentsList.GetCheck(0), contentsList.GetCheck(1), contentsList.GetCheck(2),
                                     contentsList.GetCheck(3)}),
                  (std::vector<BOOL>{TRUE, TRUE, FALSE, TRUE}));
        EXPECT_EQ(RowTexts(limit, 1), (std::vector<std::string>{"Camera", "Sensor A", "Sensor B"}));
        EXPECT_TRUE(dynamic_cast<CListCtrl&>(limit).GetCheck(1));
        // The editor opens over the dialog; its result is not used.
        bool opened = false;
        // The handler has to be in place before the click on the edit button, because that click
        // comes back when the editor has closed; the check of `opened` right after it depends on
        // this.
        WhenShown<qm::capture::CCaptureScriptsDlg>([&](qm::capture::CCaptureScriptsDlg& dialog) {
            opened = true;
            ClickButton(dialog.GetCancelButton());
        });
        ClickButton(Item(shown, P::IDD, P::IDC_EDIT_SCRIPTS));
        EXPECT_TRUE(opened);
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(Changes(), (std::set<std::string>{"computer 264=['SensorA.IXDLL']"}));
}

// What the page chose, once OK saved it and the files are read again, is
// what the worklist page's capture list offers.
TEST_F(DropListPage, TheCaptureListOffersWhatThePageChoseAfterTheFilesAreReadAgain)
{
    InstallPlugIns();
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        std::vector<std::string> offered, notOffered;
    } cases[] = {
        {"by default no capture plug-in", [](CPreferencesDlg&) {}, {"PX"}, {"Sensor A", "Sensor B", "Camera"}},
        {"capture plug-ins, limited to Sensor B",
         [](CPreferencesDlg& d) {
             Tick(Item(d, P::IDD, P::IDC_CONTENTS), "IXDLLs");
             Tick(Item(d, P::IDD, P::IDC_LIMIT), "Sensor B");
         },
         {"PX", "Sensor B"}, {"Sensor A", "Camera"}},
        {"capture plug-ins without modalities",
         [](CPreferencesDlg& d) {
             // No row of the limit is ticked in this case, yet the three plug-ins are expected in
             // the list: an empty limit shuts none of them out.
             Tick(Item(d, P::IDD, P::IDC_CONTENTS), "IXDLLs");
             Tick(Item(d, P::IDD, P::IDC_CONTENTS), "Modalities");
         },
         {"Sensor A", "Sensor B", "Camera"}, {"PX"}},
    };
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "Fields", WS_POPUP, CRect(0, 0, 700, 900), nullptr, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kInterfaceCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        // Reads the files back, so that the capture list is built from what OK wrote and not from
        // values left in memory. The two settings below come after it, since the reading would
        // replace them.
        Load();
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_fieldPageMask = 0x100;
            f.m_descriptiveModalityNames = 0;
        });
        COCTRLPScrollableOptionsList list;
        ASSERT_TRUE(list.Create(0, 0, 660, 880, &host, 1000, WS_CHILD | WS_VISIBLE | WS_VSCROLL));
        FieldListInitWorklist(&list);
        auto* page = dynamic_cast<CFieldPage_ModalityProgressionLayout*>(
            FieldListFindPage(&list, kModalityProgressionLayoutPage));
        ASSERT_NE(page, nullptr);
        // FindText gives the row's index or -1, so a hit on the very first row, 0, counts as
        // offered.
        for (const std::string& text : c.offered)
            EXPECT_GE(page->GetCombo().FindText(0, text.c_str()), 0) << text;
        for (const std::string& text : c.notOffered)
            EXPECT_EQ(page->GetCombo().FindText(0, text.c_str()), -1) << text;
    }
    host.DestroyWindow();
}

}  // namespace
}  // namespace modality_progression_page_test
