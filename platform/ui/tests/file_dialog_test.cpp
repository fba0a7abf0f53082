// The file dialog: the Windows filter text, the default extension, the
// starting name, the file mode of must-exist, and the hook that answers for
// the user (a must-exist dialog given a missing name would show Qt's own box).
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QStringList>

#include <filesystem>
#include <fstream>

#include "platform/ui/file_dialog.h"
#include "platform/win_messages.h"
#include "testsupport/isolated_folders.h"
#include "ui_test_support.h"

namespace file_dialog_test {

// ParseFilter splits the bar-separated text into label and pattern pairs and gives one Qt name
// filter for each pair.
TEST(FileDialog, FiltersBecomeNameFilters)
{
    // These labels already show their pattern in brackets, so they pass through unchanged.
    EXPECT_EQ(CFileDialog::ParseFilter("Applications (*.exe)|*.exe|BAT Files (*.bat)|*.bat||"),
              (QStringList{"Applications (*.exe)", "BAT Files (*.bat)"}));
    // This label shows no pattern, so the list is added in brackets with the semicolon turned into
    // the space Qt expects. One closing bar is enough.
    EXPECT_EQ(CFileDialog::ParseFilter("Images|*.jpg;*.png|"), (QStringList{"Images (*.jpg *.png)"}));
    EXPECT_TRUE(CFileDialog::ParseFilter("").isEmpty());
    // A label with no pattern after it makes no pair and gives no filter.
    EXPECT_TRUE(CFileDialog::ParseFilter("Lonely").isEmpty());
}

TEST(FileDialog, TheHookAnswersInPlaceOfTheUser)
{
    qm::platform::ui::EnsureApplication();
    qm::test::TempFolder folder("qm-file-dialog");
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // must-exist dialog looks for it.
    std::ofstream(folder / "viewer.exe") << "x";
    QStringList seenFilters;
    QString seenSuffix;
    QFileDialog::FileMode seenMode = QFileDialog::AnyFile;
    QStringList seenSelection;
    std::string choose = (folder / "viewer.exe").string();
    bool cancel = false;
    // The lambda captures by reference, so changing choose or cancel between dialogs steers the
    // same hook. It reads the dialog's settings before it answers.
    SetFileDialogHook([&](QFileDialog& dialog) {
        seenFilters = dialog.nameFilters();
        seenSuffix = dialog.defaultSuffix();
        seenMode = dialog.fileMode();
        seenSelection = dialog.selectedFiles();
        if (cancel) {
            static_cast<QDialog&>(dialog).reject();
            return;
        }
        dialog.selectFile(QString::fromStdString(choose));
        // QFileDialog makes accept() protected while QDialog has it public, so the call goes
        // through the base; being virtual, it still runs QFileDialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
    CFileDialog open(TRUE, "EXE", (folder / "old.exe").c_str(), OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                     "Applications (*.exe)|*.exe|BAT Files (*.bat)|*.bat||");
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(std::string(open.GetPathName().GetString()), (folder / "viewer.exe").string());
    EXPECT_STREQ(open.GetFileName(), "viewer.exe");
    EXPECT_STREQ(open.GetFileExt(), "exe");
    EXPECT_EQ(seenFilters, (QStringList{"Applications (*.exe)", "BAT Files (*.bat)"}));
    EXPECT_EQ(seenSuffix, "EXE");
    EXPECT_EQ(seenMode, QFileDialog::ExistingFile);
    ASSERT_FALSE(seenSelection.isEmpty());
    EXPECT_TRUE(seenSelection.first().endsWith("old.exe")) << seenSelection.first().toStdString();

    // Without must-exist any name may be typed; saving adds the default extension.
    choose = (folder / "new-name").string();
    // No file called new-name exists and the name has no extension, so the result is the name plus
    // "DAT" in the case it was passed.
    CFileDialog save(FALSE, "DAT", nullptr, OFN_OVERWRITEPROMPT, "Lists (*.dat)|*.dat||");
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(seenMode, QFileDialog::AnyFile);
    EXPECT_STREQ(save.GetFileName(), "new-name.DAT");

    cancel = true;
    // Extension, starting name and filter may all be null. After a cancel the path reads as an
    // empty string.
    CFileDialog cancelled(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, nullptr);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_STREQ(cancelled.GetPathName(), "");
    SetFileDialogHook(nullptr);
}

}  // namespace file_dialog_test
