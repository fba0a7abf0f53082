// The three places a new image goes to, each tried only when the one before
// failed, over a scratch data folder; the operator's answers come from
// scripted boxes and a file dialog whose name field is typed into.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

#include "dicom_adapters/image_wrapper.h"
#include "dicom_client/fall_bin.h"
#include "dicom_client/acquired_image_saving.h"
#include "databases/to_store_queue.h"
#include "import_export_test_support.h"
#include "pages/image_saving_questions.h"
#include "platform/ui/file_dialog.h"
#include "utility/last_error.h"

namespace qm::test::acquired_image_saving_test {
namespace {

namespace fs = std::filesystem;

// The chain with the request a capture makes of the dataset.
BOOL Save(const Ko::Dicom::Dataset& dataset, CString* stored = nullptr)
{
    ImageStoreRequest request;
    request.dataset = dataset;
    request.origin = ImageOrigin::Capture;
    return SaveAcquiredImageToImagingPaths(InstalledImageStoreContext(), request, stored);
}

const std::string kWarning =
    "Unable To Save Image: The image could not be saved to any of the imaging paths.  Please specify where this "
    "file should be saved.";
const std::string kDiscard =
    "Discard The Image?: If you cancel this operation then the image will be discarded.  Are you sure you want to "
    "discard this image?";

// Each entry is one showing of the file dialog: a path typed into its name
// field and accepted, or empty for Cancel.
class FileDialogScript {
public:
    explicit FileDialogScript(std::vector<std::string> steps) : m_steps(std::move(steps))
    {
        SetFileDialogHook([this](QFileDialog& dialog) {
            ++shown;
            initialNames.push_back(dialog.selectedFiles().value(0).toStdString());
            if (m_steps.empty() || m_steps.front().empty()) {
                if (!m_steps.empty())
                    m_steps.erase(m_steps.begin());
                static_cast<QDialog&>(dialog).reject();
                return;
            }
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(m_steps.front()));
            m_steps.erase(m_steps.begin());
            static_cast<QDialog&>(dialog).accept();
        });
    }
    ~FileDialogScript() { SetFileDialogHook(nullptr); }

    int shown = 0;
    std::vector<std::string> initialNames;

private:
    std::vector<std::string> m_steps;
};

std::string DicomUid(const fs::path& file)
{
    CKoDicomImageWrapper wrapper;
    if (!wrapper.LoadFromFile(file.c_str()))
        return "<unreadable>";
    return GetDicomString(wrapper, 0x00080018).GetString();
}

// The questions are the pages' windows, as in the program.
class AcquiredImageSavingTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        ImportExportTest::SetUp();
        qm::pages::InstallImageSavingQuestions();
    }
    void TearDown() override
    {
        qm::pages::UninstallImageSavingQuestions();
        ImportExportTest::TearDown();
    }
};

