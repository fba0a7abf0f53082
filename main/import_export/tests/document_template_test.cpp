// Document templates over real files: templates in the program folder's
// "DocumentTemplates", a test word processor (a script named as the setting
// wants) that records its arguments, the item bitmaps read by ImageMagick
// and the item texts line by line.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "controls/graphic_button_list.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "import_export/document_template.h"
#include "import_export/install.h"
#include "import_export_test_support.h"
#include "pages/document_templates.h"
#include "pages/install.h"
#include "pages/page_view_images.h"
#include "platform/ui/message_box.h"
#include "shell/quillmoss_dlg.h"
#include "testsupport/mouse_events.h"
#include "platform/known_folders.h"
#include "platform/ui/ui_application.h"
#include "shell/startup_steps.h"
#include "testsupport/peer.h"
#include "utility/folders_names.h"
#include "utility/id_masker.h"
#include "utility/last_error.h"

namespace qm::test::document_template_test {
namespace {

namespace fs = std::filesystem;

// An absolute path, so that PATH does not decide which Python writes the test images.
const char* const kPython = "/usr/bin/python3";

// The program-data folder (where the working folder lies) is this run's own,
// fixed before anything asks for it.
// Each test runs in a process of its own, which takes the folder away as it ends.
struct ProgramDataFolder {
    // Stays empty when no folder could be made; the constructor, the destructor and kProgramData
    // all go by that.
    std::string path;
    ProgramDataFolder()
    {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/qm-doc-data-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            path = made;
        // The last argument lets the value replace an XDG_DATA_HOME already in the environment;
        // without it the tests would work in the user's own data folder.
        setenv("XDG_DATA_HOME", path.empty() ? "/tmp" : path.c_str(), 1);
    }
    ~ProgramDataFolder()
    {
        std::error_code ignored;
        // With the fallback the folder in use is /tmp itself, and an empty path keeps the removal
        // from running at all. The error code form reports a failed removal without throwing out
        // of a destructor.
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
};
// A namespace-scope object, so the variable is set before main runs. It has to stay above
// kProgramData: objects in one source file are initialised from top to bottom, and the next line
// reads its path.
const ProgramDataFolder kProgramDataFolder;
const std::string kProgramData = kProgramDataFolder.path.empty() ? "/tmp" : kProgramDataFolder.path;

// A command that fails is recorded with its output but does not end the test, so callers still get
// whatever was printed.
std::string Shell(const std::string& command)
{
    int status = -1;
    std::string output = RunCommand(command, &status);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

// A file that cannot be opened gives an empty list, which is why callers assert the number of
// lines before they index. An empty line within the file is kept as an entry, so later lines hold
// their positions.
std::vector<std::string> Lines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The word processor runs as a separate process, so its file turns up some time after the spawn
// returns. This looks up to 500 times, 10 ms apart, or about five seconds, and the result comes
// from a last look, so running out of time gives false.
bool WaitFor(const fs::path& file)
{
    for (int i = 0; i < 500 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(file);
}

class DocumentTemplateTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        ImportExportTest::SetUp();
        qm::platform::ui::EnsureApplication();
        QM_REQUIRE_PEER(Shell(std::string(kPython) + " -c 'import pydicom'").empty(), "pydicom");
        QM_REQUIRE_PEER(RunCommand("command -v identify >/dev/null") == "", "identify");
        // Has to come before LoadTemplates, which finds the templates in Bin/DocumentTemplates
        // under this root.
        qm::platform::SetDataRootOverride(data.path().string());
        templates = data / "Bin" / "DocumentTemplates";
        fs::create_directories(templates);
        // Upper and lower case are mixed in names and extensions on purpose, and one file is no
        // template, so that both the sorting and the filter have something to get wrong.
        std::ofstream(templates / "Report.DOC") << "report template";
        std::ofstream(templates / "Letter.DOTX") << "letter template";
        std::ofstream(templates / "memo.docx") << "memo template";
        std::ofstream(templates / "notes.txt") << "not a template";
        // The word processor: records its folder and arguments, one a line.
        word = data / "Word" / "WINWORD.EXE";
        fs::create_directories(word.parent_path());
        argv = data / "argv.txt";
        std::ofstream(word) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > " << argv.string()
                            << ".part && mv " << argv.string() << ".part " << argv.string() << "\n";
        // A file written through a stream has no execute permission; without this the script could
        // not be started.
        fs::permissions(word, fs::perms::owner_all);
        theConfiguration.Change([this](CProgramConfigurationFields& f) {
            f.m_documentTemplateFileName = word.c_str();
            // With 1 the document is written to the working folder, where the spawn test looks for
            // it. SavedDocumentsAndRefusals sets it to 0 to have it saved in a folder of its own.
            f.m_documentTemplateTemporaryFile = 1;
            f.m_documentTemplateLargeImages = 1;
            f.m_documentTemplateFileNameFormat = 2;
            f.m_includeLabelsInDocumentTemplates = 0;
        });
        // Comes last, once the root is set and the template files exist.
        documents.LoadTemplates();
    }
    void TearDown() override
    {
        qm::platform::SetDataRootOverride("");
        ImportExportTest::TearDown();
    }
    // Writes a DICOM file with the Python script and loads it into the list. The file is numbered
    // by the list's count (image0.dcm, then image1.dcm), so two images in one list do not
    // overwrite each other. The options reach the shell unquoted: a space separates them, and a
    // backslash must be escaped for the shell too.
    CKoDicomImageWrapper* Add(CKoDicomImageWrapperList& list, const std::string& options)
    {
        const fs::path file = data / ("image" + std::to_string(list.GetCount()) + ".dcm");
        Shell(std::string(kPython) + " " QM_TEST_DATA_DIR "/write_export_sources.py cr12 " + file.string() + " " +
              options);
        return list.AddFromFile(file.c_str());
    }
    fs::path templates, word, argv;
    CDocumentTemplate documents;
};

TEST_F(DocumentTemplateTest, TemplatesListedSortedWithTheirNames)
{
    ASSERT_EQ(documents.GetTemplateCount(), 3);
    // The order ignores case: Letter, memo, Report. A plain byte comparison would put "memo" last,
    // as small letters sort after capitals.
    EXPECT_EQ(std::string(documents.GetTemplates()[0].GetString()), (templates / "Letter.DOTX").string());
    EXPECT_EQ(std::string(documents.GetTemplates()[1].GetString()), (templates / "memo.docx").string());
    EXPECT_EQ(std::string(documents.GetTemplates()[2].GetString()), (templates / "Report.DOC").string());
    EXPECT_EQ(std::string(documents.GetTemplateName(0).GetString()), "Letter");
    EXPECT_EQ(std::string(documents.GetTemplateName(2).GetString()), "Report");
    // With three templates the valid indexes are 0 to 2. One past the end and a negative index
    // both get the placeholder name.
    EXPECT_EQ(std::string(documents.GetTemplateName(3).GetString()), "<Unknown Document>");
    EXPECT_EQ(std::string(documents.GetTemplateName(-1).GetString()), "<Unknown Document>");
    // This folder follows XDG_DATA_HOME, set before main, and not the data root that SetUp
    // overrides. It exists here before any document was spawned.
    EXPECT_EQ(std::string(documents.GetWorkingFolder().GetString()),
              kProgramData + "/Orvane/QuillmossKRM/KRMDocumentTemplateWIP");
    EXPECT_TRUE(fs::is_directory(documents.GetWorkingFolder().GetString()));
}

TEST_F(DocumentTemplateTest, SpawnWritesTheItemsAndStartsTheWordProcessor)
{
    CKoDicomImageWrapperList list;
    CKoDicomImageWrapper* wrapper =
        Add(list, "width=3500 height=2000 name=Moss^Quill id=QM-123456 sex=F birth=19800214");
    ASSERT_NE(wrapper, nullptr);
    // Both kinds of line break are used because the item file gives each value one line. The
    // newline has to come out as " - " and the carriage return as a space, or the lines after it
    // would shift.
    SetDicomString(*wrapper, 0x00204000, "first line\nsecond\rthird", TRUE);
    // Shows up as "Retaken" in item[8] below.
    ASSERT_TRUE(SetImageRetaken(*wrapper));
    // Whatever the working folder held before goes; a link's target stays.
    const fs::path work(documents.GetWorkingFolder().GetString());
    // The check of the names below wants this file gone, while link.txt is still listed and the
    // file it points to keeps its text.
    std::ofstream(work / "old.DOC") << "old";
    std::ofstream(data / "outside.txt") << "kept";
    fs::create_symlink(data / "outside.txt", work / "link.txt");
    // Index 2 is Report.DOC in the sorted list.
    ASSERT_TRUE(documents.SpawnDocumentForImage(2, wrapper)) << OSPLastError.GetString();
    ASSERT_TRUE(WaitFor(argv));
    const std::vector<std::string> args = Lines(argv);
    // The folder from pwd and the three arguments: the document, "/m" and "OrvaneAutoRun".
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], word.parent_path().string());
    EXPECT_EQ(args[1], (work / "Report.DOC").string());
    EXPECT_EQ(args[2], "/m");
    EXPECT_EQ(args[3], "OrvaneAutoRun");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(work))
        names.insert(entry.path().filename().string());
    // A set compared whole, so a leftover or an extra file fails the test as surely as a missing
    // one.
    EXPECT_EQ(names, (std::set<std::string>{"Report.DOC", "Item1.BMP", "Item1.DAT", "link.txt"}));
    EXPECT_EQ(Shell("cat " + (data / "outside.txt").string()), "kept");
    // The source is 3500 by 2000, so the bitmap has half its width and height, with the
    // proportions kept.
    EXPECT_EQ(Shell("identify -format '%m %wx%h' " + (work / "Item1.BMP").string()), "BMP3 1750x1000");
    const std::vector<std::string> item = Lines(work / "Item1.DAT");
    // The lines carry no labels and are known by position alone, so the count is asserted before
    // any of them is read.
    ASSERT_EQ(item.size(), 13u);
    EXPECT_EQ(item[0], "Version 2.0");
    // A DICOM name puts the family name first, so Moss^Quill is split at the caret and the given
    // name is written before the family name.
    EXPECT_EQ(item[1], "Quill");
    EXPECT_EQ(item[2], "Moss");
    // The identifier is written in its masked form. The expected text comes from the same masker,
    // so the test holds whatever the masking settings are.
    EXPECT_EQ(item[3], std::string(OSPGetIDMasker().MaskID("QM-123456").GetString()));
    EXPECT_EQ(item[4], item[3]);
    EXPECT_EQ(item[6], "CR");
    EXPECT_EQ(item[7], "CR");
    EXPECT_EQ(item[8], "Retaken");
    EXPECT_EQ(item[9], "February 14, 1980");
    EXPECT_EQ(item[10], "F");
    EXPECT_EQ(item[11], "January 02, 2024");
    EXPECT_EQ(item[12], "first line - second third");
}

