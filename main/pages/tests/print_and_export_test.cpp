// The retrieved-images page's print, export and DICOMDIR commands, clicked
// in its command list over real files: the DICOMDIR folder read back by
// dcmdump, dciodvfy and pydicom's FileSet, the pixels compared by pydicom,
// a second export that appends, an image that cannot be written, and the
// print and export seams with the permission and audit events.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <set>
#include <sstream>

#include "configuration/program_configuration.h"
#include "databases/users.h"
#include "dicom_adapters/dicom_values.h"
#include "imaging_ui/thumbnail_button.h"
#include "dicom_adapters/uid_generation.h"
#include "import_export_interface/export_images.h"
#include "page_fixture.h"
#include "page_test_files.h"
#include "printing_interface/print_images_dlg.h"
#include "shell/select_compression_dlg.h"
#include "testsupport/modal_dialog_driving.h"
#include "platform/known_folders.h"
#include "testsupport/peer.h"
#include "testsupport/status_bars.h"
#include "utility_ui/folder_picker.h"
#include "viewing_peers.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Gives the bare names of what lies directly in the folder, subfolders included but not entered. A
// set has no directory order, so two listings can be compared with one equality check. The
// iterator throws when the folder does not exist.
std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A click that comes the way the operator's does, through the window system
// to the window under it (and so to a window that holds the mouse), at a
// point of the widget.
void SystemClick(QWidget* widget, QPoint at)
{
    // The event goes to the native window of the top-level widget, so the point is first mapped
    // from the widget's own coordinates to that window's. The widget must already be shown,
    // because windowHandle() is null until the native window exists.
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, at));
    QCoreApplication::processEvents();
}

// The view of the folder dialog's files that shows (its list or its details).
QAbstractItemView* ShownView(QFileDialog& dialog)
{
    // These are the object names Qt gives the two views of its own file dialog. Only the visible
    // one can take a click, and null comes back when neither shows.
    for (const char* name : {"listView", "treeView"})
        if (auto* view = dialog.findChild<QAbstractItemView*>(name); view && view->isVisible())
            return view;
    return nullptr;
}

// The folder's row in that view; empty until the view has read it.
QRect FolderRow(QFileDialog& dialog, const fs::path& folder)
{
    // The rectangle is in the coordinates of the view's viewport, so a click on it has to go to
    // viewport() and not to the view. Before the model knows the folder the result is empty, which
    // lets a caller poll with isEmpty().
    QAbstractItemView* view = ShownView(dialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model)
        return {};
    const QModelIndex index = model->index(QString::fromStdString(folder.string()));
    return index.isValid() ? view->visualRect(index) : QRect();
}

// Stands in for the print dialogs and notes the length of each list it is handed: the whole list,
// whatever is selected in it. A null list is noted as -1, so it can't be mistaken for an empty
// one, which gives 0. The list calls answer IDOK as a finished print would; the single-image calls
// record nothing and answer IDCANCEL.
class RecordingPrinter : public IPrintImagesDialogs {
public:
    INT_PTR PrintImages(CWnd*, CKoDicomImageWrapperList* images, CBackgroundImageDownloader*) override
    {
        windows.push_back(images ? static_cast<int>(images->GetCount()) : -1);
        return IDOK;
    }
    INT_PTR PrintDICOMImages(CWnd*, CKoDicomImageWrapperList* images, CBackgroundImageDownloader*) override
    {
        dicom.push_back(images ? static_cast<int>(images->GetCount()) : -1);
        return IDOK;
    }
    INT_PTR PrintImage(CWnd*, COIPImage*, CKoDicomImageWrapper*) override { return IDCANCEL; }
    INT_PTR PrintDICOMImage(CWnd*, COIPImage*, CKoDicomImageWrapper*) override { return IDCANCEL; }
    std::vector<int> windows, dicom;
};

