// The version checker over small shared objects with version notes, copied
// into the program folder under plug-in names, and its warning answered by
// clicks.
#include "shell/version_checker.h"

#include <QCoreApplication>
#include <QWidget>
#include <QMouseEvent>
#include <QTimer>

#include "configuration/program_configuration.h"
#include "controls/on_the_fly_dialog.h"
#include "other_app_test_support.h"
#include "platform/ui/list_box.h"
#include "platform/ui/window_list.h"

namespace version_checker_test {
namespace {

namespace fs = std::filesystem;
using Dialog = COCTRLPOnTheFlyDialog;

// Checks which plug-in files count as too old and how the warning about them is answered. Install
// copies a fixture library into the Bin folder under a plug-in name, and the checker then compares
// the version inside with the minimum for that kind of file. For the modal warning, Answer queues
// a poll before the blocking call; the dialog's event loop runs it, FindShown finds the window,
// and ClickAt presses its controls. The switch that silences the warning lives in the global
// theConfiguration, so the fixture resets it around each test.
void ClickAt(QWidget* widget, QPointF point)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// Runs the action from the event loop, never inside this call; with a delay of 0 it waits only for
// the loop to turn.
void Soon(std::function<void()> action, int delayMs = 0) { QTimer::singleShot(delayMs, std::move(action)); }

// Walks the windows and returns the first dialog with this exact title, or null. The captureless
// callback reaches its Search record through lParam.
Dialog* FindShown(const CString& title)
{
    struct Search {
        CString title;
        Dialog* found = nullptr;
    } search{title};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            auto* dialog = dynamic_cast<Dialog*>(CWnd::FromHandle(window));
            CString text;
            // Hidden dialogs and those whose ContinueModal is already false are passed over, so a
            // dialog whose modal loop is ending is not answered.
            if (dialog && dialog->IsWindowVisible() && dialog->ContinueModal()) {
                dialog->GetWindowText(text);
                if (text == s->title) {
                    s->found = dialog;
                    return FALSE;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Must be called before the code that opens the dialog, since that call blocks. Looks again every
// 5 ms until the dialog shows, then answers it once.
void Answer(const char* title, std::function<void(Dialog&)> answer)
{
    const CString wanted(title);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [wanted, answer, poll] {
        if (Dialog* dialog = FindShown(wanted))
            answer(*dialog);
        else
            Soon(*poll, 5);
    };
    Soon(*poll);
}

CWnd* Control(Dialog& dialog, int id)
{
    COCTRLPOnTheFlyDialogControlBASE* control = dialog.FindControl(id);
    return control ? control->GetWindow() : nullptr;
}

class VersionCheckerTest : public qm::test::OtherAppTest {
protected:
    void Install(const char* fixture, const char* name)
    {
        fs::create_directories(Bin());
        fs::copy_file(fixture, Bin() / name, fs::copy_options::overwrite_existing);
    }
    fs::path Bin() const { return m_folder / "root" / "Bin"; }
    void SetUp() override
    {
        OtherAppTest::SetUp();
        theConfiguration.m_versionCheckerValue = 0;
    }
    void TearDown() override
    {
        theConfiguration.m_versionCheckerValue = 0;
        OtherAppTest::TearDown();
    }
};

std::string Line(const _VersionCheckerEntry& e)
{
    return std::string(e.fileName) + " " + std::to_string(e.current[0]) + "." + std::to_string(e.current[1]) + "." +
           std::to_string(e.current[2]) + "." + std::to_string(e.current[3]) + " < " + std::to_string(e.minimum[0]) +
           "." + std::to_string(e.minimum[1]) + "." + std::to_string(e.minimum[2]) + "." +
           std::to_string(e.minimum[3]);
}

TEST_F(VersionCheckerTest, OnlyFilesOlderThanTheirMinimumAreListed)
{
    Install(VERSION_FIXTURE_capture_11_5, "Sensor.IXDLL");         // 11.5.0.0 against 11.0.0.1: fine
    Install(VERSION_FIXTURE_capture_10_9, "OldSensor.ixdll");      // letter case of the pattern ignored
    Install(VERSION_FIXTURE_plugin_equal, "Bridge.BCDLL");         // equal: fine
    Install(VERSION_FIXTURE_plugin_old, "Aged.BCDLL");
    Install(VERSION_FIXTURE_plugin_old, "Aged.EPLDLL");
    Install(VERSION_FIXTURE_plugin_old, "Aged.ISTDLL");
    Install(VERSION_FIXTURE_plugin_zero, "Zero.BCDLL");            // a version starting with 0: never listed
    Install(VERSION_FIXTURE_unversioned, "Plain.IXDLL");           // no version: skipped
    Install(VERSION_FIXTURE_plugin_old, "Aged.IADLL");             // not a checked kind
    fs::create_directories(Bin() / "Sub");
    fs::copy_file(VERSION_FIXTURE_plugin_old, Bin() / "Sub" / "Deep.BCDLL");  // not recursive

    CVersionChecker checker;
    checker.CollectIncompatibleFiles();
    std::vector<std::string> lines;
    for (const _VersionCheckerEntry& e : checker.GetEntries())
        lines.push_back(Line(e));
    EXPECT_EQ(lines, (std::vector<std::string>{"Aged.BCDLL 9.2.0.7 < 10.0.0.1", "Aged.EPLDLL 9.2.0.7 < 10.0.0.1",
                                               "OldSensor.ixdll 10.9.0.0 < 11.0.0.1",
                                               "Aged.ISTDLL 9.2.0.7 < 10.0.0.1"}));
    // Lines run parallel to the entries: index 2 is the OldSensor file in both.
    ASSERT_EQ(checker.GetLines().GetSize(), 4);
    EXPECT_STREQ(checker.GetLines()[2],
                 "OldSensor.ixdll  (Current: '10, 9, 0, 0')  (Minimum Required: '11, 0, 0, 1')");

    // The stricter minimum of a named file.
    CVersionChecker named;
    named.CheckNamedFile(Bin().c_str(), "Sensor.IXDLL", {{12, 0, 0, 1}});
    named.CheckNamedFile(Bin().c_str(), "Missing.IXDLL", {{12, 0, 0, 1}});
    ASSERT_EQ(named.GetEntries().size(), 1u);
    EXPECT_EQ(Line(named.GetEntries()[0]), "Sensor.IXDLL 11.5.0.0 < 12.0.0.1");

    // The loaded shared library carries the project's version, above its minimum.
    const CString library = GetSharedLibraryFilePath();
    EXPECT_NE(library.Find("libKoLib.so"), -1) << library.GetString();
    CVersionChecker kolib;
    // CheckFile returns true for a file that is too old, not for one that passes.
    EXPECT_FALSE(kolib.CheckFile(library, {{1, 0, 0, 223}}));
    EXPECT_TRUE(kolib.CheckFile(library, {{99, 0, 0, 0}}));
}

TEST_F(VersionCheckerTest, TheWarningDecidesWhetherTheProgramStarts)
{
    qm::platform::ui::EnsureApplication();
    EXPECT_FALSE(CheckInstalledFileVersions());  // nothing old: no question
    Install(VERSION_FIXTURE_plugin_old, "Aged.BCDLL");
    Install(VERSION_FIXTURE_capture_10_9, "OldSensor.IXDLL");
    const struct {
        const char* name;
        bool tick;
        int button;
        bool mustEnd;
        int flagAfter;
    } cases[] = {
        {"No ends the program", true, IDCANCEL, true, 0},
        {"Yes without the box", false, IDOK, false, 0},
        {"Yes with the box", true, IDOK, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that ends with the switch at 1 would keep the next one's dialog from opening, and
        // its Answer would poll for nothing.
        theConfiguration.m_versionCheckerValue = 0;
        std::vector<std::string> shown;
        // The lambda captures shown and c by reference, which holds because it runs inside
        // CheckInstalledFileVersions, before this round of the loop ends.
        Answer("Incompatible Files Detected", [&](Dialog& d) {
            auto* list = dynamic_cast<CListBox*>(Control(d, kOnTheFlyListId));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->GetCount(); ++i) {
                CString text;
                list->GetText(i, text);
                shown.emplace_back(text.GetString());
            }
            // The No case ticks the box as well, yet expects the switch to stay 0: the tick is
            // kept only together with Yes.
            if (c.tick) {
                CWnd* box = Control(d, kOnTheFlyFirstCheckBoxId);
                ASSERT_NE(box, nullptr);
                ClickAt(box->GetWidget(), QPointF(6, box->GetWidget()->height() / 2.0));
            }
            CWnd* button = Control(d, c.button);
            ASSERT_NE(button, nullptr);
            ClickAt(button->GetWidget(), QPointF(button->GetWidget()->rect().center()));
        });
        EXPECT_EQ(CheckInstalledFileVersions(), c.mustEnd);
        EXPECT_EQ(theConfiguration.m_versionCheckerValue, c.flagAfter);
        EXPECT_EQ(shown, (std::vector<std::string>{
                             "Aged.BCDLL  (Current: '9, 2, 0, 7')  (Minimum Required: '10, 0, 0, 1')",
                             "OldSensor.IXDLL  (Current: '10, 9, 0, 0')  (Minimum Required: '11, 0, 0, 1')"}));
    }
    // Switched off: no dialog although old files are there (none answers it).
    theConfiguration.m_versionCheckerValue = 1;
    EXPECT_FALSE(CheckInstalledFileVersions());
}

}  // namespace
}  // namespace version_checker_test