TEST_F(DocumentTemplateTest, SavedDocumentsAndRefusals)
{
    CKoDicomImageWrapperList list;
    // Four backslashes in the source are two for the shell and one in the file, where a backslash
    // separates the values of a DICOM element. The birth date is given without a value to see that
    // its line is written empty and not left out.
    CKoDicomImageWrapper* first = Add(list, "width=64 height=32 name=Moss^Quill birth= imagetype=DERIVED\\\\SECONDARY");
    Add(list, "width=32 height=16 name=Moss^Quill");
    const fs::path saved = data / "Saved";
    fs::create_directories(saved);
    // From here on documents go to the saved folder in place of the working folder.
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_documentTemplateTemporaryFile = 0;
        f.m_documentTemplateFolder = saved.c_str();
    });
    bool ordered = false;
    // The ordering step is handed both images before anything is written; returning true lets the
    // spawn go on.
    documents.SetOrderImages([&](CKoDicomImageWrapperList& images) {
        ordered = images.GetCount() == 2;
        return true;
    });
    ASSERT_TRUE(documents.SpawnDocumentForList(0, &list, TRUE, TRUE)) << OSPLastError.GetString();
    EXPECT_TRUE(ordered);
    ASSERT_TRUE(WaitFor(argv));
    const std::string document = documents.GetLastDocument().GetString();
    EXPECT_EQ(fs::path(document).parent_path(), saved);
    // The caret of the patient's name becomes a hyphen in the file name. What follows the space is
    // not fixed, so only the beginning is compared; rfind from position 0 tests just that.
    EXPECT_EQ(fs::path(document).filename().string().rfind("Moss-Quill ", 0), 0u) << document;
    EXPECT_EQ(fs::path(document).extension(), ".DOTX");
    // The quotes are needed because the file name contains a space.
    EXPECT_EQ(Shell("cat '" + document + "'"), "letter template");
    // One item is written for each image of the list, so the second image gives Item2.
    EXPECT_TRUE(fs::exists(saved / "Item2.DAT"));
    const std::vector<std::string> item = Lines(saved / "Item1.DAT");
    ASSERT_EQ(item.size(), 13u);
    EXPECT_EQ(item[9], "");
    EXPECT_EQ(item[8], "Original - Derivative");
    // The ordering cancelled: nothing new.
    documents.SetOrderImages([](CKoDicomImageWrapperList&) { return false; });
    // Counts the files left by the successful spawn, so that the same count after the cancelled
    // one proves that nothing was added.
    const auto before = std::distance(fs::directory_iterator(saved), {});
    EXPECT_FALSE(documents.SpawnDocumentForList(0, &list, TRUE, TRUE));
    EXPECT_EQ(std::string(OSPLastError.GetString()), "The user cancelled the operation.");
    EXPECT_EQ(std::distance(fs::directory_iterator(saved), {}), before);

    // The cases run in this order and share the configuration: the last two change it and do not
    // put it back. A new case has to set what it depends on or be placed with that in mind.
    struct Case {
        const char* name;
        std::function<BOOL()> spawn;
        const char* error;
    } cases[] = {
        {"no wrapper", [&] { return documents.SpawnDocumentForImage(0, nullptr); },
         "An invalid image was specified and cannot be bridged to a document."},
        {"no list", [&] { return documents.SpawnDocumentForList(0, nullptr, TRUE, TRUE); },
         "An invalid image list was specified and cannot be bridged to a document."},
        {"index past the end", [&] { return documents.SpawnDocumentForImage(3, first); },
         "An invalid document template index was specified."},
        {"save folder missing",
         [&] {
             theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_documentTemplateFolder = "/no/such"; });
             return documents.SpawnDocumentForImage(0, first);
         },
         "An invalid path was specified for the spawned document location. Please verify that a valid path is "
         "specified in the Preferences."},
        {"word processor not an EXE",
         [&] {
             // The copy has the same contents and permissions as the accepted script, so only its
             // extension can be the reason for the refusal.
             const fs::path com = data / "Word" / "WINWORD.COM";
             fs::copy_file(word, com, fs::copy_options::overwrite_existing);
             // The case before left "/no/such" as the save folder. Without a valid folder here,
             // that error could come up in place of the one about the word processor.
             theConfiguration.Change([&](CProgramConfigurationFields& f) {
                 f.m_documentTemplateFolder = saved.c_str();
                 f.m_documentTemplateFileName = com.c_str();
             });
             return documents.SpawnDocumentForImage(0, first);
         },
         "An invalid file was specified for the Microsoft Word executable file.  Please verify that a valid Microsoft "
         "Word executable file is specified in the Preferences."},
    };
    for (const Case& c : cases) {
        // Cleared so that a message left by the case before cannot pass for this one's.
        OSPLastError.Empty();
        EXPECT_FALSE(c.spawn()) << c.name;
        EXPECT_EQ(std::string(OSPLastError.GetString()), c.error) << c.name;
    }
}