// Stands in for the exporter and writes nothing. ExportImages notes how many entries carry the
// selected flag, not how long the list is: a list of ten with two selected is noted as 2. This
// differs from RecordingPrinter, which counts entries.
class RecordingExport : public CImageExport {
public:
    BOOL ExportImage(const COIPImage*, CKoDicomImageWrapper*, RECT) override { return TRUE; }
    BOOL ExportImages(CKoDicomImageWrapperList* list) override
    {
        int selected = 0;
        for (INT_PTR i = 0; i < list->GetCount(); ++i)
            selected += list->GetAt(i)->selected ? 1 : 0;
        exports.push_back(selected);
        return TRUE;
    }
    // Only the number of calls is kept; the list and the flag are ignored.
    BOOL SaveImagesAsSingleImage(CKoDicomImageWrapperList*, BOOL) override
    {
        ++singles;
        return TRUE;
    }
    std::vector<int> exports;
    int singles = 0;
};

class PrintAndExport : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // The cast copies just the plain fields out of the global configuration. The copy is taken
        // after the base SetUp, so whatever that has set is part of what TearDown restores.
        m_saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        // Every box is recorded as "caption: text", the form Saw() compares with. Answers are used
        // up in order, one for each box; once the queue is empty a box gets its default button, so
        // a test queues answers only up to the last box where the default won't do.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            texts.push_back(request.caption + ": " + request.text);
            if (answers.empty())
                return qm::platform::ui::DefaultMessageBoxButton(request.type);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // Made after the hook is in place, so a box raised while the dialog is built is recorded
        // and answered as well.
        ASSERT_NO_FATAL_FAILURE(MakeDialog());
    }
    void TearDown() override
    {
        OSPSetFolderPickerHook(nullptr);
        InstallPrintImagesDialogs(nullptr);
        InstallImageExport(nullptr);
        PageFixture::TearDown();
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = m_saved; });
    }
    // Makes the source files and adds them in the order files.txt lists them. That order fixes
    // what Images()[0] is, which the audit checks rely on.
    void OpenFiles()
    {
        ASSERT_TRUE(MakePageFiles("dicomdir", sources.path().string()));
        std::ifstream listing(sources.path() / "files.txt");
        for (std::string name; std::getline(listing, name);) {
            if (!name.empty()) {
                ASSERT_NE(Images().AddFromFile((sources.path() / name).c_str()), nullptr) << name;
            }
        }
        // Ten images: eight CR, one CT and one more, as the file names expected of the export
        // show.
        ASSERT_EQ(Images().GetCount(), 10);
    }
    // Image Operations, then the entry (inside "Save and Export" when asked).
    void RunOperation(CPageViewImages& page, UINT id, bool inSaveAndExport)
    {
        COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
        // A pop-up still open from the command before is used as it is.
        COCTRLPGraphicButtonListCtrl* operations = root.GetSubList(qm::pages::kCommandImageOperations);
        if (!operations || !operations->GetSafeHwnd() || !operations->IsWindowVisible()) {
            ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kCommandImageOperations));
        }
        // Looked up again because the pointer taken before the click may have been null, the
        // sublist having not yet been there.
        operations = root.GetSubList(qm::pages::kCommandImageOperations);
        ASSERT_NE(operations, nullptr);
        ASSERT_TRUE(operations->GetSafeHwnd() && operations->IsWindowVisible());
        COCTRLPGraphicButtonListCtrl* list = operations;
        if (inSaveAndExport) {
            list = operations->GetSubList(qm::pages::kCommandSaveAndExport);
            if (!list || !list->GetSafeHwnd() || !list->IsWindowVisible()) {
                ASSERT_NO_FATAL_FAILURE(ClickCommand(*operations, qm::pages::kCommandSaveAndExport));
            }
            list = operations->GetSubList(qm::pages::kCommandSaveAndExport);
            ASSERT_NE(list, nullptr);
        }
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, id));
    }
    // The export to the folder with the compression entry chosen by Down presses.
    void ExportDicomDir(CPageViewImages& page, const fs::path& folder, int downs)
    {
        // Counts the folder dialogs of this export alone, not those of an earlier one in the same
        // test.
        pickers = 0;
        // The hook stays installed after this method returns, so the folder is captured by value;
        // a reference could outlive the caller's path.
        OSPSetFolderPickerHook([this, folder](QFileDialog& picker) {
            ++pickers;
            picker.selectFile(QString::fromStdString(folder.string()));
            // accept() is protected in QFileDialog but public in QDialog. The cast only opens the
            // access: the call is virtual, so the file dialog's own accept() still runs.
            static_cast<QDialog&>(picker).accept();
        });
        // The first function opens the compression box, the second works it while it is shown.
        InDialog<CSelectCompressionDlg>(
            [&] { RunOperation(page, qm::pages::kCommandExportDicomDir, true); },
            [downs](CSelectCompressionDlg& box) {
                // Starting at entry 0 makes the result independent of the entry chosen last time.
                // Each Down then moves one entry on, so downs = 2 ends on the third entry and
                // downs = 0 keeps the first.
                box.GetCombo().SetCurSel(0);
                for (int i = 0; i < downs; ++i)
                    PressKey(box.GetCombo(), VK_DOWN);
                ClickButton(box.GetOkButton());
            });
    }
    // Image Operations, then its DICOM print entry (DICOM printers only).
    void RunPrint(CPageViewImages& page, UINT id) { RunOperation(page, id, false); }
    // Compares the whole recorded string. A box whose text goes on with details has to be searched
    // by its beginning instead.
    bool Saw(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
    // Image Operations, Save and Export, then the entry, each clicked
    // through the window system as the operator's pointer clicks them.
    void SystemRunSaveAndExport(CPageViewImages& page, UINT id)
    {
        // Walks down the menu: each step finds its command in the current list, clicks it, and
        // then goes on in the sublist that click opened.
        COCTRLPGraphicButtonListCtrl* list = &page.GetCommands();
        for (const UINT step : std::vector<UINT>{qm::pages::kCommandImageOperations, qm::pages::kCommandSaveAndExport, id}) {
            ASSERT_NE(list, nullptr);
            int index = -1;
            for (int i = 0; i < list->GetCount(); ++i)
                if (list->GetIdAt(i) == step)
                    index = i;
            ASSERT_GE(index, 0) << "command " << step;
            const CRect rect = list->GetEntryScreenRect(index);
            // The entry's rectangle is in screen coordinates, while SystemClick wants a point of
            // the widget, hence the mapping back.
            SystemClick(list->GetWidget(), list->GetWidget()->mapFromGlobal(QPoint(rect.CenterPoint().x, rect.CenterPoint().y)));
            Settle();
            // The last step is the command itself and opens no further list.
            if (step != id)
                list = list->GetSubList(step);
        }
    }

    // The sources and the export target are separate folders, so a listing of the target shows
    // only what was written there.
    TempFolder sources{"qm-dicomdir-sources"};
    TempFolder target{"qm-dicomdir-target"};
    std::vector<std::string> texts;
    std::deque<int> answers;
    int pickers = 0;

private:
    CProgramConfigurationFields m_saved;
};

