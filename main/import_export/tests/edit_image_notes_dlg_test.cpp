// The image notes dialog over a real pydicom file: notes typed into the
// running dialog, OK, the wrapper saved, then read back with dcmdump and
// pydicom; Cancel after typing; the keyboard bar under the three keyboard
// states; the window never made smaller than it opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../databases/tests/login_test_support.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "import_export/edit_image_notes_dlg.h"
#include "import_export_test_support.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace qm::test::edit_image_notes_dlg_test {
namespace {

namespace fs = std::filesystem;

// Drives the notes dialog over a small DICOM file and checks what reaches the file. The fixture
// writes an image whose comments are 'old notes' and loads it into a wrapper; RunDialog hands the
// wrapper and its first frame to a dialog and lets a queued step type and click while DoModal
// runs. After OK a test saves the wrapper and reads the file back with dcmdump or pydicom, so
// memory alone cannot satisfy it. The global configuration and the dialog's static keyboard flag
// outlive a dialog, so TearDown puts both back.
const char* const kPython = "/usr/bin/python3";

// The status starts at -1, so a command that never reports one counts as failed. The check is not
// fatal: the output still goes back to the caller, whose own comparison then fails with the text
// at hand.
std::string Shell(const std::string& command)
{
    int status = -1;
    std::string output = RunCommand(command, &status);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

class EditImageNotesTest : public ::testing::Test {
protected:
    // The configuration is copied before anything that can end SetUp early. GoogleTest runs
    // TearDown even after a fatal failure here, and TearDown writes m_saved back.
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        m_saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        QM_REQUIRE_PEER(RunCommand(std::string(kPython) + " -c 'import pydicom'").empty(), "pydicom");
        QM_REQUIRE_PEER(RunCommand("command -v dcmdump >/dev/null").empty(), "dcmdump");
        file = folder / "image.dcm";
        Shell(std::string(kPython) + " " QM_TEST_DATA_DIR "/write_export_sources.py cr12 " + file.string() +
            " width=64 height=48 name=SMITH^JOHN");
        // Rewrites the file in place with a known comment, which the tests expect to see on
        // opening and after Cancel.
        Shell(std::string(kPython) + " -c \"import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); "
                                   "d.ImageComments='old notes'; d.save_as(sys.argv[1])\" " +
            file.string());
        ASSERT_TRUE(wrapper.LoadFromFile(file.c_str()));
        // RunDialog passes frame 0 on, so exactly one loaded frame is required here.
        ASSERT_EQ(wrapper.LoadImages(nullptr), 1u);
        // The flag is static and shared by all instances of the dialog, so a test must not start
        // with what an earlier one left.
        CEditImageNotesDlg::OnScreenKeyboardExpanded() = FALSE;
    }
    void TearDown() override
    {
        // Assigns the whole block of fields at once, so a test may change settings without undoing
        // them itself.
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = m_saved; });
        CEditImageNotesDlg::OnScreenKeyboardExpanded() = FALSE;
    }

    // Runs the dialog over the wrapper's first frame with the step acting in it.
    INT_PTR RunDialog(std::function<void(CEditImageNotesDlg&)> step)
    {
        // The step must close the dialog with a click, because DoModal returns only then. The
        // result is the modal result, IDOK or IDCANCEL.
        CEditImageNotesDlg dialog;
        dialog.m_image = wrapper.GetFrameImage(0);
        dialog.m_dataset = wrapper;
        DialogScript script;
        // Queued before DoModal, which blocks until the dialog closes. The captures are references
        // and stay valid because this function does not return before DoModal does.
        script.Add([&](CDialog& running) {
            auto* notes = dynamic_cast<CEditImageNotesDlg*>(&running);
            // Leaves only the lambda on failure, not RunDialog, since a fatal assertion returns
            // from the function it stands in.
            ASSERT_NE(notes, nullptr);
            step(*notes);
        });
        const INT_PTR result = dialog.DoModal();
        // Shows that the step was really taken; without it a dialog that never ran the script
        // could pass unnoticed.
        EXPECT_EQ(script.Left(), 0u);
        return result;
    }

    std::string Notes(CEditImageNotesDlg& dialog)
    {
        CString text;
        dialog.GetNotesEdit().GetWindowText(text);
        return text.GetString();
    }

    void Replace(CEditImageNotesDlg& dialog, const std::string& text)
    {
        // Selecting from 0 to -1 marks the whole text, so the old notes go before the new ones are
        // typed.
        dialog.GetNotesEdit().SetSel(0, -1);
        dialog.GetNotesEdit().ReplaceSel("");
        TypeInto(dialog.GetNotesEdit(), text);
    }

    TempFolder folder{"qm-notes"};
    // Both the source and the target: Save takes no path, and the tests read this same file
    // afterwards.
    fs::path file;
    CKoDicomImageWrapper wrapper;