TEST_F(DocumentTemplateTest, ButtonGroupAndTheSeam)
{
    // Nothing installed: no group, the default name and a refused spawn.
    InstallDocumentTemplates(nullptr);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 300, 400), nullptr, 0));
    COCTRLPGraphicButtonListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 300), &parent, 70));
    AddDocumentTemplateButtons(&list);
    // With nothing installed not even an empty group or a separator is added.
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(std::string(GetDocumentTemplateName(0).GetString()), "<Unknown Document>");
    EXPECT_FALSE(SpawnDocumentTemplate(0, nullptr));
    EXPECT_EQ(std::string(OSPLastError.GetString()), kNoDocumentTemplatesInstalled);

    // Installed, with the templates loaded by start-up step 31.
    qm::import_export::InstallImportExport();
    // Loads the templates of the shared object and not those of the fixture's own documents
    // member; both find the same folder through the data root set in SetUp.
    ASSERT_TRUE(qm::shell::RunStartupStepAction(qm::shell::kDocumentTemplatesStep));
    EXPECT_EQ(TheDocumentTemplates().GetTemplateCount(), 3);
    // Gives the list something to stand before the group, so that the separator between them can
    // be checked.
    list.AddButton(7, 0, "Other", "", 0, TRUE, 0, 0, nullptr, nullptr, 0);
    AddDocumentTemplateButtons(&list);
    ASSERT_EQ(list.GetCount(), 3);  // the button, a separator, the group
    COCTRLPGraphicButtonListCtrl* group = list.GetSubList(kDocumentTemplateGroupId);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 5);
    // The switch comes first and the three templates are entries 2 to 4. Their ids count up from
    // the group's own id, so the first template has the same id as the group; the two are told
    // apart by the list they are in.
    EXPECT_EQ(group->GetIdAt(0), kIncludeLabelsInDocumentsId);
    EXPECT_EQ(group->GetIdAt(2), kDocumentTemplateGroupId);
    EXPECT_EQ(group->GetIdAt(4), kDocumentTemplateGroupId + 2);
    // The entry carries the template's index as its data: 2 stands for Report.DOC.
    EXPECT_EQ(group->GetButtonData(kDocumentTemplateGroupId + 2), 2u);
    EXPECT_EQ(std::string(GetDocumentTemplateName(1).GetString()), "memo");
    // Reads the caption anew at each call, so the same lambda serves before and after the update.
    auto caption = [&] { return std::string(group->entries[0]->caption.GetString()); };
    EXPECT_EQ(caption(), "OFF - Include Image Labels In Document Templates");
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_includeLabelsInDocumentTemplates = 1; });
    UpdateIncludeLabelsButton(&list, RGB(0, 200, 0));
    EXPECT_EQ(caption(), "ON - Include Image Labels In Document Templates");
    // The child window goes before its parent.
    list.DestroyWindow();
    parent.DestroyWindow();
}

