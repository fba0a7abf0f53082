// Opening an image of the retrieved-images page by a double click on its
// thumbnail: a CT volume handed to a test-built "Lumbrite.EXE" that records
// its arguments, a new volume refused, and PDF and STL documents made by
// pdf2dcm and stl2dcm extracted byte for byte and handed to a test xdg-open.
#include <gtest/gtest.h>

#include <QFileDialog>

#include <fstream>
#include <iterator>

#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "imaging_ui/thumbnail_button.h"
#include "page_fixture.h"
#include "page_test_files.h"
#include "platform/registry.h"
#include "platform/ui/file_dialog.h"
#include "shell/main_pages.h"
#include "testsupport/peer.h"
#include "utility/application_locations.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as an empty string, so a comparison with it
// fails in the test instead of throwing.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program that writes each of its arguments on a line of the record file.
void MakeRecorder(const fs::path& program, const fs::path& record)
{
    // The redirection sits on the whole loop, so each run starts the record afresh and it holds
    // the arguments of the last run only. A run without arguments still leaves an empty file. The
    // record's path stands between single quotes in the script, so it must not contain one itself.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string()
                           << "'\n";
    // The unnamed stream above is closed at the end of its statement, so the script is complete on
    // disk before it becomes executable.
    fs::permissions(program, fs::perms::owner_all);
}

// Runs the pages with every message box logged in texts and answered from answers. The
// configuration is put back after each test because theConfiguration is shared by the whole
// program.
class ImageOpening : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // The cast copies just the fields part of the configuration object. It is taken before a
        // test changes any option, so TearDown can write the same values back.
        m_saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        // Set before MakeDialog, so boxes raised while the dialog is being made are logged and
        // answered too. With no answer queued, a box gets its type's default button.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            texts.push_back(request.caption + ": " + request.text);
            if (answers.empty())
                return qm::platform::ui::DefaultMessageBoxButton(request.type);
            // Answers are used up front to back, one for each box: after {IDNO} the first box gets
            // No and a second one its default button.
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // A fatal assertion only leaves the function it stands in. The macro makes SetUp stop here
        // too instead of going on without a dialog.
        ASSERT_NO_FATAL_FAILURE(MakeDialog());
    }
    void TearDown() override
    {
        // The hook set by the documents test refers to local variables of that test, which are
        // gone by now, so it must not be called any more.
        SetFileDialogHook(nullptr);
        PageFixture::TearDown();
        // Written back last, so changes made while the base fixture closes its pages are undone as
        // well.
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = m_saved; });
    }
    // Finds the thumbnail by way of the image list: wrapper to strip entry, entry to cell, then a
    // double click in the middle of that cell. Callers wrap it in ASSERT_NO_FATAL_FAILURE, since
    // its own assertions end only this function.
    void DoubleClickImage(CPageViewImages& page, const CKoDicomImageWrapper* wrapper)
    {
        COIPThumbnailCtrl& strip = page.GetThumbnails();
        int index = -1;
        for (int i = 0; i < strip.GetEntryCount(); ++i) {
            // The first key is used as an index into Images(), hence the range check before the
            // list is subscripted. The loop does not stop at a match, so the last matching entry
            // would win.
            int32_t key1 = -1, key2 = 0;
            strip.GetEntryKeys(i, -1, 0, &key1, &key2);
            if (key1 >= 0 && key1 < Images().GetCount() && Images()[key1] == wrapper)
                index = i;
        }
        ASSERT_GE(index, 0);
        // The entry is scrolled into view and the cells are assigned again before FindCell is
        // asked, so the cell found is the one that shows this entry now.
        strip.EnsureVisible(index);
        strip.AssignEntriesToCells();
        int cell = -1;
        ASSERT_TRUE(strip.FindCell(index, &cell));
        CRect rect;
        strip.GetCell(cell)->GetClientRect(&rect);
        DoubleClick(*strip.GetCell(cell), rect.CenterPoint());
        Settle();
    }
    // With a start position of 0, rfind can match only at the beginning of the text, which makes
    // this a prefix test. Boxes have the form "caption: text", and texts is not cleared within a
    // test, so earlier boxes count too.
    bool Saw(const std::string& prefix) const
    {
        for (const std::string& box : texts)
            if (box.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    TempFolder files{"qm-opening-files"};
    TempFolder tools{"qm-opening-tools"};
    std::vector<std::string> texts;
    std::deque<int> answers;

private:
    CProgramConfigurationFields m_saved;
};

TEST_F(ImageOpening, ACtVolumeGoesToLumbriteOnceSavedAndANewOneIsRefused)
{
    QM_REQUIRE_PEER(HavePageFilePeers(), "dcmtk and python3-pydicom");
    ASSERT_TRUE(MakePageFiles("dicomdir", files.path().string()));
    const fs::path record = tools.path() / "argv.txt";
    // The viewer is a shell script under the expected program name. Its folder, not the full path
    // of the program, goes into the registry value below.
    MakeRecorder(tools.path() / "Lumbrite.EXE", record);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kOSPApplicationLocationsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    const std::string folder = tools.path().string();
    // The size of a REG_SZ value includes the terminating null, hence the added 1.
    RegSetValueEx(key, "Lumbrite", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                  static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_ctImageOption = 1; });
    CKoDicomImageWrapper* saved = Images().AddFromFile((files.path() / "ct.dcm").c_str());
    ASSERT_NE(saved, nullptr);
    // The same volume as saved, turned into an unsaved one: its file name is emptied, and it gets
    // another SOP Instance UID so that the two are different instances. Both changes come before
    // the page is shown.
    auto* fresh = new CKoDicomImageWrapper;
    ASSERT_TRUE(fresh->LoadFromFile((files.path() / "ct.dcm").c_str()));
    fresh->fileName.Empty();
    SetDicomString(*fresh, 0x00080018, "1.2.3.4.5.6.7", TRUE);
    Images().Add(fresh);
    CPageViewImages& page = Show(TRUE);

    // The new volume goes first: with no earlier start of the viewer, a missing record proves that
    // it was not started for this one.
    ASSERT_NO_FATAL_FAILURE(DoubleClickImage(page, fresh));
    EXPECT_TRUE(Saw("New CT Volume: The selected CT volume is a new image and cannot be viewed until it has been "
                    "saved to the database."));
    EXPECT_FALSE(fs::exists(record));
    EXPECT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);

    // The viewer is expected to get two arguments, "/f" and the file name of the volume, which the
    // recorder puts on two lines.
    ASSERT_NO_FATAL_FAILURE(DoubleClickImage(page, saved));
    // The page waited for the viewer: its record is complete.
    EXPECT_EQ(ReadAll(record), "/f\n" + std::string(saved->fileName) + "\n");
    EXPECT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
}