TEST_F(AcquiredImageSavingTest, EachPlaceIsTriedOnlyWhenTheOneBeforeFailed)
{
    struct Case {
        const char* name;
        bool databaseWorks;
        bool fallbinOn;
        const char* uid;
        std::vector<std::string> dialog;  // "" cancels; "@" is the chosen file
        std::deque<int> answers;          // to the boxes after the first warning
        bool saved;
        std::string storedAt;             // "db", "fallbin/<name>", "@", or "" for nowhere
        std::vector<std::string> expectedBoxes;
    };
    const Case cases[] = {
        {"database", true, true, "1.2.3.4.1", {}, {}, true, "db", {}},
        {"fall bin by UID", false, true, "1.2.3.4.2", {}, {}, true, "fallbin/1.2.3.4.2.DIC", {}},
        {"fall bin without UID", false, true, "", {}, {}, true, "fallbin/DICOM.DIC", {}},
        {"typed after No", false, false, "1.2.3.4.3", {"", "@"}, {IDYES /*warning's OK*/, IDNO}, true, "@",
         {kWarning, kDiscard}},
        {"discarded", false, false, "1.2.3.4.4", {""}, {IDOK, IDYES}, false, "", {kWarning, kDiscard}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAgain();
        if (!c.databaseWorks)
            BreakImageDatabase();
        theConfiguration.m_autoSaveToFallBin = c.fallbinOn ? 1 : 0;
        boxes.clear();
        answers = c.answers;
        const fs::path chosen = data / "chosen" / "picked.DIC";
        fs::create_directories(chosen.parent_path());
        std::vector<std::string> steps;
        for (const std::string& step : c.dialog)
            steps.push_back(step == "@" ? chosen.string() : step);
        FileDialogScript dialog(steps);

        CString stored = "untouched";
        const BOOL result = Save(MakeImage(c.uid), &stored);
        EXPECT_EQ(result != FALSE, c.saved) << OSPLastError.GetString();
        EXPECT_EQ(boxes, c.expectedBoxes);
        EXPECT_EQ(dialog.shown, static_cast<int>(c.dialog.size()));

        const std::string where = c.storedAt;
        if (where == "db") {
            const fs::path file = Database() / "Images" / (std::string(c.uid) + ".DIC");
            EXPECT_EQ(stored.GetString(), file.string());
            EXPECT_EQ(DicomUid(file), c.uid);
        } else {
            EXPECT_STREQ(stored.GetString(), "untouched");
        }
        if (where.rfind("fallbin/", 0) == 0) {
            const fs::path file = fs::path(GetFallbinFolder().GetString()) / where.substr(8);
            EXPECT_EQ(DicomUid(file), c.uid);
        }
        if (where == "@") {
            EXPECT_EQ(DicomUid(chosen), c.uid);
            EXPECT_STREQ(theConfiguration.m_lastImageSaveAsPath.GetString(), chosen.c_str());
            // The outside reader sees the dataset as it was handed over.
            int status = -1;
            const std::string dump = RunCommand("dcmdump " + chosen.string(), &status);
            EXPECT_EQ(status, 0) << dump;
            EXPECT_NE(dump.find("[Moss^Quill]"), std::string::npos) << dump;
            EXPECT_NE(dump.find(std::string("[") + c.uid + "]"), std::string::npos) << dump;
        }
        if (where.empty()) {
            EXPECT_FALSE(fs::exists(chosen));
        }
    }
}

TEST_F(AcquiredImageSavingTest, FallbinNamesWithoutUidNeverReplaceEachOther)
{
    BreakImageDatabase();
    theConfiguration.m_autoSaveToFallBin = 1;
    ASSERT_TRUE(Save(MakeImage("", "First^One")));
    ASSERT_TRUE(Save(MakeImage("", "Second^Two")));
    const fs::path folder(GetFallbinFolder().GetString());
    EXPECT_TRUE(fs::exists(folder / "DICOM.DIC"));
    EXPECT_TRUE(fs::exists(folder / "DICOM_2.DIC"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AcquiredImageSavingTest, LastChosenFileIsOfferedAgain)
{
    BreakImageDatabase();
    theConfiguration.m_autoSaveToFallBin = 0;
    const fs::path first = data / "first.DIC";
    theConfiguration.m_lastImageSaveAsPath = first.c_str();
    FileDialogScript dialog({(data / "second.DIC").string()});
    ASSERT_TRUE(Save(MakeImage("1.2.3.9")));
    ASSERT_EQ(dialog.initialNames.size(), 1u);
    EXPECT_EQ(fs::path(dialog.initialNames[0]).filename(), "first.DIC");
    EXPECT_STREQ(theConfiguration.m_lastImageSaveAsPath.GetString(), (data / "second.DIC").c_str());
}

TEST_F(AcquiredImageSavingTest, EmptyDatasetIsRefusedWithoutAsking)
{
    BreakImageDatabase();
    theConfiguration.m_autoSaveToFallBin = 0;
    FileDialogScript dialog({});
    EXPECT_FALSE(Save(Ko::Dicom::Dataset()));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog.shown, 0);
}

// With no one installed to ask, no window opens and no file is pretended:
// the image stays unsaved with the store's reason for the caller.
TEST_F(AcquiredImageSavingTest, WithNoOneToAskNoWindowOpensAndTheImageStaysUnsaved)
{
    qm::pages::UninstallImageSavingQuestions();
    BreakImageDatabase();
    theConfiguration.m_autoSaveToFallBin = 0;
    const fs::path offered = data / "offered.DIC";
    theConfiguration.m_lastImageSaveAsPath = offered.c_str();
    FileDialogScript dialog({offered.string()});
    EXPECT_FALSE(Save(MakeImage("1.2.3.6")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_FALSE(fs::exists(offered));
    EXPECT_FALSE(OSPLastError.IsEmpty());
}

TEST_F(AcquiredImageSavingTest, TheRequestsForwardingReachesTheQueue)
{
    theConfiguration.m_autoAddToStore = 1;
    ImageStoreRequest request;
    request.dataset = MakeImage("1.2.3.8");
    request.forwarding = ImageForwarding::Never;
    ASSERT_TRUE(SaveAcquiredImageToImagingPaths(InstalledImageStoreContext(), request));
    EXPECT_TRUE(fs::exists(Database() / "Images" / "1.2.3.8.DIC"));
    EXPECT_FALSE(theToStoreDatabase.IsImageQueued("1.2.3.8"));
    ASSERT_TRUE(Save(MakeImage("1.2.3.7")));
    EXPECT_TRUE(theToStoreDatabase.IsImageQueued("1.2.3.7"));
    theConfiguration.m_autoAddToStore = 0;
}

}  // namespace
}  // namespace qm::test::acquired_image_saving_test
