// The three pages of "Imaging Extensions" over the capture road's test
// plug-ins copied into the program folder: the general page's controls each
// change exactly their field; the plug-in tree groups the plug-ins by kind,
// switched-off and unloadable ones under one row named after the first of
// them, and a press on a plug-in's row opens its options (the plug-in logs
// it); the switch page's summary follows the selection dialog, and the two
// default buttons copy this computer's switch file to the site default and
// back, at once.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-imaging-extensions.png.
#include <gtest/gtest.h>

#include <QStyleOptionViewItem>

#include "capture/ixdll_on_off_list.h"
#include "capture/ixdll_selection_dlg.h"
#include "capture/select_capture_device_dlg.h"
#include "configuration/default_records.h"
#include "configuration/ixdll_switches.h"
#include "controls/tree_control.h"
#include "extension_pages_support.h"
#include "image_pages_support.h"
#include "preferences/pages/pref_page_imaging_ext.h"
#include "preferences/pages/pref_page_imaging_ext_enable_disable.h"
#include "preferences/pages/pref_page_imaging_ext_ix_list.h"

namespace imaging_extension_pages_test {
namespace {

using namespace qm::test;
using G = CPrefPageImagingExt;
using L = CPrefPageImagingExt_IXList;
using D = CPrefPageImagingExt_EnableDisable;
using qm::capture::GetIXDLLManager;

constexpr UINT kImagingExtensionsCategory = 1022;

// The rows of the tree, depth first: "name|description", children indented.
std::vector<std::string> TreeRows(COCTRLPTreeViewCtrl& tree)
{
    std::vector<std::string> rows;
    for (HTREEITEM group = tree.GetChildItem(TVI_ROOT); group; group = tree.GetNextSiblingItem(group)) {
        rows.push_back(std::string(tree.GetItemText(group, 0).GetString()));
        for (HTREEITEM item = tree.GetChildItem(group); item; item = tree.GetNextSiblingItem(item))
            rows.push_back("  " + std::string(tree.GetItemText(item, 0).GetString()) + "|" +
                           tree.GetItemText(item, 1).GetString());
    }
    return rows;
}

HTREEITEM FindRow(COCTRLPTreeViewCtrl& tree, const char* text)
{
    for (HTREEITEM group = tree.GetChildItem(TVI_ROOT); group; group = tree.GetNextSiblingItem(group)) {
        if (tree.GetItemText(group) == text)
            return group;
        for (HTREEITEM item = tree.GetChildItem(group); item; item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == text)
                return item;
    }
    ADD_FAILURE() << text << " is not in the tree";
    return nullptr;
}

// A real press on the row, found where the tree draws it.
void PressRow(COCTRLPTreeViewCtrl& tree, const char* text)
{
    HTREEITEM row = FindRow(tree, text);
    ASSERT_NE(row, nullptr);
    COCTRLPTreeCtrl& body = tree.GetBodyTree();
    if (HTREEITEM parent = tree.GetParentItem(row))
        tree.Expand(parent, FALSE);
    tree.EnsureVisible(row, FALSE);
    body.EnsureLayout();
    CRect client;
    body.GetClientRect(client);
    for (int y = 0; y < client.bottom; ++y) {
        if (body.HitTest(40, y, nullptr) == row) {
            Click(body, CPoint(40, y + 2));
            // The press reaches the page as a posted message.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            return;
        }
    }
    ADD_FAILURE() << text << " is not shown";
}

// A press and release on the selection list's check box of that row.
void ClickCheckBoxOf(CListCtrl& list, const char* name)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    const auto found = tree->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(found.first());
    option.rect.setWidth(tree->columnWidth(0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = found.first()->text(0);
    const QPoint point = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ImagingExtensionPages : public PageFilesTest {
protected:
    void SetUp() override
    {
        PageFilesTest::SetUp();
        InstallCaptureSwitches(&m_switches);
    }
    void TearDown() override { InstallCaptureSwitches(nullptr); }
    std::string Summary(CPreferencesDlg& shown)
    {
        CString text;
        Item(shown, D::IDD, D::IDC_SUMMARY).GetWindowText(text);
        return text.GetString();
    }
    TestPlugIns plugins;

private:
    qm::capture::CCaptureSwitchesOverOnOffList m_switches{GetIXDLLManager().GetOnOffList()};
};

TEST_F(ImagingExtensionPages, GeneralPageControlsChangeExactlyTheirFields)
{
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        std::set<std::string> changes;
    } cases[] = {
        {"fitting extensions not used by themselves",
         [](CPreferencesDlg& d) { TickBox(Item(d, G::IDD, G::IDC_AUTO_USE)); }, {"computer 14=0"}},
        {"no new study", [](CPreferencesDlg& d) { TickBox(Item(d, G::IDD, G::IDC_NEW_STUDY)); }, {"shared 61=0"}},
        // Sorted: "Allow always" 3, "Allow only on same day" 2, "Do not allow" 0, "Prompt if different day" 1.
        {"allow always", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, G::IDD, G::IDC_SAME_SERIES), 0); },
         {"shared 160=3"}},
        {"same day only", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, G::IDD, G::IDC_SAME_SERIES), 1); },
         {"shared 160=2"}},
        {"never", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, G::IDD, G::IDC_SAME_SERIES), 2); }, {"shared 160=0"}},
        {"plug-ins switched off when their files fail",
         [](CPreferencesDlg& d) { TickBox(Item(d, D::IDD, D::IDC_AUTO_DISABLE)); }, {"computer 254=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kImagingExtensionsCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(Changes(), c.changes);
    }
    // A stored value of no item shows no choice and is saved as 1.
    Reset();
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_imagingExtensionOption = 7; });
    RunDialog([&](CPreferencesDlg& shown) {
        CString text;
        Item(shown, G::IDD, G::IDC_SAME_SERIES).GetWindowText(text);
        EXPECT_STREQ(text.GetString(), "");
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(Changes(), (std::set<std::string>{}));
    EXPECT_EQ(theConfiguration.m_imagingExtensionOption, 1);
}

TEST_F(ImagingExtensionPages, NoneInstalledShowsAnEmptyTreeAndTheSummaryOfAll)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagingExtensionsCategory);
        auto& tree = dynamic_cast<COCTRLPTreeViewCtrl&>(Item(shown, L::IDD, L::IDC_EXTENSIONS));
        EXPECT_EQ(TreeRows(tree), std::vector<std::string>{});
        EXPECT_EQ(Summary(shown), "Enabled IXDLLs: <All>\r\n\r\nDisabled IXDLLs: <None>");
        EXPECT_FALSE(Item(shown, D::IDD, D::IDC_USE_DEFAULT).IsWindowEnabled());
        ClickButton(shown.GetCancelButton());
    });
}