// The retrieved-images page's "Document Template" sub-list in a real main
// dialog: the switch flips the choice and its caption, a template entry
// spawns the document with the page's images; without the export right the
// entry does nothing.
TEST_F(DocumentTemplateTest, TheImagesPagesEntriesFlipTheSwitchAndSpawnTheDocument)
{
    qm::import_export::InstallImportExport();
    ASSERT_TRUE(qm::shell::RunStartupStepAction(qm::shell::kDocumentTemplatesStep));
    qm::pages::InstallPages();
    // Hides the fixture's list of the same name. The hook keeps a reference to this local, so it
    // must be removed before the test returns.
    std::vector<std::string> boxes;
    qm::platform::ui::SetMessageBoxHook([&boxes](const qm::platform::ui::MessageBoxRequest& request) {
        boxes.push_back(request.caption + ": " + request.text);
        return IDOK;
    });
    // The start page offers what is left in the fall bin: this test's own, empty.
    theConfiguration.Change(
        [this](CProgramConfigurationFields& f) { f.m_fallBinFolder = (data.path() / "Fallbin").string().c_str(); });
    auto dialog = std::make_unique<CQuillmossKRMDlg>();
    ASSERT_TRUE(dialog->Create(CQuillmossKRMDlg::IDD, nullptr));
    dialog->MoveWindow(0, 0, 1100, 760);
    // Goes into the dialog's own current images, as the page's entry is expected to spawn its
    // document from those.
    ASSERT_NE(Add(dialog->GetCurrentImages(), "width=3500 height=2000 name=Moss^Quill id=QM-1"), nullptr);
    dialog->SetViewingMode(TRUE);
    ASSERT_TRUE(dialog->ShowPage(CPageViewImages::IDD));
    // Handling one event can post another, so the queue is worked through several times before the
    // test looks at the result.
    auto settle = [] {
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    auto* page = dynamic_cast<CPageViewImages*>(dialog->GetSheet().GetActivePage());
    ASSERT_NE(page, nullptr);
    // Looks the command up by its id in the given list only, which matters because the group and
    // its first template share an id. A failed assertion leaves just this lambda, so the calls are
    // wrapped in ASSERT_NO_FATAL_FAILURE to end the test as well.
    auto click = [&](COCTRLPGraphicButtonListCtrl& list, UINT id) {
        int index = -1;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetIdAt(i) == id)
                index = i;
        ASSERT_GE(index, 0) << "command " << id;
        CRect rect = list.GetEntryScreenRect(index);
        // The entry's rectangle is in screen coordinates, while the click is made relative to the
        // list.
        list.ScreenToClient(&rect);
        Click(list, rect.CenterPoint());
        settle();
    };
    COCTRLPGraphicButtonListCtrl& root = page->GetCommands();
    COCTRLPGraphicButtonListCtrl* operations = root.GetSubList(qm::pages::kCommandImageOperations);
    ASSERT_NE(operations, nullptr);
    // The group closes the operations, after a separator.
    ASSERT_GE(operations->GetCount(), 2);
    EXPECT_EQ(operations->GetIdAt(operations->GetCount() - 1), kDocumentTemplateGroupId);
    // From here on the name means the sub-list and no longer the fixture's template folder.
    COCTRLPGraphicButtonListCtrl* templates = operations->GetSubList(kDocumentTemplateGroupId);
    ASSERT_NE(templates, nullptr);

    // Opens the lists from the outside in, down to the entry wanted. The clicks below start from
    // the root again for each command.
    ASSERT_NO_FATAL_FAILURE(click(root, qm::pages::kCommandImageOperations));
    ASSERT_NO_FATAL_FAILURE(click(*operations, kDocumentTemplateGroupId));
    ASSERT_NO_FATAL_FAILURE(click(*templates, kIncludeLabelsInDocumentsId));
    // SetUp left the choice at 0, so one click has to turn it on.
    EXPECT_EQ(theConfiguration.m_includeLabelsInDocumentTemplates, 1);
    EXPECT_EQ(std::string(templates->entries[0]->caption.GetString()), "ON - Include Image Labels In Document Templates");
    EXPECT_FALSE(fs::exists(argv)) << "the switch spawns nothing";

    // "Report.DOC" is the third template by name.
    ASSERT_NO_FATAL_FAILURE(click(root, qm::pages::kCommandImageOperations));
    ASSERT_NO_FATAL_FAILURE(click(*operations, kDocumentTemplateGroupId));
    ASSERT_NO_FATAL_FAILURE(click(*templates, kDocumentTemplateGroupId + 2));
    ASSERT_TRUE(WaitFor(argv));
    // The streamed front() is evaluated only when the check fails, and then the list has an entry;
    // it is not reached on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::vector<std::string> args = Lines(argv);
    ASSERT_EQ(args.size(), 4u);
    const fs::path work(TheDocumentTemplates().GetWorkingFolder().GetString());
    EXPECT_EQ(args[1], (work / "Report.DOC").string());
    EXPECT_EQ(args[2], "/m");
    EXPECT_EQ(args[3], "OrvaneAutoRun");
    EXPECT_EQ(Shell("identify -format '%wx%h' " + (work / "Item1.BMP").string()), "1750x1000");
    EXPECT_EQ(Lines(work / "Item1.DAT").at(1), "Quill");

    // A word processor that cannot be started: the warning names the reason.
    fs::remove(argv);
    // The name still ends in WINWORD.EXE, so it is the missing file that is put to the test and
    // not the extension.
    theConfiguration.Change([this](CProgramConfigurationFields& f) {
        f.m_documentTemplateFileName = (data / "missing" / "WINWORD.EXE").c_str();
    });
    ASSERT_NO_FATAL_FAILURE(click(root, qm::pages::kCommandImageOperations));
    ASSERT_NO_FATAL_FAILURE(click(*operations, kDocumentTemplateGroupId));
    ASSERT_NO_FATAL_FAILURE(click(*templates, kDocumentTemplateGroupId + 2));
    ASSERT_EQ(boxes.size(), 1u);
    // Only the fixed beginning is compared, since the reason for the failure follows it.
    EXPECT_EQ(boxes[0].rfind("Unable To Spawn Document: The selected document could not be created.  ", 0), 0u)
        << boxes[0];
    EXPECT_FALSE(fs::exists(argv));

    // The window is destroyed first, then the object, and only then are the pages uninstalled that
    // the dialog was showing.
    dialog->DestroyWindow();
    dialog.reset();
    qm::pages::UninstallPages();
    qm::platform::ui::SetMessageBoxHook(nullptr);
    InstallDocumentTemplates(nullptr);
}

}  // namespace
}  // namespace qm::test::document_template_test