// The first export is checked by independent readers, file by file; the second runs into the same
// folder and must leave the same set of files.
TEST_F(PrintAndExport, ADicomDirFolderIsWrittenReadByThePeersAndAppendedTo)
{
    QM_REQUIRE_PEER(HavePageFilePeers() && HavePeer("dcmdump") && HavePeer("dciodvfy") && HavePeer("dcmdrle"),
                    "dcmtk, dicom3tools and python3-pydicom");
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    // As the program's start-up does: the media's implementation class UID is the organisation's.
    SetOrganisationUidRoot("1.2.826.0.1.3680043.2.1143");
    CPageViewImages& page = Show(TRUE);
    // RLE: the third entry.
    ExportDicomDir(page, target.path(), 2);
    EXPECT_EQ(pickers, 1);
    EXPECT_TRUE(Saw("Make DICOMDIR: DICOMDIR Created!")) << (texts.empty() ? "" : texts.back());
    // The stored setting is not the position in the list: the third entry, position 2, is stored
    // as 1.
    EXPECT_EQ(theConfiguration.m_exportCompression, 1);
    // Eleven names for ten images: the DICOMDIR, one CT, one IMG and CR000001 to CR000008. The
    // prefix has five zeros, so the loop builds six-digit numbers only while i is a single digit.
    std::set<std::string> expected = {"DICOMDIR", "CT000001", "IMG00001"};
    for (int i = 1; i <= 8; ++i)
        expected.insert("CR00000" + std::to_string(i));
    EXPECT_EQ(FilesIn(target.path()), expected);

    const fs::path dicomDir = target.path() / "DICOMDIR";
    EXPECT_EQ(RunCommand({"dcmdump", "-q", dicomDir.string()}).exitCode, 0);
    // Judged by the word "Error" in its output and not by its exit code, so warnings are let
    // through.
    const CommandResult verify = RunCommand({"dciodvfy", dicomDir.string()});
    EXPECT_EQ(verify.output.find("Error"), std::string::npos) << verify.output;
    const CommandResult listed = RunCommand(
        {SystemPython(), std::string(QM_TEST_DATA_DIR) + "/page_files.py", "fileset", dicomDir.string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    // The listing is read as pairs of UID and path split at white space. emplace() reports false
    // for a UID already in the map, which catches an instance the DICOMDIR refers to twice.
    std::map<std::string, std::string> instances;
    std::istringstream lines(listed.output);
    for (std::string uid, path; lines >> uid >> path;)
        EXPECT_TRUE(instances.emplace(uid, path).second) << uid << " listed twice";
    ASSERT_EQ(instances.size(), 10u);
    // Images are matched to files by SOP Instance UID (0008,0018), so the check does not depend on
    // the order in which they were written.
    for (INT_PTR i = 0; i < Images().GetCount(); ++i) {
        const std::string uid = GetDicomString(*Images()[i], 0x00080018).GetString();
        ASSERT_EQ(instances.count(uid), 1u) << uid;
        const fs::path written = instances[uid];
        // (0002,0010) is the transfer syntax in the file's meta header; it shows that the chosen
        // compression reached each file, not only the setting.
        const std::string syntax = RunCommand({"dcmdump", "+P", "0002,0010", written.string()}).output;
        EXPECT_NE(syntax.find("RLELossless"), std::string::npos) << written << ": " << syntax;
        // The decoded copy goes to the sources folder. In the target it would show up in the
        // second FilesIn() check and break it.
        const fs::path decoded = sources.path() / (written.filename().string() + ".plain");
        ASSERT_EQ(RunCommand({"dcmdrle", written.string(), decoded.string()}).exitCode, 0) << written;
        // RLE is lossless, so the decoded pixels must equal those of the file the image was opened
        // from.
        EXPECT_EQ(RunCommand({SystemPython(), std::string(QM_TEST_DATA_DIR) + "/page_files.py", "samepixels",
                              decoded.string(), std::string(Images()[i]->fileName)})
                      .exitCode,
                  0)
            << written;
    }

    // Again into the same folder: appended, and nothing it holds is written twice.
    texts.clear();
    // Only the question about the existing DICOMDIR needs a Yes; the boxes after it take their
    // default button.
    answers = {IDYES};
    ExportDicomDir(page, target.path(), 2);
    EXPECT_TRUE(Saw("DICOMDIR Already Exists!: The specified directory already contains a DICOMDIR!!  Selecting "
                    "this directory will append to the files already contained in this directory.  Do you want to "
                    "export these images to the existing DICOMDIR?"));
    EXPECT_TRUE(Saw("Export DICOMDIR: All of the images were exported to the DICOMDIR"));
    // The same set as after the first export: images already in the folder get no second file
    // under a new number.
    EXPECT_EQ(FilesIn(target.path()), expected);
}

// Before any DICOMDIR was exported in this run the folder dialog opens where
// the platform puts the operator, the documents folder, never the folder the
// program was started from. The operator picks a folder by a click on its
// row, or types its path (the dialog's list of matching paths opens under
// the typing); either way the first "Choose" takes the folder.
TEST_F(PrintAndExport, TheDicomDirFolderDialogStartsInTheDocumentsAndTheFirstChooseTakesTheFolder)
{
    QM_REQUIRE_PEER(HavePageFilePeers(), "python3-pydicom");
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    TempFolder home{"qm-dicomdir-home"};
    SavedEnvironment environment{"HOME", "XDG_CONFIG_HOME"};
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
    const fs::path documents = qm::platform::XdgUserFolder("DOCUMENTS", "Documents");
    // The environment has to be changed before the folder is looked up. Stopping here if the
    // lookup does not follow the new HOME keeps the test from creating folders in the real
    // documents folder.
    ASSERT_EQ(documents, home.path() / "Documents");
    // A neighbour for the export folder, so the list has more than one row and the click must land
    // on the right one.
    fs::create_directories(documents / "Letters");
    CPageViewImages& page = Show(TRUE);

    enum class Pick { ClickTheRow, TypeThePath };
    // The order matters: the typed round expects the dialog to open in the folder the click round
    // exported to.
    for (const Pick pick : {Pick::ClickTheRow, Pick::TypeThePath}) {
        SCOPED_TRACE(pick == Pick::ClickTheRow ? "a click on the folder's row" : "the folder's path typed");
        const fs::path exports = documents / (pick == Pick::ClickTheRow ? "Exports" : "Typed exports");
        // The folder must exist before the dialog opens, as the operator picks it and does not
        // create it.
        fs::create_directories(exports);
        texts.clear();
        QString startedIn;
        int chooses = 0;
        // The command click below does not return while the modal dialogs are open, so the folder
        // dialog is driven from a timer that fires inside their event loop. No picker hook is set
        // in this test, so the real dialog appears.
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before anything here runs the event loop again, or the next tick would enter
            // this handler a second time. deleteLater() is used because a timer must not be
            // destroyed inside its own signal.
            poll->stop();
            poll->deleteLater();
            // Read before setDirectory() below can change it; this is the value the test judges.
            startedIn = dialog->directory().absolutePath();
            if (pick == Pick::ClickTheRow) {
                // The operator goes to the documents when the dialog opened elsewhere.
                if (startedIn != QString::fromStdString(documents.string()))
                    dialog->setDirectory(QString::fromStdString(documents.string()));
                QRect row;
                // The model reads the folder in the background, so the row is polled for up to ten
                // seconds. The condition stores the rectangle as it tests it, leaving the last one
                // read in row.
                RunUntil([&] { return !(row = FolderRow(*dialog, exports)).isEmpty(); }, 10000);
                ASSERT_FALSE(row.isEmpty());
                SystemClick(ShownView(*dialog)->viewport(), row.center());
            } else {
                auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(edit, nullptr);
                SystemClick(edit, edit->rect().center());
                // Sent key by key, so the completer reacts as it does to real typing. The wait
                // that follows has no check on its result: without a pop-up the test simply goes
                // on after two seconds.
                QTest::keyClicks(edit, QString::fromStdString(exports.string()));
                // The list of matching paths shows once the model has read the folder.
                RunUntil([] { return QApplication::activePopupWidget() != nullptr; }, 2000);
            }
            QPushButton* choose = dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open);
            ASSERT_NE(choose, nullptr);
            // One click should do. Up to three are tried so that a dialog that swallowed the first
            // can still close, and the count then shows how many it took.
            while (dialog->isVisible() && chooses < 3) {
                ++chooses;
                SystemClick(choose, choose->rect().center());
                RunUntil([&] { return !dialog->isVisible(); }, 1000);
            }
        });
        poll->start();
        int compressions = 0;
        // Armed before the command is clicked, since the compression box opens while that click is
        // still being handled. OK keeps whichever entry the box offers, and the counter proves it
        // was shown once.
        WhenModalShown<CSelectCompressionDlg>([](CSelectCompressionDlg& box) { ClickButton(box.GetOkButton()); },
                                              &compressions);
        ASSERT_NO_FATAL_FAILURE(SystemRunSaveAndExport(page, qm::pages::kCommandExportDicomDir));
        EXPECT_EQ(compressions, 1);
        // The second export starts in the folder the first one chose.
        const fs::path expectedStart = pick == Pick::ClickTheRow ? documents : documents / "Exports";
        EXPECT_EQ(startedIn.toStdString(), expectedStart.string());
        EXPECT_EQ(chooses, 1) << "Choose was clicked " << chooses << " times before the dialog took the folder";
        EXPECT_TRUE(Saw("Make DICOMDIR: DICOMDIR Created!")) << (texts.empty() ? "" : texts.back());
        EXPECT_TRUE(fs::exists(exports / "DICOMDIR"));
    }
}

