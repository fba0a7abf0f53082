// The retake reason list over its file and the dialog driven by real
// typing and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

#include "../../databases/tests/login_test_support.h"
#include "capture/retake_reason_dlg.h"
#include "capture/retake_reasons.h"
#include "capture_test_support.h"
#include "imaging/image.h"
#include "platform/ui/ui_application.h"
#include "testsupport/mouse_events.h"

namespace retake_reasons_test {
namespace {

using qm::capture::CRetakeReasonDlg;
using qm::capture::CRetakeReasons;

// Copies the list into a plain vector, so that one EXPECT_EQ compares count, order and text and
// prints both sides when they differ.
std::vector<std::string> Reasons(const CRetakeReasons& list)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < list.GetReasons().GetSize(); ++i)
        out.emplace_back(list.GetReasons()[i].GetString());
    return out;
}

void WriteReasons(const std::string& bytes)
{
    // Binary mode keeps the line ends just as the test gives them. The stream is a temporary, so
    // the file is closed and complete when the statement ends. The tests make their CaptureRoot
    // before they call this.
    std::ofstream(CRetakeReasons::GetFileName().GetString(), std::ios::binary) << bytes;
}

// Moves the file's time on so that a rewrite within one second is seen.
void Touch(int seconds)
{
    // The file must exist already, as last_write_time throws without one. The seconds are added to
    // the file's present time, not to the clock.
    const std::filesystem::path path = CRetakeReasons::GetFileName().GetString();
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(seconds));
}

TEST(RetakeReasons, FileLinesBecomeReasons)
{
    // Blanks and tabs around a reason are cut off and lines left empty are dropped, but a reason
    // listed twice in the file stays twice. The long line is split after kMaxPiece characters and
    // the rest becomes a second reason. That expectation holds while kMaxPiece is below 3000 and
    // at least half of it; a smaller value would give more than two pieces.
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> reasons;
    } cases[] = {
        {"blanks and an empty line", "   Other \t\r\n\r\n", {"Other"}},
        {"one reason twice", "Blur\r\nBlur\r\n", {"Blur", "Blur"}},
        {"no line end at the end, bare LF", "A\nB", {"A", "B"}},
        {"a 3000-character line", std::string(3000, 'r') + "\r\n",
         {std::string(CRetakeReasons::kMaxPiece, 'r'), std::string(3000 - CRetakeReasons::kMaxPiece, 'r')}},
        {"only empty lines", "\r\n  \r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qm::test::CaptureRoot root;
        WriteReasons(c.file);
        // A new list for each case has no earlier load to compare with, so LoadIfChanged returns
        // true even where the file yields no reason.
        CRetakeReasons list;
        EXPECT_TRUE(list.LoadIfChanged());
        EXPECT_EQ(Reasons(list), c.reasons);
    }
}

TEST(RetakeReasons, InitializeWritesTheDefaultsOnceAndEditsAreSeen)
{
    qm::test::CaptureRoot root;
    CRetakeReasons list;
    // Without a file there is nothing to load, and the answer is false.
    EXPECT_FALSE(list.LoadIfChanged());
    list.Initialize();
    ASSERT_EQ(list.GetReasons().GetSize(), 20);
    std::ifstream in(CRetakeReasons::GetFileName().GetString(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // rfind with position 0 can match only at the very start, so this checks how the file begins.
    // The next check takes the last 7 bytes: five letters of "Other" and the line end.
    EXPECT_EQ(bytes.rfind("General - Damage to sensor/plate\r\nGeneral - Processing error\r\n", 0), 0u);
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "Other\r\n");

    CRetakeReasons later;
    WriteReasons("Kept\r\n");
    later.Initialize();  // the file exists: nothing is written
    EXPECT_TRUE(later.LoadIfChanged());
    EXPECT_EQ(Reasons(later), std::vector<std::string>{"Kept"});
    WriteReasons("Changed\r\n");
    Touch(5);
    EXPECT_TRUE(later.LoadIfChanged());
    EXPECT_EQ(Reasons(later), std::vector<std::string>{"Changed"});
    // AddReason refuses a reason that is already there, unlike the file, whose repeated lines are
    // kept.
    later.AddReason("changed");  // already listed (letter case aside)
    EXPECT_EQ(later.GetReasons().GetSize(), 1);
}

// The dialog works on the process-wide reason list and configuration, so TearDown puts the custom
// reasons switch back to 0 and empties the list. Otherwise one test's reasons would show up in the
// next test's dialog.
class RetakeReasonDialog : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made.
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    void TearDown() override
    {
        theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_customRetakeReasons = 0; });
        qm::capture::GetRetakeReasons().Clear();
    }
    static void AllowCustom(bool on)
    {
        theConfiguration.Change([on](CProgramConfigurationFields& fields) { fields.m_customRetakeReasons = on; });
    }
};

