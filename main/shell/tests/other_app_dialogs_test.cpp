// The other-application dialogs driven by clicks and typing, offscreen:
// every validation message, tags inserted by double-click, the samples, the
// file specification built and opened again, the selection by a click.
// QM_SHELL_DOC_DIR=docs writes docs/other-app-definition.png and
// docs/other-app-filename.png.
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "other_app_test_support.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_list.h"
#include "shell/image_variables.h"
#include "shell/other_app_command_line_dlg.h"
#include "shell/other_app_definition_dlg.h"
#include "shell/other_app_filename_dlg.h"
#include "shell/select_app_to_launch_dlg.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"

namespace other_app_dialogs_test {
namespace {

namespace fs = std::filesystem;
using Request = qm::platform::ui::MessageBoxRequest;

// Delivers the events to the widget itself, in the order listed. The point is in that widget's own
// coordinates and no hit test picks a child under it, so the caller must pass the widget that
// handles the mouse.
void Mouse(QWidget* widget, QPoint point, std::initializer_list<QEvent::Type> types)
{
    for (QEvent::Type type : types) {
        // The buttons argument is the state after the event: a release reports no button held,
        // while press and double-click report the left one.
        QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // sendEvent handles the event before it returns and takes no ownership, so a local event
        // will do and the effects can be checked straight after the call.
        QCoreApplication::sendEvent(widget, &event);
    }
}
void Press(QWidget* widget) { Mouse(widget, widget->rect().center(), {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}); }
void Press(CWnd& window) { Press(window.GetWidget()); }
// Clicks near the left edge at half height, where the indicator sits, and not at the centre, which
// can lie beyond the label of a wide box. A click toggles, so a second Tick would clear the box
// again.
void Tick(CWnd& box)
{
    Mouse(box.GetWidget(), QPoint(6, box.GetWidget()->height() / 2), {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
}
// A real double-click on the list row with the text.
void DoubleClickRow(CListBox& list, const char* text)
{
    auto* widget = qobject_cast<QListWidget*>(list.GetWidget());
    ASSERT_NE(widget, nullptr);
    // The whole label must match and exactly one row may carry it. A failed ASSERT leaves only
    // this helper; the calling test runs on with the failure recorded.
    const QList<QListWidgetItem*> found = widget->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text;
    // visualItemRect is in viewport coordinates, which is why the events go to the viewport and
    // not to the list widget.
    const QPoint centre = widget->visualItemRect(found.first()).center();
    Mouse(widget->viewport(), centre,
          {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
           QEvent::MouseButtonRelease});
}
// Nothing is cleared first: the text joins what the edit already holds. Calls can therefore be
// chained to build one value, as the file-name test does around an inserted tag.
void Type(CWnd& edit, const std::string& text)
{
    QWidget* widget = edit.GetWidget();
    widget->setFocus();
    qm::test::TypeText(widget, text);
}
// Steps with the arrow keys, as a user would, instead of setting the index. From row 2 to row 1
// this is one Key_Up. The index must be an existing row, since the loops end only when it is
// reached.
void Choose(CComboBox& combo, int index)
{
    auto* widget = qobject_cast<QComboBox*>(combo.GetWidget());
    ASSERT_NE(widget, nullptr);
    while (widget->currentIndex() < index)
        qm::test::PressKey(widget, Qt::Key_Down);
    while (widget->currentIndex() > index)
        qm::test::PressKey(widget, Qt::Key_Up);
}
CString TextOf(CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}

// Lets a modal callback end the dialog when it cannot go on; otherwise the call that opened the
// dialog would not return and the test would hang.
void CloseWithCancel(QWidget* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == "Cancel")
            Press(button);
    }
}

// Gives the first visible top-level window of the dialog's class, or null when there is none.
CSelectAppToLaunchDlg* FindSelectionDialog()
{
    CSelectAppToLaunchDlg* found = nullptr;
    // The callback must be a plain function pointer, so the lambda captures nothing and gets the
    // address of the result through lParam.
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* dialog = dynamic_cast<CSelectAppToLaunchDlg*>(CWnd::FromHandle(window));
            if (dialog != nullptr && dialog->IsWindowVisible()) {
                *reinterpret_cast<CSelectAppToLaunchDlg**>(lParam) = dialog;
                // FALSE stops the enumeration at the first match; TRUE below moves on to the next
                // window.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Replaces the message boxes by a recorder that answers at once, so no test waits for a user.
// Tests read what was asked from boxes and choose the reply through answer.
class OtherAppDialogsTest : public qm::test::OtherAppTest {
protected:
    void SetUp() override
    {
        OtherAppTest::SetUp();
        // Lets tags such as <<LastName>> expand in the samples; the base TearDown takes the hook
        // out again.
        OSPSetVariableHook(ExpandImageVariableHook);
        // The lambda reads answer at each box, not when it is installed, so a test can change the
        // reply while a dialog is open.
        qm::platform::ui::SetMessageBoxHook([this](const Request& request) {
            boxes.push_back(request);
            return answer;
        });
    }
    void TearDown() override
    {
        // The hooks hold references to the fixture or to locals of a test body, so they must not
        // outlive the test.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        SetFileDialogHook(nullptr);
        OtherAppTest::TearDown();
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (const Request& box : boxes)
            captions.push_back(box.caption);
        return captions;
    }
    // Grows over the whole test; the table-driven tests empty it before each case so that captions
    // do not carry over.
    std::vector<Request> boxes;
    int answer = IDYES;
};

// Each row fills a fresh dialog, presses OK and compares the captions in the order shown. A row
// that does not close stands for a refused definition, and its record is not checked.
TEST_F(OtherAppDialogsTest, DefinitionDialogRefusesWhatIsMissingAndStoresTheRest)
{
    const struct {
        const char* name;
        // Two blanks count as no name, as the first row shows.
        const char* typedName;
        // Row of the kind combo: 0 uses a program path, 1 the registry alone, 2 a program name
        // together with the registry.
        int kind;
        const char* exe;
        const char* key;
        const char* value;
        // Put into the record before the dialog is created, not typed.
        const char* commandLine;
        // One reply serves every box of the row. With IDNO, the unquoted file row still reaches
        // its second box, so No to the first does not end the checks; No to the quotes question
        // keeps the dialog open.
        int answer;
        std::vector<std::string> captions;
        bool closes;
    } cases[] = {
        {"no name", "  ", 0, "/x/viewer", "", "", "", IDYES, {"No Application Name Specified"}, false},
        {"no program", "Viewer", 0, "", "", "", "", IDYES, {"No EXE Name Specified"}, false},
        {"registry part missing", "Viewer", 2, "viewer.exe", "SOFTWARE\\V", "", "", IDYES,
         {"No Registry Information Specified"}, false},
        {"registry only, not found", "Viewer", 1, "", "SOFTWARE\\V", "Path", "", IDYES,
         {"Invalid Definition Specified"}, true},
        {"unquoted file, No", "Viewer", 1, "", "SOFTWARE\\V", "Path", "<<FILE(JPEG; NONE; NONE; /x/a.JPG)>>", IDNO,
         {"Invalid Definition Specified", "Filename Specified Without Quotes"}, false},
        {"unquoted file, Yes", "Viewer", 1, "", "SOFTWARE\\V", "Path", "<<file(JPEG; NONE; NONE; /x/a.JPG)>>", IDYES,
         {"Invalid Definition Specified", "Filename Specified Without Quotes"}, true},
        {"quoted file", "Viewer", 1, "", "SOFTWARE\\V", "Path", "\"<<FILE(JPEG; NONE; NONE; /x/a.JPG)>>\"", IDYES,
         {"Invalid Definition Specified"}, true},
        {"temporary file", "Viewer", 1, "", "SOFTWARE\\V", "Path", "<<TEMPFILE(JPEG; NONE; NONE; a.JPG)>>", IDYES,
         {"Invalid Definition Specified"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        answer = c.answer;
        COtherAppDefinitionDlg dialog;
        dialog.m_definition.m_arguments = c.commandLine;
        ASSERT_TRUE(dialog.Create(COtherAppDefinitionDlg::IDD));
        dialog.ShowWindow(SW_SHOW);
        Type(dialog.GetEdit(COtherAppDefinitionDlg::IDC_NAME), c.typedName);
        // The kind comes before the other fields because it decides which edits are enabled, and a
        // disabled edit takes no typing.
        Choose(dialog.GetKind(), c.kind);
        if (c.kind != 1)
            Type(dialog.GetEdit(COtherAppDefinitionDlg::IDC_EXE), c.exe);
        if (c.kind != 0) {
            // Row 2 of the hive combo is HKEY_LOCAL_MACHINE, which the stored key below must start
            // with.
            Choose(dialog.GetHive(), 2);
            Type(dialog.GetEdit(COtherAppDefinitionDlg::IDC_KEY), c.key);
            Type(dialog.GetEdit(COtherAppDefinitionDlg::IDC_VALUE), c.value);
        }
        Press(dialog.GetButton(IDOK));
        EXPECT_EQ(Captions(), c.captions);
        // The comparison turns the BOOL into a bool that can be set against the expected value.
        EXPECT_EQ(dialog.IsWindowVisible() == FALSE, c.closes);
        if (c.closes) {
            EXPECT_STREQ(dialog.m_definition.m_name, "Viewer");
            EXPECT_EQ(dialog.m_definition.m_location, c.kind);
            // Hive, key and value are stored as one path: SOFTWARE\V and Path give
            // HKEY_LOCAL_MACHINE\SOFTWARE\V\Path. The rows that close are all of kind 1, so a
            // registry part is present in each.
            EXPECT_EQ(std::string(dialog.m_definition.m_registryKey.GetString()),
                      std::string("HKEY_LOCAL_MACHINE\\") + c.key + "\\" + c.value);
        }
    }
}

TEST_F(OtherAppDialogsTest, DefinitionDialogShowsEnablesAndBrowses)
{
    COtherAppDefinitionDlg dialog;
    // A reference into the dialog, so the checks after OK read the record the dialog has stored.
    COSPOtherApplicationEntry& d = dialog.m_definition;
    d.m_name = "Partner Viewer";
    d.m_location = 2;
    d.m_program = "viewer.exe";
    // Split on opening: the first part selects the hive, the last is the value name and what lies
    // between is the key.
    d.m_registryKey = "HKEY_CURRENT_USER\\Software\\Partner\\InstallDir";
    d.m_arguments = "\"<<LastName>>\"\r\n <<Last4ID>>";
    d.m_waitForExit = TRUE;
    ASSERT_TRUE(dialog.Create(COtherAppDefinitionDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(dialog.GetKind().GetCurSel(), 2);
    CString hive;
    dialog.GetHive().GetLBText(dialog.GetHive().GetCurSel(), hive);
    EXPECT_STREQ(hive, "HKEY_CURRENT_USER");
    EXPECT_STREQ(TextOf(dialog.GetEdit(COtherAppDefinitionDlg::IDC_KEY)), "Software\\Partner");
    EXPECT_STREQ(TextOf(dialog.GetEdit(COtherAppDefinitionDlg::IDC_VALUE)), "InstallDir");
    // The sample keeps the line break of the command line; it is dropped only when OK stores the
    // text.
    EXPECT_STREQ(TextOf(dialog.GetSample()), "\"LASTNAME\"\r\n 3333");
    EXPECT_EQ(dialog.GetCheckBox(COtherAppDefinitionDlg::IDC_WAIT).GetCheck(), BST_CHECKED);
    EXPECT_FALSE(dialog.GetEdit(COtherAppDefinitionDlg::IDC_SEARCH_TEXT).IsWindowEnabled());
    // Rendered before the clicks below change the dialog, so the picture shows the definition as
    // loaded.
    if (const char* docs = std::getenv("QM_SHELL_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/other-app-definition.png"));
    }
    // The search text is editable only while this box is ticked; the tick also reaches the record
    // as m_onlyIfNotRunning, checked after OK.
    Tick(dialog.GetCheckBox(COtherAppDefinitionDlg::IDC_SINGLE));
    EXPECT_TRUE(dialog.GetEdit(COtherAppDefinitionDlg::IDC_SEARCH_TEXT).IsWindowEnabled());
    Choose(dialog.GetKind(), 1);
    EXPECT_FALSE(dialog.GetEdit(COtherAppDefinitionDlg::IDC_EXE).IsWindowEnabled());
    EXPECT_FALSE(dialog.GetButton(COtherAppDefinitionDlg::IDC_BROWSE).IsWindowEnabled());
    EXPECT_TRUE(dialog.GetHive().IsWindowEnabled());
    Choose(dialog.GetKind(), 0);
    EXPECT_TRUE(dialog.GetEdit(COtherAppDefinitionDlg::IDC_EXE).IsWindowEnabled());
    EXPECT_FALSE(dialog.GetHive().IsWindowEnabled());

    // Browse: kind 0 takes the full path, kind 2 the name; the folder is emptied.
    const fs::path program = m_folder / "Viewer.exe";
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the file dialog selects it.
    std::ofstream(program) << "x";
    SetFileDialogHook([&](QFileDialog& files) {
        files.selectFile(QString::fromStdString(program.string()));
        // QFileDialog declares accept as protected, QDialog as public. The call through the base
        // is allowed and, being virtual, still runs the file dialog's own version.
        static_cast<QDialog&>(files).accept();
    });
    // Filled first so that the empty folder checked below can only come from browsing.
    Type(dialog.GetEdit(COtherAppDefinitionDlg::IDC_FOLDER), "/work");
    Press(dialog.GetButton(COtherAppDefinitionDlg::IDC_BROWSE));
    EXPECT_EQ(std::string(TextOf(dialog.GetEdit(COtherAppDefinitionDlg::IDC_EXE)).GetString()), program.string());
    EXPECT_STREQ(TextOf(dialog.GetEdit(COtherAppDefinitionDlg::IDC_FOLDER)), "");
    // The same file is picked again, the hook being still in place; only the kind differs, and now
    // just the file name is kept.
    Choose(dialog.GetKind(), 2);
    Press(dialog.GetButton(COtherAppDefinitionDlg::IDC_BROWSE));
    EXPECT_STREQ(TextOf(dialog.GetEdit(COtherAppDefinitionDlg::IDC_EXE)), "Viewer.exe");

    // A line break pasted into the command line does not reach the record.
    Press(dialog.GetButton(IDOK));
    EXPECT_FALSE(dialog.IsWindowVisible());
    // The line break goes and the blank after it stays, which leaves one space between the two
    // tags.
    EXPECT_STREQ(d.m_arguments, "\"<<LastName>>\" <<Last4ID>>");
    EXPECT_TRUE(d.m_onlyIfNotRunning);

    // A command line that cannot expand shows the note instead of a sample.
    COtherAppDefinitionDlg broken;
    // Each round wraps the text once more: <<x>>, then <<<<x>>x>>, up to twenty levels, which is
    // deeper than the expansion accepts.
    std::string deep;
    for (int i = 0; i < 20; ++i)
        deep = "<<" + deep + "x>>";
    broken.m_definition.m_arguments = deep.c_str();
    ASSERT_TRUE(broken.Create(COtherAppDefinitionDlg::IDD));
    EXPECT_STREQ(TextOf(broken.GetSample()), "<Invalid command line definition>");
}

TEST_F(OtherAppDialogsTest, CommandLineDialogInsertsTagsAndShowsSamplesAndErrors)
{
    COtherAppCommandLineDefinitionDlg dialog;
    dialog.m_commandLine = "view ";
    ASSERT_TRUE(dialog.Create(COtherAppCommandLineDefinitionDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(dialog.GetTags().GetCount(), 16);
    CString first;
    dialog.GetTags().GetText(0, first);
    EXPECT_STREQ(first, "Filename Specification");  // sorted by label
    EXPECT_STREQ(TextOf(dialog.GetSample()), "view ");

    auto* edit = qobject_cast<QPlainTextEdit*>(dialog.GetEdit().GetWidget());
    ASSERT_NE(edit, nullptr);
    // A tag goes in at the caret, so the caret must stand after the existing text for the result
    // to read view <<LastName>>.
    edit->moveCursor(QTextCursor::End);
    DoubleClickRow(dialog.GetTags(), "Patient Name - Last Name");
    EXPECT_STREQ(TextOf(dialog.GetEdit()), "view <<LastName>>");
    EXPECT_STREQ(TextOf(dialog.GetSample()), "view LASTNAME");
    // One undo removes the whole tag, so the insertion has to be a single edit step that keeps the
    // undo history.
    edit->undo();  // the insertion can be taken back
    EXPECT_STREQ(TextOf(dialog.GetEdit()), "view ");

    // A file specification composed in the file-name dialog goes in quoted.
    qm::test::WhenModal([](QWidget* files) {
        // The callback knows the modal dialog only as a widget; the first plain text edit found in
        // it is taken as the file name edit.
        const QList<QPlainTextEdit*> edits = files->findChildren<QPlainTextEdit*>();
        ASSERT_FALSE(edits.isEmpty());
        edits.first()->setFocus();
        qm::test::TypeText(edits.first(), "Export.JPG");
        for (QPushButton* button : files->findChildren<QPushButton*>()) {
            if (button->text() == "OK")
                Press(button);
        }
    });
    // The double-click opens the file-name dialog and returns only after that has closed, so the
    // callback had to be registered beforehand.
    DoubleClickRow(dialog.GetTags(), "Filename Specification");
    EXPECT_STREQ(TextOf(dialog.GetEdit()), "view \"<<FILE(JPEG; NONE; NONE;Export.JPG)>>\"");

    // A text whose expansion is empty shows the reason.
    edit->selectAll();
    qm::test::TypeText(edit, "<<FILE(JPEG)>>");
    // rfind from position 0 yields 0 only if the text starts with this message; what follows it is
    // left open.
    EXPECT_EQ(std::string(TextOf(dialog.GetSample()).GetString()).rfind("ERROR: The target filename could not be "
                                                                        "generated.", 0),
              0u)
        << TextOf(dialog.GetSample()).GetString();

    // OK asks about the missing quotes; No keeps the dialog.
    answer = IDNO;
    Press(dialog.GetOkButton());
    // A single entry also proves that the quoted insertion and the typing above raised no box.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Filename Specified Without Quotes"}));
    EXPECT_TRUE(dialog.IsWindowVisible());
    answer = IDYES;
    Press(dialog.GetOkButton());
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_STREQ(dialog.m_commandLine, "<<FILE(JPEG)>>");
}

TEST_F(OtherAppDialogsTest, FileNameDialogBuildsASpecificationAndOpensItAgain)
{
    COtherAppFilenameDefinitionDlg dialog;
    ASSERT_TRUE(dialog.Create(COtherAppFilenameDefinitionDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(dialog.GetTags().GetCount(), 26);
    EXPECT_FALSE(dialog.GetCompression().IsWindowEnabled());  // JPEG
    // The format must be chosen before the compression, whose combo is disabled for JPEG.
    Choose(dialog.GetFormat(), 3);                            // DICOM
    EXPECT_TRUE(dialog.GetCompression().IsWindowEnabled());
    for (UINT id : {COtherAppFilenameDefinitionDlg::IDC_UNIQUE, COtherAppFilenameDefinitionDlg::IDC_TOUCH_UP,
                    COtherAppFilenameDefinitionDlg::IDC_SINGLE_FRAME})
        Tick(dialog.GetCheckBox(id));
    Choose(dialog.GetCompression(), 4);  // JPEG 2000 lossless
    const fs::path folder = m_folder / "out";
    // The path is made in three steps, folder, tag and extension, each of which relies on the
    // caret staying behind the previous one.
    Type(dialog.GetFile(), folder.string() + "/");
    DoubleClickRow(dialog.GetTags(), "Patient Name - Last Name");
    Type(dialog.GetFile(), ".DCM");
    // The ticked options are written as one run of words in the field after the format, and the
    // compression as its short code. BuildSpecification leaves the closing )>> off; OK adds it to
    // the stored text.
    const std::string built = "<<FILE(DICOM;UniqueFilenameTouchUpSingleFrame NONE;J2K;" + folder.string() +
                              "/<<LastName>>.DCM";
    EXPECT_EQ(std::string(dialog.BuildSpecification().GetString()), built);
    EXPECT_EQ(std::string(TextOf(dialog.GetSample()).GetString()), (folder / "LASTNAME.DCM").string());
    if (const char* docs = std::getenv("QM_SHELL_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/other-app-filename.png"));
    }
    Press(dialog.GetOkButton());
    // A folder, a name and an extension are all given and the file is not temporary, so OK has
    // nothing to ask.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(std::string(dialog.m_specification.GetString()), built + ")>>");

    // Reading the stored text back must restore each control, which shows that building and
    // parsing agree.
    COtherAppFilenameDefinitionDlg again;
    again.m_specification = dialog.m_specification;
    ASSERT_TRUE(again.Create(COtherAppFilenameDefinitionDlg::IDD));
    EXPECT_EQ(again.GetFormat().GetCurSel(), 3);
    for (UINT id : {COtherAppFilenameDefinitionDlg::IDC_UNIQUE, COtherAppFilenameDefinitionDlg::IDC_TOUCH_UP,
                    COtherAppFilenameDefinitionDlg::IDC_SINGLE_FRAME})
        EXPECT_EQ(again.GetCheckBox(id).GetCheck(), BST_CHECKED) << id;
    EXPECT_EQ(again.GetCheckBox(COtherAppFilenameDefinitionDlg::IDC_TEMPORARY).GetCheck(), BST_UNCHECKED);
    CString compression;
    again.GetCompression().GetLBText(again.GetCompression().GetCurSel(), compression);
    // The text holds only J2K; the label proves that the code was mapped back to the right row.
    EXPECT_STREQ(compression, "JPEG2000 Lossless Compression");
    EXPECT_EQ(std::string(TextOf(again.GetFile()).GetString()), folder.string() + "/<<LastName>>.DCM");
}

// Yes accepts a missing extension or a folder on a temporary file. A missing name is refused even
// with Yes: /x/.JPG has an extension but nothing before it.
TEST_F(OtherAppDialogsTest, FileNameDialogQuestions)
{
    const struct {
        const char* name;
        bool temporary;
        const char* file;
        int answer;
        std::vector<std::string> captions;
        bool closes;
    } cases[] = {
        {"no extension, Yes", false, "/x/name", IDYES, {"File Extension?"}, true},
        {"no extension, No", false, "/x/name", IDNO, {"File Extension?"}, false},
        {"temporary with a folder, No", true, "/x/a.JPG", IDNO, {"File Path?"}, false},
        {"temporary with a folder, Yes", true, "/x/a.JPG", IDYES, {"File Path?"}, true},
        {"no name", false, "/x/.JPG", IDYES, {"Filename?"}, false},
        {"temporary name only", true, "a.JPG", IDYES, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        answer = c.answer;
        COtherAppFilenameDefinitionDlg dialog;
        ASSERT_TRUE(dialog.Create(COtherAppFilenameDefinitionDlg::IDD));
        dialog.ShowWindow(SW_SHOW);
        if (c.temporary)
            Tick(dialog.GetCheckBox(COtherAppFilenameDefinitionDlg::IDC_TEMPORARY));
        Type(dialog.GetFile(), c.file);
        Press(dialog.GetOkButton());
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_EQ(dialog.IsWindowVisible() == FALSE, c.closes);
        if (c.closes) {
            // Accepted text is stored as typed, folder included: a temporary a.JPG gives
            // <<TEMPFILE(JPEG; NONE; NONE;a.JPG)>>.
            EXPECT_EQ(std::string(dialog.m_specification.GetString()),
                      std::string(c.temporary ? "<<TEMPFILE" : "<<FILE") + "(JPEG; NONE; NONE;" + c.file + ")>>");
        }
    }
}

TEST_F(OtherAppDialogsTest, SelectionDialogOffersEnabledDefinitions)
{
    // Without a list there is no choice to make and the result is null; no modal callback is set
    // up for this call.
    EXPECT_EQ(SelectOtherApplication(nullptr), nullptr);
    COSPOtherApplicationList list;
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        COSPOtherApplicationEntry entry;
        entry.m_name = name;
        entry.m_program = (std::string("/opt/") + name).c_str();
        list.AddOrReplace(entry);
    }
    list.SetEnabled(1, FALSE);
    // Beta is off: two buttons; a click on the second chooses Gamma.
    qm::test::WhenModal([](QWidget* widget) {
        // The buttons are reached through the dialog's class, which the widget passed in does not
        // offer, so the window is looked up.
        CSelectAppToLaunchDlg* dialog = FindSelectionDialog();
        // The failure is recorded and the dialog cancelled, so that SelectOtherApplication returns
        // and the test can end.
        if (dialog == nullptr) {
            ADD_FAILURE() << "no selection dialog";
            CloseWithCancel(widget);
            return;
        }
        COCTRLPGraphicButtonListCtrl& buttons = dialog->GetButtons();
        if (buttons.GetCount() != 2) {
            ADD_FAILURE() << buttons.GetCount() << " buttons";
            CloseWithCancel(widget);
            return;
        }
        // The id is the position in the full list, not among the buttons: with Beta off, the
        // second button carries 2, the place of Gamma.
        EXPECT_EQ(buttons.GetIdAt(1), 2u);
        const CRect rect = buttons.GetEntryScreenRect(1);
        QWidget* child = buttons.GetWidget();
        // The entry's rectangle is in screen coordinates, while Mouse expects a point within the
        // child.
        const QPoint inside = child->mapFromGlobal(QPoint(rect.CenterPoint().x, rect.CenterPoint().y));
        Mouse(child, inside, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
    });
    // Runs the modal dialog, during which the callback clicks. No OK is pressed, so the click
    // alone must select and close.
    COSPOtherApplicationEntry* chosen = SelectOtherApplication(&list);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->m_name, "Gamma");

    // Nothing enabled: no buttons, and Cancel gives nothing.
    list.SetEnabled(0, FALSE);
    list.SetEnabled(2, FALSE);
    qm::test::WhenModal([](QWidget* widget) {
        CSelectAppToLaunchDlg* dialog = FindSelectionDialog();
        EXPECT_TRUE(dialog != nullptr && dialog->GetButtons().GetCount() == 0);
        CloseWithCancel(widget);
    });
    EXPECT_EQ(SelectOtherApplication(&list), nullptr);
}

}  // namespace
}  // namespace other_app_dialogs_test
