// The folder choice dialog driven by real clicks and typing, offscreen, the
// folder picker answered by its hook. QM_CONFIGURATION_DOC_DIR=docs writes
// docs/select-directory.png.
#include "configuration/select_directory_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "utility_ui/folder_picker.h"
#include "utility/path_variables.h"

namespace {

// Sends a press and a release to the middle of the control. sendEvent delivers at once, so the
// button's handler, and any modal picker it opens, has finished when this returns.
void Click(CWnd& control)
{
    QWidget* widget = control.GetWidget();
    const QPoint point = widget->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument is the state after the event: the left button is down after the
        // press and no button is down after the release.
        QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// Types one char at a time, so it is meant for ASCII text; a multi-byte character would arrive in
// pieces.
void TypeText(CWnd& edit, const std::string& text)
{
    for (char c : text) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // Qt's key codes for letters are those of the capitals, so the code is raised to upper
            // case while the event's text keeps the letter as typed.
            QKeyEvent event(type, QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c)));
            QCoreApplication::sendEvent(edit.GetWidget(), &event);
        }
    }
}

void ClearEdit(CEdit& edit)
{
    // The range 0 to -1 selects the whole text, which the empty replacement then deletes.
    edit.SetSel(0, -1);
    edit.ReplaceSel("");
}

// Runs the dialog modally with `act` inside it; the result of DoModal.
INT_PTR RunModal(CSelectDirectoryDlg& dialog, const std::function<void(CSelectDirectoryDlg&)>& act)
{
    // DoModal blocks until the dialog ends, so the actions are queued beforehand and run from the
    // dialog's own event loop.
    QTimer::singleShot(0, [&] {
        act(dialog);
        // A dialog that ended leaves its modal run before this next turn.
        QTimer::singleShot(0, [&] {
            // Without this a test whose clicks fail to close the dialog would hang for ever;
            // instead it is reported and the dialog is ended with IDCANCEL.
            if (QApplication::activeModalWidget() == dialog.GetWidget()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog.EndDialog(IDCANCEL);
            }
        });
    });
    return dialog.DoModal();
}

class SelectDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before any widget is created, so this comes first.
        qm::platform::ui::EnsureApplication();
        // Each box is recorded as "caption: text" and answered at once, so none waits for a user.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        // The picker hooks refer to locals of the test that set them, so they must not be left for
        // the next test.
        OSPSetFolderPickerHook(nullptr);
    }
    qm::test::TempFolder root{"select-dir"};
    std::vector<std::string> boxes;
};

TEST_F(SelectDirectory, TypedFolderMustExistAndKeepsItsPathVariable)
{
    CSelectDirectoryDlg dialog;
    dialog.prompt = "Enter the directory for the new database";
    dialog.directory = (root.path() / "missing").string().c_str();
    // Works because the test folder lies directly in the folder that %Temp% stands for; the
    // expansion is checked after the dialog has closed.
    const std::string typed = "%Temp%/" + root.path().filename().string();
    const INT_PTR result = RunModal(dialog, [&](CSelectDirectoryDlg& shown) {
        CString text;
        shown.GetWindowText(text);
        EXPECT_STREQ(text, "Select Directory");
        shown.GetPromptText().GetWindowText(text);
        EXPECT_STREQ(text, "Enter the directory for the new database");
        Click(shown.GetOkButton());
        // A failing ASSERT leaves only this lambda, not the test; the dialog is then still open
        // and RunModal ends it.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Invalid Directory Specified: An invalid directory was specified.  Please check the path.");
        ClearEdit(shown.GetPathEdit());
        TypeText(shown.GetPathEdit(), typed);
        // The picture is taken between typing and OK, while the dialog still shows the typed path.
        if (const char* docs = std::getenv("QM_CONFIGURATION_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&shown, std::string(docs) + "/select-directory.png"));
        }
        Click(shown.GetOkButton());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.directory, CString(typed.c_str()));  // not expanded
    // Still the one box from the missing folder: the second OK was accepted without a report.
    EXPECT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(std::filesystem::is_directory(OSPExpandPathVariables(dialog.directory).GetString()));

    // Without mustExist any text is taken.
    CSelectDirectoryDlg loose;
    loose.mustExist = FALSE;
    loose.directory = "/no/such/place";
    EXPECT_EQ(RunModal(loose, [](CSelectDirectoryDlg& shown) { Click(shown.GetOkButton()); }), IDOK);
    EXPECT_EQ(loose.directory, CString("/no/such/place"));
}

TEST_F(SelectDirectory, BrowseStartsAtTheTypedFolderAndReplacesTheText)
{
    const std::filesystem::path chosen = root.path() / "chosen";
    std::filesystem::create_directories(chosen);
    CSelectDirectoryDlg dialog;
    dialog.directory = root.path().string().c_str();
    QString startedAt;
    QString title;
    const INT_PTR result = RunModal(dialog, [&](CSelectDirectoryDlg& shown) {
        // The first picker is cancelled and the second accepted. Only the first stores its start
        // folder and title, so the checks after the dialog speak of the first opening.
        OSPSetFolderPickerHook([&](QFileDialog& picker) {
            startedAt = picker.directory().absolutePath();
            title = picker.windowTitle();
            picker.reject();
        });
        Click(shown.GetBrowseButton());
        CString text;
        shown.GetPathEdit().GetWindowText(text);
        EXPECT_EQ(text, CString(root.path().string().c_str()));  // cancelled: unchanged
        OSPSetFolderPickerHook([&](QFileDialog& picker) {
            picker.selectFile(QString::fromStdString(chosen.string()));
            // accept is protected in QFileDialog but public in QDialog, hence the cast; being
            // virtual, it still runs the file dialog's own version.
            static_cast<QDialog&>(picker).accept();
        });
        Click(shown.GetBrowseButton());
        Click(shown.GetOkButton());
    });
    EXPECT_EQ(startedAt.toStdString(), root.path().string());
    EXPECT_EQ(title.toStdString(), "Please select the target directory.");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.directory, CString(chosen.string().c_str()));

    CSelectDirectoryDlg cancelled;
    cancelled.directory = "kept";
    EXPECT_EQ(RunModal(cancelled,
                  [](CSelectDirectoryDlg& shown) {
                      // The edit's text changes but Cancel must not carry it over, so directory
                      // keeps the value set before the dialog.
                      TypeText(shown.GetPathEdit(), "/more");
                      Click(shown.GetCancelButton());
                  }),
              IDCANCEL);
    EXPECT_EQ(cancelled.directory, CString("kept"));
}

}  // namespace