TEST_F(RetakeReasonDialog, ListedReasonsOnlyUnlessCustomReasonsAreAllowed)
{
    qm::test::CaptureRoot root;
    WriteReasons("Movement\r\nBlur\r\n");
    Touch(3);
    COIPImage image;
    ASSERT_TRUE(image.Create(64, 48, 24));
    std::string typed, picked;
    {
        // The switch is set before the dialog is made, since it decides which of the two boxes is
        // shown.
        AllowCustom(false);
        qm::test::DialogScript script;
        CRetakeReasonDlg dialog;
        // The dialog holds just a pointer, so the image is declared outside both blocks and
        // outlives each dialog.
        dialog.m_image = &image;
        // The step runs while DoModal below is waiting. It has to end with the dialog closed, or
        // DoModal would not return.
        script.Add([&](CDialog&) {
            EXPECT_FALSE(dialog.GetCustomBox().IsWindowVisible());
            EXPECT_TRUE(dialog.GetListedBox().IsWindowVisible());
            auto* box = qobject_cast<QComboBox*>(dialog.GetListedBox().GetWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->count(), 2);
            EXPECT_EQ(box->currentText().toStdString(), "Blur");  // sorted: the first
            qm::test::ClickWindow(dialog.GetListedBox());
            qm::test::PressKey(dialog.GetListedBox(), VK_DOWN);
            // The click above may have left the drop-down list open. It is closed first so that
            // the next click reaches the OK button.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            qm::test::ClickWindow(dialog.GetOkButton());
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // Copied out here because the dialog ends with this block.
        picked = dialog.m_reason.GetString();
    }
    EXPECT_EQ(picked, "Movement");
    {
        AllowCustom(true);
        qm::test::DialogScript script;
        CRetakeReasonDlg dialog;
        dialog.m_image = &image;
        script.Add([&](CDialog&) {
            EXPECT_TRUE(dialog.GetCustomBox().IsWindowVisible());
            EXPECT_FALSE(dialog.GetListedBox().IsWindowVisible());
            auto* box = qobject_cast<QComboBox*>(dialog.GetCustomBox().GetWidget());
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->lineEdit(), nullptr);
            // The box may open with a text in it, so all of it is selected and deleted before
            // typing.
            box->lineEdit()->selectAll();
            qm::test::PressKey(dialog.GetCustomBox(), VK_DELETE);
            qm::test::TypeInto(dialog.GetCustomBox(), "  Sensor dropped ");
            qm::test::ClickWindow(dialog.GetOkButton());
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        typed = dialog.m_reason.GetString();
    }
    // The blanks typed around the reason are cut off.
    EXPECT_EQ(typed, "Sensor dropped");
}

TEST_F(RetakeReasonDialog, EmptyReasonWarnsAndStaysOpenEscapeLeavesItEmpty)
{
    qm::test::CaptureRoot root;
    AllowCustom(true);
    COIPImage image;
    ASSERT_TRUE(image.Create(300, 200, 8));
    qm::test::DialogScript script;
    CRetakeReasonDlg dialog;
    dialog.m_image = &image;
    script.Add([&](CDialog&) {
        auto* box = qobject_cast<QComboBox*>(dialog.GetCustomBox().GetWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->count(), 20);  // no file: the defaults, not saved
        // The picture is written only when QM_UI_DOC_DIR is set and not empty; an ordinary run
        // leaves no file behind.
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        if (docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/retake-reason.png"));
        }
        box->lineEdit()->selectAll();
        qm::test::PressKey(dialog.GetCustomBox(), VK_DELETE);
        // Three blanks count as no reason once they are trimmed, so OK has to warn and leave the
        // dialog open.
        qm::test::TypeInto(dialog.GetCustomBox(), "   ");
        qm::test::ClickWindow(dialog.GetOkButton());
        EXPECT_TRUE(dialog.IsWindowVisible());
        ASSERT_EQ(script.boxes.size(), 1u);
        // The script records a message box as its caption, a colon and its text.
        EXPECT_EQ(script.boxes[0], "Invalid Reason Entered: You must enter or select a reason before continuing");
        qm::test::PressKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.m_reason.IsEmpty());
    // Showing the defaults in the dialog must not create the reasons file.
    EXPECT_FALSE(std::filesystem::exists(CRetakeReasons::GetFileName().GetString()));
}

}  // namespace
}  // namespace retake_reasons_test