TEST_F(ImagingExtensionPages, TheTreeGroupsByKindAndAPressOpensThePlugInsOptions)
{
    for (const char* file : {"SensorA.IXDLL", "Camera.IXDLL", "SensorB.IXDLL", "CaptureOnly.IXDLL",
                             "MissingDependency.IXDLL"})
        plugins.Install(file);
    plugins.Install("Camera.IXDLL", "CameraOff.IXDLL");
    GetIXDLLManager().LoadExtensions();
    GetIXDLLManager().GetOnOffList().SetState("CameraOff.IXDLL", 0);
    ASSERT_TRUE(GetIXDLLManager().GetOnOffList().Save());
    GetIXDLLManager().UnloadAll();
    root.boxes.clear();
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagingExtensionsCategory);
        auto& tree = dynamic_cast<COCTRLPTreeViewCtrl&>(Item(shown, L::IDD, L::IDC_EXTENSIONS));
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            tree.Expand(FindRow(tree, "Intraoral Sensors"), FALSE);
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-imaging-extensions.png");
        }
        EXPECT_EQ(TreeRows(tree),
                  (std::vector<std::string>{
                      "Cameras", "  Camera|Camera for tests",
                      "Disabled IXDLL", "  CameraOff.IXDLL|<Disabled>", "  MissingDependency.IXDLL|<Unknown>",
                      "Generic Capture Device", "  CaptureOnly.IXDLL|<Unknown>",
                      "Intraoral Sensors", "  Sensor A|Sensor A for tests", "  Sensor B|Sensor B for tests"}));
        EXPECT_EQ(std::string(tree.GetItemText(FindRow(tree, "CameraOff.IXDLL"), 2).GetString()), "<Unknown Version>");
        const std::string kTwoOpened =
            "SENSOR-A IXDLLDisplayOptions\n56371e46-e3be-4fb1-834e-b30010fb3abe IXDLLDisplayOptions\n";
        plugins.ClearLog();
        PressRow(tree, "Cameras");
        EXPECT_EQ(plugins.Log("IXDLLDisplayOptions"), "");
        PressRow(tree, "Sensor A");
        EXPECT_EQ(plugins.Log("IXDLLDisplayOptions"), "SENSOR-A IXDLLDisplayOptions\n");
        // A switched-off plug-in's options still open; its row then shows what it loaded.
        PressRow(tree, "CameraOff.IXDLL");
        EXPECT_EQ(plugins.Log("IXDLLDisplayOptions"), kTwoOpened);
        EXPECT_EQ(std::string(tree.GetItemText(FindRow(tree, "CameraOff.IXDLL"), 1).GetString()), "Camera for tests");
        // The unloadable one opens nothing.
        PressRow(tree, "MissingDependency.IXDLL");
        EXPECT_EQ(plugins.Log("IXDLLDisplayOptions"), kTwoOpened);
        EXPECT_EQ(Summary(shown), "Enabled IXDLLs: Camera, CaptureOnly.IXDLL, MissingDependency.IXDLL, Sensor A, "
                                  "Sensor B\r\n\r\nDisabled IXDLLs: CameraOff");
        ClickButton(shown.GetCancelButton());
    });
}