private:
    CProgramConfigurationFields m_saved;
};

// Prints repr so that backslashes and quotes show, and 'absent' for a missing element, which keeps
// that apart from an empty one. The result ends with the newline print adds.
std::string PydicomComments(const fs::path& file)
{
    return Shell(std::string(kPython) + " -c \"import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); "
                                      "e=d.get((0x0020,0x4000)); print('absent' if e is None else repr(e.value))\" " +
               file.string());
}

// Semicolons separate values and blanks around a value are dropped. "  one;two ;three  " is stored
// as one, two and three with a backslash between them, and shown again as "one; two; three" with
// one blank after each semicolon.
TEST_F(EditImageNotesTest, TypedNotesBecomeValuesAndReopenJoined)
{
    struct Case {
        const char* typed;
        const char* dcmdump;   // the (0020,4000) line's value as dcmdump prints it
        const char* reopened;  // what the dialog shows the next time
    };
    const Case cases[] = {
        {"first; second", "[first\\second]", "first; second"},
        {"  one;two ;three  ", "[one\\two\\three]", "one; two; three"},
        {"single note", "[single note]", "single note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts from the file as the previous case saved it.
        ASSERT_TRUE(wrapper.LoadFromFile(file.c_str()));
        EXPECT_EQ(RunDialog([&](CEditImageNotesDlg& dialog) {
                      Replace(dialog, c.typed);
                      ClickWindow(dialog.GetOkButton());
                  }),
                  IDOK);
        ASSERT_TRUE(wrapper.Save());
        // +P limits the dump to the comments element, so a match cannot come from another
        // attribute.
        const std::string dump = Shell("dcmdump +P 0020,4000 " + file.string());
        EXPECT_NE(dump.find(c.dcmdump), std::string::npos) << dump;
        // Reads the file again so that the reopened dialog shows what was stored, not what the
        // wrapper still held from typing.
        ASSERT_TRUE(wrapper.LoadFromFile(file.c_str()));
        RunDialog([&](CEditImageNotesDlg& dialog) {
            EXPECT_EQ(Notes(dialog), c.reopened);
            ClickWindow(dialog.GetCancelButton());
        });
    }
}

TEST_F(EditImageNotesTest, TwoValuesReadBackByPydicom)
{
    RunDialog([&](CEditImageNotesDlg& dialog) {
        EXPECT_EQ(Notes(dialog), "old notes");
        Replace(dialog, "first; second");
        ClickWindow(dialog.GetOkButton());
    });
    ASSERT_TRUE(wrapper.Save());
    // A long text holds one value: pydicom gives the two values with the
    // value delimiter between them, trimmed, in the order typed.
    EXPECT_EQ(PydicomComments(file), "'first\\\\second'\n");
}

// Notes of blanks only are trimmed to nothing, yet the element stays in the file with zero length.
// Finding the tag proves it was not removed; dcmdump's text for a missing value proves it is
// empty.
TEST_F(EditImageNotesTest, EmptyNotesWriteAnEmptyElement)
{
    RunDialog([&](CEditImageNotesDlg& dialog) {
        Replace(dialog, "   ");
        ClickWindow(dialog.GetOkButton());
    });
    ASSERT_TRUE(wrapper.Save());
    const std::string dump = Shell("dcmdump +P 0020,4000 " + file.string());
    EXPECT_NE(dump.find("(0020,4000)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(no value available)"), std::string::npos) << dump;
}

TEST_F(EditImageNotesTest, CancelLeavesTheDatasetAsItWas)
{
    EXPECT_EQ(RunDialog([&](CEditImageNotesDlg& dialog) {
                  Replace(dialog, "changed; twice");
                  ClickWindow(dialog.GetCancelButton());
              }),
              IDCANCEL);
    // Reads the wrapper in memory, as nothing is saved here. The number packs group 0020 and
    // element 4000 into one tag.
    EXPECT_EQ(std::string(GetDicomString(wrapper, 0x00204000, TRUE).GetString()), "old notes");
}

// Runs the dialog without RunDialog, which would fill in the image and dataset. Typing and OK must
// still work and return IDOK, and the dataset must stay unset.
TEST_F(EditImageNotesTest, WithoutADatasetNothingIsShownOrWritten)
{
    CEditImageNotesDlg dialog;
    DialogScript script;
    script.Add([&](CDialog& running) {
        auto& notes = dynamic_cast<CEditImageNotesDlg&>(running);
        EXPECT_EQ(Notes(notes), "");
        TypeInto(notes.GetNotesEdit(), "lost");
        ClickWindow(notes.GetOkButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(!dialog.m_dataset);
}

// The setting decides first: with it off, neither bar nor keyboard shows, even if the flag says
// expanded. With it on, the bar shows and the flag decides about the keyboard.
TEST_F(EditImageNotesTest, KeyboardBarFollowsTheSettingAndTheToggle)
{
    struct Case {
        int showKeyboards;
        BOOL expanded;
        bool barVisible;
        bool keyboardVisible;
    };
    const Case cases[] = {
        {0, FALSE, false, false},
        {0, TRUE, false, false},
        {1, FALSE, true, false},
        {1, TRUE, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.showKeyboards << " " << c.expanded);
        // Both values are set before the dialog opens, so its first layout already has to follow
        // them.
        theConfiguration.m_showOnScreenKeyboards = c.showKeyboards;
        CEditImageNotesDlg::OnScreenKeyboardExpanded() = c.expanded;
        RunDialog([&](CEditImageNotesDlg& dialog) {
            EXPECT_EQ(dialog.GetKeyboardBar().IsWindowVisible() != FALSE, c.barVisible);
            EXPECT_EQ(dialog.GetKeyboard().IsWindowVisible() != FALSE, c.keyboardVisible);
            EXPECT_TRUE(dialog.GetViewer().IsShowing(wrapper.GetFrameImage(0)));
            CRect client, keyboard, bar, notes;
            dialog.GetClientRect(&client);
            dialog.GetKeyboard().GetWindowRect(&keyboard);
            dialog.GetKeyboardBar().GetWindowRect(&bar);
            dialog.GetNotesEdit().GetWindowRect(&notes);
            // GetWindowRect gives screen coordinates; the edges can be compared with the client
            // area only after this conversion.
            dialog.ScreenToClient(&keyboard);
            dialog.ScreenToClient(&bar);
            dialog.ScreenToClient(&notes);
            if (c.keyboardVisible) {
                // The open keyboard takes the bottom quarter: in a client area 400 high it starts
                // at 300, and the bar ends there.
                EXPECT_EQ(keyboard.top, client.Height() * 3 / 4);
                EXPECT_EQ(keyboard.bottom, client.bottom);
                EXPECT_EQ(bar.bottom, keyboard.top);
            } else if (c.barVisible) {
                EXPECT_EQ(bar.bottom, client.bottom);
            }
            if (c.barVisible) {
                // The notes field must end above the bar, whether the bar sits on the keyboard or
                // at the window's bottom.
                EXPECT_LE(notes.bottom, bar.top);
            }
            if (c.showKeyboards) {
                // The bar toggles the shared state and lays the dialog out again.
                ClickWindow(dialog.GetKeyboardBar());
                EXPECT_NE(CEditImageNotesDlg::OnScreenKeyboardExpanded(), c.expanded);
                EXPECT_EQ(dialog.GetKeyboard().IsWindowVisible() != FALSE, !c.expanded);
                const char* docs = std::getenv("QM_IMPORT_EXPORT_DOC_DIR");
                // Only the case that opened folded is drawn, after the click has opened the
                // keyboard, and only when the environment names a folder.
                if (!c.expanded && docs) {
                    EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/edit-image-notes.png"));
                }
            }
            ClickWindow(dialog.GetCancelButton());
        });
    }
}

// A rectangle smaller than the opening size is pushed back on the edge being dragged while the
// opposite edge stays put. Dragging the right edge to a width of 50 restores the old right edge;
// dragging the left edge restores the left. Growing by 100 by 80 passes unchanged.
TEST_F(EditImageNotesTest, NeverSmallerThanItOpened)
{
    RunDialog([&](CEditImageNotesDlg& dialog) {
        CRect initial;
        dialog.GetWindowRect(&initial);
        struct Case {
            UINT side;
            CRect asked;
            CRect held;
        };
        const Case cases[] = {
            {WMSZ_RIGHT, CRect(initial.left, initial.top, initial.left + 50, initial.bottom), initial},
            {WMSZ_LEFT, CRect(initial.right - 50, initial.top, initial.right, initial.bottom), initial},
            {WMSZ_BOTTOM, CRect(initial.left, initial.top, initial.right, initial.top + 40), initial},
            {WMSZ_TOPLEFT, CRect(initial.right - 10, initial.bottom - 10, initial.right, initial.bottom), initial},
            {WMSZ_BOTTOMRIGHT, CRect(initial.left, initial.top, initial.right + 100, initial.bottom + 80),
             CRect(initial.left, initial.top, initial.right + 100, initial.bottom + 80)},
        };
        for (const Case& c : cases) {
            // OnSizing corrects the rectangle in place, so it gets a copy and the case keeps what
            // was asked.
            CRect rect = c.asked;
            dialog.OnSizing(c.side, &rect);
            EXPECT_EQ(rect, c.held) << c.side;
        }
        ClickWindow(dialog.GetCancelButton());
    });
}

}  // namespace
}  // namespace qm::test::edit_image_notes_dlg_test