TEST_F(ImageOpening, DocumentsAreExtractedByteForByteAndOpenedWithTheirProgram)
{
    QM_REQUIRE_PEER(HavePageFilePeers() && HavePeer("pdf2dcm") && HavePeer("stl2dcm"), "dcmtk and python3-pydicom");
    ASSERT_TRUE(MakePageFiles("page", files.path().string()));
    // The desktop's opener: records the file it was asked to open.
    const fs::path opened = tools.path() / "opened.txt";
    MakeRecorder(tools.path() / "xdg-open", opened);
    SavedEnvironment path{"PATH"};
    // The tools folder comes first in the search path, so "xdg-open" resolves to the recorder. The
    // former entries stay behind it, because other programs such as cmp are still needed.
    setenv("PATH", (tools.path().string() + ":" + std::getenv("PATH")).c_str(), 1);
    const struct {
        const char* dataset;
        const char* original;
        const char* target;
    } cases[] = {{"pdf2dcm.dcm", "report.pdf", "out.pdf"}, {"stl2dcm.dcm", "model.stl", "out.stl"}};
    // A document has no Image Type of an original image: shown with the ghosted ones.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_showGhostedAndRetakes = (TRUE) ? 1 : 0; });
    for (const auto& row : cases) {
        SCOPED_TRACE(row.dataset);
        // Each row starts with an empty list, so its document is the only image the strip can
        // offer.
        Images().DeleteAll();
        CKoDicomImageWrapper* document = Images().AddFromFile((files.path() / row.dataset).c_str());
        ASSERT_NE(document, nullptr);
        CPageViewImages& page = Show(TRUE);
        const fs::path target = tools.path() / row.target;
        int dialogs = 0;
        // Stands in for the user at the save dialog: picks the target and accepts. It is set anew
        // for each row because it refers to that row's target and counter. The cast is needed
        // because accept() is protected in QFileDialog but public in QDialog.
        SetFileDialogHook([&](QFileDialog& chooser) {
            ++dialogs;
            chooser.selectFile(QString::fromStdString(target.string()));
            static_cast<QDialog&>(chooser).accept();
        });
        // Answered No: nothing is written or opened.
        answers = {IDNO};
        ASSERT_NO_FATAL_FAILURE(DoubleClickImage(page, document));
        EXPECT_EQ(dialogs, 0);
        EXPECT_FALSE(fs::exists(target));
        // The same double click on the same page; only the answer differs, so the one save dialog
        // counted in total belongs to the Yes.
        answers = {IDYES};
        ASSERT_NO_FATAL_FAILURE(DoubleClickImage(page, document));
        EXPECT_EQ(dialogs, 1);
        ASSERT_TRUE(fs::exists(target));
        // cmp ends with 0 only when the two files are identical.
        EXPECT_EQ(RunCommand({"cmp", target.string(), (files.path() / row.original).string()}).exitCode, 0);
        // The opener is not waited for by the page. The shell creates the record before it writes
        // the first line, so the wait is for content and not merely for the file.
        ASSERT_TRUE(RunUntil([&] { return fs::exists(opened) && !ReadAll(opened).empty(); }, 10000));
        EXPECT_EQ(ReadAll(opened), target.string() + "\n");
        // Otherwise the second row would find the first row's record, end its wait at once and
        // compare against "out.pdf" instead of "out.stl".
        fs::remove(opened);
        EXPECT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
    }
}

}  // namespace
}  // namespace qm::test