TEST_F(ImagingExtensionPages, SwitchingAndTheSiteDefaultAreWrittenAtOnce)
{
    for (const char* file : {"SensorA.IXDLL", "SensorB.IXDLL", "Camera.IXDLL"})
        plugins.Install(file);
    const std::string computerSwitches = theConfiguration.GetCaptureSwitchFilePath().GetString();
    const std::string siteSwitches = GetCaptureSwitchDefaultsPath().GetString();
    root.answer = IDYES;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagingExtensionsCategory);
        // Cancel in the selection dialog changes nothing.
        WhenShown<qm::capture::CIXDLLSelectionDlg>([](qm::capture::CIXDLLSelectionDlg& dialog) {
            ClickCheckBoxOf(dialog.GetList(), "Camera");
            ClickButton(dialog.GetCancelButton());
        });
        ClickButton(Item(shown, D::IDD, D::IDC_SWITCH));
        EXPECT_EQ(Summary(shown), "Enabled IXDLLs: <All>\r\n\r\nDisabled IXDLLs: <None>");
        WhenShown<qm::capture::CIXDLLSelectionDlg>([](qm::capture::CIXDLLSelectionDlg& dialog) {
            ClickCheckBoxOf(dialog.GetList(), "Sensor B");
            ClickButton(dialog.GetOkButton());
        });
        ClickButton(Item(shown, D::IDD, D::IDC_SWITCH));
        EXPECT_EQ(Summary(shown), "Enabled IXDLLs: Camera, Sensor A\r\n\r\nDisabled IXDLLs: SensorB");
        // The file was re-read by a list of its own.
        qm::capture::CIXDLLOnOffList reread(GetIXDLLManager());
        ASSERT_TRUE(reread.Read(computerSwitches.c_str()));
        EXPECT_TRUE(reread.IsDisabled("SensorB.IXDLL"));
        EXPECT_TRUE(reread.IsEnabled("SensorA.IXDLL"));

        EXPECT_FALSE(Item(shown, D::IDD, D::IDC_USE_DEFAULT).IsWindowEnabled());
        ClickButton(Item(shown, D::IDD, D::IDC_SET_AS_DEFAULT));
        EXPECT_TRUE(Item(shown, D::IDD, D::IDC_USE_DEFAULT).IsWindowEnabled());
        EXPECT_TRUE(FileBytes(siteSwitches) == FileBytes(computerSwitches));

        // Switched on again here, then the site default taken back.
        WhenShown<qm::capture::CIXDLLSelectionDlg>([](qm::capture::CIXDLLSelectionDlg& dialog) {
            ClickCheckBoxOf(dialog.GetList(), "Sensor B");
            ClickButton(dialog.GetOkButton());
        });
        ClickButton(Item(shown, D::IDD, D::IDC_SWITCH));
        EXPECT_TRUE(FileBytes(siteSwitches) != FileBytes(computerSwitches));
        ClickButton(Item(shown, D::IDD, D::IDC_USE_DEFAULT));
        EXPECT_TRUE(FileBytes(siteSwitches) == FileBytes(computerSwitches));
        EXPECT_EQ(Summary(shown), "Enabled IXDLLs: Camera, Sensor A\r\n\r\nDisabled IXDLLs: SensorB");
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(root.boxes,
              (std::vector<std::string>{
                  "Set As Default Configuration: Are you sure that you want to set this configuration as the "
                  "default?  Any changes you just made to the preferences will be applied before the configuration "
                  "defaults are set.",
                  "Assign The Default Configuration?: Are you sure that you want to use the default configuration?"}));
    // Cancel of the preferences dialog keeps what was written at once.
    EXPECT_TRUE(fs::exists(siteSwitches));
    EXPECT_EQ(Changes(), (std::set<std::string>{}));
}

