/*
 * Runs the folder picker without a user: a hook receives the file dialog during DoModal, records
 * what it was set up with and then accepts or rejects it. The picker's public fields carry the
 * start folder and title in and the chosen folder out.
 */
#include "utility_ui/folder_picker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>

#include <filesystem>

#include "background_test_support.h"
#include "testsupport/isolated_folders.h"

namespace folder_picker_test {

class FolderPicker : public ::testing::Test {
protected:
    void SetUp() override { owner = drawing_test::MakeTopLevel(CRect(0, 0, 200, 100)); }
    // The hooks capture locals of a test by reference, so one left installed would refer to
    // variables that no longer exist.
    void TearDown() override { OSPSetFolderPickerHook(nullptr); }

    std::unique_ptr<CWnd> owner;
};

TEST_F(FolderPicker, StartsWithTheDefaults)
{
    COSPFolderPicker picker(owner.get());
    EXPECT_EQ(picker.m_folder, "C:\\");
    EXPECT_EQ(picker.m_title, "Select the appropriate directory.");
    EXPECT_EQ(picker.m_owner, owner.get());
}

TEST_F(FolderPicker, ChoosingAFolderReturnsItsPath)
{
    qm::test::TempFolder root("folder-picker");
    const std::filesystem::path start = root.path() / "start";
    const std::filesystem::path chosen = root.path() / "chosen";
    std::filesystem::create_directories(start);
    std::filesystem::create_directories(chosen);

    COSPFolderPicker picker(owner.get());
    // The start folder differs from the chosen one, so m_folder can only equal the latter if
    // DoModal wrote the result back.
    picker.m_folder = start.c_str();
    picker.m_title = "Export to";
    QString seenTitle;
    QString seenStart;
    QWidget* seenOwner = nullptr;
    OSPSetFolderPickerHook([&](QFileDialog& dialog) {
        seenTitle = dialog.windowTitle();
        seenStart = dialog.directory().absolutePath();
        seenOwner = dialog.parentWidget();
        dialog.selectFile(QString::fromStdString(chosen.string()));
        // accept is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's own version through the cast.
        static_cast<QDialog&>(dialog).accept();  // QFileDialog checks the entry first
    });
    EXPECT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(std::filesystem::path(picker.m_folder.GetString()), chosen);
    EXPECT_EQ(seenTitle, "Export to");
    EXPECT_EQ(std::filesystem::path(seenStart.toStdString()), start);
    EXPECT_EQ(seenOwner, owner->GetWidget());
}

TEST_F(FolderPicker, CancellingKeepsTheFolderAndAMissingStartStillOpens)
{
    COSPFolderPicker picker(nullptr);
    // A start folder that does not exist must not keep the dialog from opening, and after a cancel
    // the field still holds the same text.
    picker.m_folder = "/no/such/folder/anywhere";
    bool shown = false;
    OSPSetFolderPickerHook([&](QFileDialog& dialog) {
        shown = true;
        dialog.reject();
    });
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
    EXPECT_TRUE(shown);
    EXPECT_EQ(picker.m_folder, "/no/such/folder/anywhere");
}

}  // namespace folder_picker_test