// The DICOMDIR's "Saving Images" bar steps image by image and is full when
// the closing box says the DICOMDIR is made (it stayed at the last image's
// start before).
TEST_F(PrintAndExport, TheSavingBarIsFullWhenTheDicomDirIsMade)
{
    QM_REQUIRE_PEER(HavePageFilePeers(), "python3-pydicom");
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImages& page = Show(TRUE);
    StatusBarWatch bars;
    // No percentage, so a closing box that never came can't pass for a reading of the bar.
    int atTheEnd = -2;
    // Replaces the fixture's hook for this test. It still fills texts, which Saw() needs, but does
    // not look at answers. The bar is read while the closing box is being raised, the moment the
    // operator would see both.
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        texts.push_back(request.caption + ": " + request.text);
        if (request.caption == "Make DICOMDIR")
            atTheEnd = bars.Now("Saving Images");
        return qm::platform::ui::DefaultMessageBoxButton(request.type);
    });
    ExportDicomDir(page, target.path(), 0);
    ASSERT_TRUE(Saw("Make DICOMDIR: DICOMDIR Created!")) << (texts.empty() ? "" : texts.back());
    EXPECT_EQ(atTheEnd, 100);
    // Ten images give steps of 10, from 0 before the first to 100 after the last; a skipped or
    // repeated step would change the list.
    EXPECT_EQ(bars.Shown("Saving Images"), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

TEST_F(PrintAndExport, AnImageThatCannotBeWrittenIsCountedApartFromTheExportedOnes)
{
    QM_REQUIRE_PEER(HavePageFilePeers() && HavePeer("dcmdump"), "dcmtk and python3-pydicom");
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    // The CT image holds 12 bits: lossy JPEG cannot take it.
    CPageViewImages& page = Show(TRUE);
    // Answers the box about the image that failed, so that the export goes on with the others.
    answers = {IDYES};
    ExportDicomDir(page, target.path(), 1);
    bool asked = false;
    // rfind() with position 0 matches only at the start of the string. The box's text may continue
    // after this sentence, so Saw() would not do.
    for (const std::string& box : texts)
        asked = asked || box.rfind("Export DICOMDIR Error: An image could not be exported to the target directory.", 0) == 0;
    EXPECT_TRUE(asked);
    EXPECT_TRUE(Saw("Make DICOMDIR: DICOMDIR Created!\n\n1 image(s) could not be exported."))
        << (texts.empty() ? "" : texts.back());
    // The failed image leaves no file behind, and the DICOMDIR is still made for the rest.
    EXPECT_FALSE(fs::exists(target.path() / "CT000001"));
    EXPECT_TRUE(fs::exists(target.path() / "DICOMDIR"));
}

TEST_F(PrintAndExport, PrintAndExportNeedTheirPermissionsAndRecordWhatTheyDid)
{
    QM_REQUIRE_PEER(HavePageFilePeers() && HavePeer("python3"), "python3-pydicom");
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    TempFolder users{"qm-print-users"};
    // Both permission settings have to be on for the users' rights to matter to these commands.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_requireLogin = 1;
        f.m_activeDirectory = 0;
        f.m_imagePrintNeedsPermission = 1;
        f.m_imageExportNeedsPermission = 1;
    });
    ASSERT_TRUE(theUsers.Open((users.path() / "KRMDatabaseUsers.KRMDB").c_str(), "Admin#1", FALSE, 0));
    const uint64_t may[4] = {KRM_PERM_PRINT_IMAGES | KRM_PERM_EXPORT_IMAGES, 0, 0, 0};
    // The clerk holds a permission, just neither of the two needed, so the refusal is about the
    // right one and not about having none.
    const uint64_t none[4] = {KRM_PERM_IMAGE_DELETION, 0, 0, 0};
    ASSERT_TRUE(theUsers.AddUser("tech", "Tech", "Tech#1", FALSE, FALSE, may));
    ASSERT_TRUE(theUsers.AddUser("clerk", "Clerk", "Clerk#1", FALSE, FALSE, none));
    AuditPeer audit(target.path().string());
    // Connected before any command runs, so that the packets sent by those commands reach the
    // peer.
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    RecordingPrinter printer;
    InstallPrintImagesDialogs(&printer);
    RecordingExport exporter;
    InstallImageExport(&exporter);
    // DICOM printers only.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_supportedPrinterTypes = 2; });
    CPageViewImages& page = Show(TRUE);
    for (int i = 0; i < 2; ++i) {
        COIPThumbnailCtrl& strip = page.GetThumbnails();
        // Entries are given their cells first, because FindCell() is asked right after for the
        // cell that shows entry i.
        strip.AssignEntriesToCells();
        int cell = -1;
        ASSERT_TRUE(strip.FindCell(i, &cell));
        CRect rect;
        strip.GetCell(cell)->GetClientRect(&rect);
        // The plain click selects the first image alone; the Ctrl click adds the second, giving
        // the two selected that are checked below.
        Click(*strip.GetCell(cell), rect.CenterPoint(), i ? Qt::ControlModifier : Qt::NoModifier);
        Settle();
    }
    ASSERT_EQ(page.GetSelectedCount(), 2);

    ASSERT_TRUE(theUsers.Login("clerk", "Clerk#1"));
    ASSERT_NO_FATAL_FAILURE(RunOperation(page, qm::pages::kCommandExportImages, true));
    ASSERT_NO_FATAL_FAILURE(RunPrint(page, qm::pages::kCommandDicomPrintImages));
    EXPECT_TRUE(exporter.exports.empty());
    EXPECT_TRUE(printer.dicom.empty());

    ASSERT_TRUE(theUsers.Login("tech", "Tech#1"));
    ASSERT_NO_FATAL_FAILURE(RunOperation(page, qm::pages::kCommandExportImages, true));
    ASSERT_NO_FATAL_FAILURE(RunOperation(page, qm::pages::kCommandExportAsSingleImage, true));
    ASSERT_NO_FATAL_FAILURE(RunPrint(page, qm::pages::kCommandDicomPrintImages));
    EXPECT_EQ(exporter.exports, std::vector<int>{2});
    EXPECT_EQ(exporter.singles, 1);
    EXPECT_EQ(printer.dicom, std::vector<int>{10});
    // An end marker sent after the real events. Once it has arrived the earlier packets are taken
    // to be in, so the exact counts below also show that the clerk's refused commands added none.
    theAuditTrail.RecordMessage(99, "end");
    ASSERT_TRUE(RunUntil([&] { return !audit.PacketsOfType(99).empty(); }, 30000)) << audit.Output();
    ASSERT_EQ(audit.PacketsOfType(5).size(), 2u);
    // The first image's UID, then the text with the patient's image count.
    const std::string first = GetDicomString(*Images()[0], 0x00080018).GetString();
    // The packets follow the order of the commands: the plain export first, then the single image.
    // The count in the text is ten, the patient's images, not the two selected.
    EXPECT_EQ(PacketField(audit.PacketsOfType(5)[0], "text"), first + "; Export image(s): 10 image(s)");
    EXPECT_EQ(PacketField(audit.PacketsOfType(5)[1], "text"), first + "; Export images as a single image: 10 image(s)");
    ASSERT_EQ(audit.PacketsOfType(20).size(), 1u);
    EXPECT_EQ(PacketField(audit.PacketsOfType(20)[0], "text"), first + "; Print image(s): 10 image(s)");
    // theUsers is global, so the database and the login are dropped here, while the temporary
    // folder holding the file still exists.
    theUsers.Reset();
}

}  // namespace
}  // namespace qm::test