// The site default names the plug-ins of the computer that made it: taking
// it adds this computer's other plug-ins switched on.
TEST_F(ImagingExtensionPages, TakingTheSiteDefaultAddsThisComputersOtherPlugInsSwitchedOn)
{
    for (const char* file : {"SensorA.IXDLL", "SensorB.IXDLL"})
        plugins.Install(file);
    root.answer = IDYES;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagingExtensionsCategory);
        WhenShown<qm::capture::CIXDLLSelectionDlg>([](qm::capture::CIXDLLSelectionDlg& dialog) {
            ClickCheckBoxOf(dialog.GetList(), "Sensor B");
            ClickButton(dialog.GetOkButton());
        });
        ClickButton(Item(shown, D::IDD, D::IDC_SWITCH));
        ClickButton(Item(shown, D::IDD, D::IDC_SET_AS_DEFAULT));
        ClickButton(shown.GetCancelButton());
    });
    // A plug-in installed later, switched off here, then the default taken.
    plugins.Install("Camera.IXDLL");
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagingExtensionsCategory);
        EXPECT_EQ(Summary(shown), "Enabled IXDLLs: Sensor A, Camera\r\n\r\nDisabled IXDLLs: SensorB");
        WhenShown<qm::capture::CIXDLLSelectionDlg>([](qm::capture::CIXDLLSelectionDlg& dialog) {
            ClickCheckBoxOf(dialog.GetList(), "Camera");
            ClickButton(dialog.GetOkButton());
        });
        ClickButton(Item(shown, D::IDD, D::IDC_SWITCH));
        EXPECT_EQ(Summary(shown), "Enabled IXDLLs: Sensor A\r\n\r\nDisabled IXDLLs: SensorB, Camera");
        ClickButton(Item(shown, D::IDD, D::IDC_USE_DEFAULT));
        EXPECT_EQ(Summary(shown), "Enabled IXDLLs: Sensor A, Camera\r\n\r\nDisabled IXDLLs: SensorB");
        ClickButton(shown.GetCancelButton());
    });
    qm::capture::CIXDLLOnOffList reread(GetIXDLLManager());
    ASSERT_TRUE(reread.Read(theConfiguration.GetCaptureSwitchFilePath()));
    EXPECT_TRUE(reread.IsEnabled("Camera.IXDLL"));
    EXPECT_TRUE(reread.IsDisabled("SensorB.IXDLL"));
}

// "Automatically use appropriate imaging extensions when possible" switched
// by its check box: with one plug-in able to capture the modality, the
// capture device choice takes it without asking while the box is ticked, and
// asks the operator while it is not; after the files are read again too.
TEST_F(ImagingExtensionPages, TheOneFittingPlugInIsTakenWithoutAskingOnlyWhileAutomaticUseIsOn)
{
    for (const char* file : {"SensorA.IXDLL", "SensorB.IXDLL", "Camera.IXDLL"})
        plugins.Install(file);
    // Only the camera captures XC; a shown choice is cancelled.
    auto choose = [](bool& shown) {
        shown = false;
        qm::capture::CSelectCaptureDeviceDlg dialog(GetIXDLLManager());
        dialog.m_targetModality = "XC";
        QTimer::singleShot(0, [&] {
            shown = RunningDialog<qm::capture::CSelectCaptureDeviceDlg>() == &dialog;
            if (shown)
                ClickButton(*dialog.GetDlgItem(IDCANCEL));
        });
        const INT_PTR result = dialog.DoModal();
        return result == IDOK && dialog.m_chosen ? std::string(dialog.m_chosen->GetFileTitle().GetString())
                                                 : std::string("<none>");
    };
    auto toggle = [&] {
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kImagingExtensionsCategory);
            TickBox(Item(shown, G::IDD, G::IDC_AUTO_USE));
            ClickButton(shown.GetOkButton());
        });
    };
    bool shown = true;
    EXPECT_EQ(choose(shown), "Camera.IXDLL");
    EXPECT_FALSE(shown);

    toggle();
    EXPECT_EQ(choose(shown), "<none>");
    EXPECT_TRUE(shown);
    // The next start reads the files again.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_useAppropriateImagingExtensions = 1; });
    Load();
    EXPECT_EQ(choose(shown), "<none>");
    EXPECT_TRUE(shown);

    toggle();
    EXPECT_EQ(choose(shown), "Camera.IXDLL");
    EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace imaging_extension_pages_test
