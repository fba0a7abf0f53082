// The single-image page's save prompt over real files in a scratch image
// database: a changed image overwritten or saved as a derived instance by
// each "Modified Image Saving" option, its processing history, labels and
// pixels read back by DCMTK, dicom3tools and pydicom, and the questions and
// their answers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

#include "annotations/label_manager.h"
#include "annotations/label_rectangle.h"
#include "annotations/undo_redo.h"
#include "databases/audit_trail_interface.h"
#include "databases/audit_trail_packet.h"
#include "databases/permissions.h"
#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/stamp_images.h"
#include "imaging/image.h"
#include "pages/retrieved_images_settings.h"
#include "pages/single_image_saving.h"
#include "page_test_files.h"
#include "saving_world.h"
#include "testsupport/peer.h"

namespace qm::test::single_image_saving_test {
namespace {

using qm::pages::SingleImageSaveResult;

// Reads in binary mode, so two results can be compared byte for byte. A file that can't be opened
// gives an empty string rather than an error, so callers check separately that the file exists.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page-file tools are checked first, and the shell runs only if they are there. The shell's
// own && makes its exit code 0 only when both dcmdump and dciodvfy are found.
bool HaveSavingPeers()
{
    return HavePageFilePeers() &&
           RunCommand({"sh", "-c", "command -v dcmdump && command -v dciodvfy"}).exitCode == 0;
}

// Every error dciodvfy finds in the file. The revision item's Modifying
// System is left empty by the processing history's own layout.
std::set<std::string> Errors(const fs::path& file)
{
    // Only the printed lines are used, not the tool's exit code, because a source file may have
    // errors of its own. The set folds equal lines together, so two files are compared by the
    // kinds of error they have and not by how often each occurs.
    const CommandResult result = RunCommand({"dciodvfy", file.string()});
    std::set<std::string> lines;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Error", 0) == 0 && line.find("<ModifyingSystem>") == std::string::npos)
            lines.insert(line);
    return lines;
}

// Inverts every pixel of an 8-bit grey image: a change anyone can check.
void Invert(COIPImage& image)
{
    // Each value v becomes 255 - v, so 0 turns into 255 and 200 into 55. No value maps to itself,
    // so every pixel differs afterwards, and a second call would restore the image.
    for (DWORD y = 0; y < image.GetHeight(); ++y)
        for (DWORD x = 0; x < image.GetWidth(); ++x) {
            BYTE value = 0;
            image.GetPixelIndex(x, y, &value);
            image.SetPixelIndex(x, y, static_cast<BYTE>(255 - value));
        }
}

// The image's pixels top row first, as pydicom gives them.
void WriteRaw(const COIPImage& image, const fs::path& path)
{
    // One byte per pixel with no header and no row padding, so the file holds exactly width times
    // height bytes. The stream closes on return, so the file is complete before another process
    // reads it.
    std::ofstream out(path, std::ios::binary);
    for (DWORD y = 0; y < image.GetHeight(); ++y)
        for (DWORD x = 0; x < image.GetWidth(); ++x) {
            BYTE value = 0;
            image.GetPixelIndex(x, y, &value);
            out.put(static_cast<char>(value));
        }
}

// Holds the state the page would own and lends it to the save code through pointers in saving. A
// test calls Open, queues the user's replies in answers, runs a save, and then looks at the
// result, the prompts in texts, these members and the file on disk. Members outlive a TearDown and
// SetUp pair, so tests that loop over cases must clear them by hand.
class SingleImageSavingTest : public SavingWorld {
protected:
    void SetUp() override
    {
        SavingWorld::SetUp();
        QM_REQUIRE_PEER(HaveSavingPeers(), "dcmtk, dicom3tools and python3-pydicom");
        ASSERT_TRUE(MakePageFiles("saving", files.path().string()));
        // The defaults for each test: labels are saved without a question of their own, and
        // leaving the page is enough to start a save. A test that wants other values must set them
        // after SetUp has run.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_imageLabelSaving = 2;
            f.m_requireManualImageSave = 0;
        });
    }
    void TearDown() override
    {
        // The working image still belongs to the fixture unless a save took it and left null,
        // which delete accepts. Resetting the pointer matters because the looping tests call
        // TearDown themselves and the framework calls it once more at the end.
        delete working;
        working = nullptr;
        SavingWorld::TearDown();
    }

    // Stores the file in the image database and opens the database's copy
    // as the page would, with a working image changed by two operations.
    CKoDicomImageWrapper* Open(const char* name, int32_t option)
    {
        // Only the saving option is set here, so label and manual-save settings made by a test
        // before Open stay in force.
        theConfiguration.Change([option](CProgramConfigurationFields& f) { f.m_modifiedImageSaving = option; });
        const fs::path source = files / name;
        EXPECT_TRUE(theImageDatabase.AddImageFromFile(source.c_str()));
        // The probe serves to learn the SOP Instance UID, from which the path of the database's
        // own copy is worked out. Everything after this works on that copy and not on the file in
        // the files folder.
        CKoDicomImageWrapper probe;
        EXPECT_TRUE(probe.LoadFromFile(source.c_str()));
        uid = GetDicomString(probe, 0x00080018).GetString();
        stored = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid.c_str()).GetString();
        EXPECT_TRUE(fs::exists(stored)) << stored;
        // Taken before any save, so that a later comparison of the bytes shows whether the stored
        // file was rewritten.
        original = ReadBytes(stored);
        // The intake's stamp goes, so that a stamp afterwards is the save's.
        fs::remove(GetStampImagePath(stored.c_str()).GetString());
        CKoDicomImageWrapper* wrapper = open.AddFromFile(stored.c_str());
        // ASSERT_NE can't be used in a function that returns a value, so the failure is recorded
        // here and null is returned. Each test asserts on the result before going on.
        EXPECT_NE(wrapper, nullptr);
        if (!wrapper)
            return nullptr;
        EXPECT_EQ(wrapper->LoadImages(nullptr), 1u);
        // A clone, so the changes below are made to a separate image and not to the frame object
        // the wrapper holds.
        working = wrapper->GetFrameImage(0)->Clone(TRUE);
        // No sharpening takes place; the entry only supplies a name to look for. Sharpen is added
        // before Invert, and the tests expect the saved history and the audit trail to list them
        // the other way round, newest first.
        history.AddImageEntry(working->Clone(TRUE), "Sharpen");
        Invert(*working);
        history.AddImageEntry(working->Clone(TRUE), "Invert");
        imageModified = TRUE;
        // The save gets addresses, so it can take the working image and reset the flag, and the
        // test sees both in its own members. Fields not assigned here, such as retrievedSource,
        // keep their value from an earlier case.
        saving.wrapper = wrapper;
        saving.workingImage = &working;
        saving.imageModified = &imageModified;
        saving.datasetModified = &datasetModified;
        saving.history = &history;
        saving.labels = &labels;
        saving.openImages = &open;
        saving.rebuildThumbnails = [this] { ++thumbnailRebuilds; };
        return wrapper;
    }

    // A folder apart from the data folder that the looping tests empty, so the audit logs written
    // here survive from one case to the next.
    TempFolder files{"qm-pages-single-saving"};
    CKoDicomImageWrapperList open;
    std::string uid;
    fs::path stored;
    std::string original;
    // Owned by the fixture until a save takes it over and sets the pointer to null.
    COIPImage* working = nullptr;
    BOOL imageModified = FALSE;
    BOOL datasetModified = FALSE;
    CUndoRedoImgManager history;
    CLabelManagerImg labels;
    qm::pages::SingleImageSaving saving;
    int thumbnailRebuilds = 0;
};

TEST_F(SingleImageSavingTest, ADerivedInstanceKeepsTheSourceAndCarriesHistoryPixelsAndOperator)
{
    // Option 2 must leave the source file alone and turn the open wrapper into the new instance.
    CKoDicomImageWrapper* wrapper = Open("original.dcm", 2);
    ASSERT_NE(wrapper, nullptr);
    const fs::path raw = files / "working.raw";
    // Written before the save, because the save takes the working image and the pointer is null
    // afterwards.
    WriteRaw(*working, raw);
    answers = {IDYES};

    EXPECT_EQ(qm::pages::SaveSingleImageChanges(saving, FALSE, FALSE), SingleImageSaveResult::Derived);

    EXPECT_EQ(working, nullptr) << "the working image went into the wrapper";
    EXPECT_EQ(ReadBytes(stored), original) << "the source file is unchanged";
    const std::string newUid = GetDicomString(*wrapper, 0x00080018).GetString();
    EXPECT_NE(newUid, uid);
    EXPECT_TRUE(wrapper->modified) << "the retrieved-images page stores it";
    EXPECT_EQ(thumbnailRebuilds, 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("The Image Was Modified: You applied one or more changes", 0), 0u);
    // The open list keeps the original beside its derivative.
    ASSERT_EQ(open.GetCount(), 2);
    // The wrapper returned by Open now has the new UID, so the entry that matches the old UID must
    // be a second wrapper for the source.
    EXPECT_TRUE(open.GetAt(1)->MatchesSopInstanceUid(uid.c_str()));

    // Stored as a new image with the list's others.
    ASSERT_TRUE(qm::pages::SaveModifiedImages(open, Saving()));
    const fs::path derived = wrapper->fileName.GetString();
    ASSERT_TRUE(fs::exists(derived));
    EXPECT_NE(derived, stored);
    // With +U8 the text is converted to UTF-8, whatever character set the file declares, so names
    // can be compared as plain strings.
    const CommandResult dump = RunCommand({"dcmdump", "+U8", derived.string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_NE(dump.output.find("(0008,0018) UI [" + newUid + "]"), std::string::npos);
    const size_t source = dump.output.find("SourceImageSequence");
    ASSERT_NE(source, std::string::npos) << dump.output;
    // The search starts at the sequence, so the source's UID can't be matched by something earlier
    // in the dump.
    EXPECT_NE(dump.output.find("(0008,1155) UI [" + uid + "]", source), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("(0008,1070) PN [" + std::string(GetCurrentUserName()) + "]"), std::string::npos)
        << dump.output;
    // One revision item; the operations newest first.
    const size_t revision = dump.output.find("(c000,000f)");
    ASSERT_NE(revision, std::string::npos) << dump.output;
    const size_t invert = dump.output.find("Invert", revision);
    const size_t sharpen = dump.output.find("Sharpen", revision);
    ASSERT_NE(invert, std::string::npos) << dump.output;
    // This check has to come before the comparison: npos is the largest size_t, so a missing
    // Sharpen would otherwise pass as "later than Invert".
    ASSERT_NE(sharpen, std::string::npos) << dump.output;
    EXPECT_LT(invert, sharpen);
    // The inner find returns revision itself. Adding 1 and the length of that line moves to the
    // start of the next one: with the item at 500 and its newline 60 further on, the search goes
    // on from 561. Any later hit would mean a second revision item.
    EXPECT_EQ(dump.output.find("(c000,000f)", dump.output.find("(c000,000f)", revision) + 1 +
                                                 dump.output.substr(revision).find('\n')),
              std::string::npos)
        << "all operations of one save in one item";
    // dciodvfy finds no error the source lacked.
    const std::set<std::string> before = Errors(stored);
    // Errors already in the source are accepted; only a line that is new in the derivative fails
    // the test.
    for (const std::string& line : Errors(derived))
        EXPECT_TRUE(before.count(line)) << line;
    // pydicom reads the working image's pixels.
    const CommandResult pixels = RunCommand(
        {SystemPython(), std::string(QM_TEST_DATA_DIR) + "/page_files.py", "pixels", derived.string(), raw.string()});
    EXPECT_EQ(pixels.exitCode, 0) << pixels.output;
}

// The same file can give different results. With option 3, derived.dcm is derived again, unless it
// waits in the to-store list, in which case it is overwritten. With option 4 a derivative is
// overwritten even when it isn't queued. Option 0 overwrites here because the images don't count
// as retrieved.
TEST_F(SingleImageSavingTest, EachSavingOptionOverwritesOrDerives)
{
    struct Case {
        const char* name;
        int32_t option;
        const char* file;
        bool queued;  // the image waits in the to-store list
        SingleImageSaveResult result;
    } cases[] = {
        {"never, captured images", 0, "original.dcm", false, SingleImageSaveResult::Overwritten},
        {"overwrite", 1, "original.dcm", false, SingleImageSaveResult::Overwritten},
        {"derive, original", 3, "original.dcm", false, SingleImageSaveResult::Derived},
        {"derive, forwarded derivative", 3, "derived.dcm", false, SingleImageSaveResult::Derived},
        {"derive, waiting derivative", 3, "derived.dcm", true, SingleImageSaveResult::Overwritten},
        {"derive originals only, original", 4, "original.dcm", false, SingleImageSaveResult::Derived},
        {"derive originals only, derivative", 4, "derived.dcm", false, SingleImageSaveResult::Overwritten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty world. The first TearDown undoes the framework's own
        // SetUp, and the last SetUp is paired with the framework's final TearDown. The folder is
        // emptied between the two, while the base fixture is down.
        TearDown();
        for (const auto& entry : fs::directory_iterator(data.path()))
            fs::remove_all(entry.path());
        // The list and the history are members that live through all cases, so images and
        // operations of the previous case would otherwise still be there.
        open.DeleteAll();
        history.ClearAll();
        SetUp();
        CKoDicomImageWrapper* wrapper = Open(c.file, c.option);
        ASSERT_NE(wrapper, nullptr);
        // Queuing needs the UID, which is known only once Open has run.
        if (c.queued) {
            ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(uid.c_str(), "ALPHA", nullptr, 0));
        }
        answers = {IDYES};
        EXPECT_EQ(qm::pages::SaveSingleImageChanges(saving, FALSE, FALSE), c.result);
        // One flag decides all three checks: an overwrite changes the stored bytes, keeps the UID
        // and leaves nothing marked as modified, while a derivation does the opposite in each.
        const bool overwritten = c.result == SingleImageSaveResult::Overwritten;
        EXPECT_EQ(ReadBytes(stored) != original, overwritten);
        EXPECT_EQ(GetDicomString(*wrapper, 0x00080018).GetString() == uid, overwritten);
        EXPECT_EQ(wrapper->modified, !overwritten);
        if (overwritten) {
            EXPECT_TRUE(fs::exists(GetStampImagePath(stored.c_str()).GetString())) << "the stamp is written";
            // The file is loaded into a fresh wrapper, so the comparison proves that the pixels
            // reached the disk and not just the open wrapper.
            CKoDicomImageWrapper reread;
            ASSERT_TRUE(reread.LoadFromFile(stored.c_str()));
            ASSERT_EQ(reread.LoadImages(nullptr), 1u);
            ASSERT_EQ(wrapper->GetFrameCount(), 1);
            EXPECT_TRUE(SamePixels(reread.GetFrameImage(0), wrapper->GetFrameImage(0)));
        }
    }
}

TEST_F(SingleImageSavingTest, TheSaveIsRecordedInTheAuditTrail)
{
    struct Case {
        const char* name;
        int32_t option;
        bool derived;
    } cases[] = {
        {"overwritten", 1, false},
        {"derived", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        for (const auto& entry : fs::directory_iterator(data.path()))
            fs::remove_all(entry.path());
        open.DeleteAll();
        history.ClearAll();
        SetUp();
        // Each case logs to its own folder. In a shared one, the "Save modified image" line of the
        // first case would still be found in the second, where it must be absent.
        const fs::path logs = files / "Logs" / c.name;
        fs::create_directories(logs);
        // The trail is stopped before its folder is changed, and stopped again after the save,
        // before the log files are read.
        theAuditTrail.Stop();
        theAuditTrail.SetLogFolder(logs.c_str());
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_enableAuditTrails = 1;
            f.m_auditTrailMode = 1;
        });
        CKoDicomImageWrapper* wrapper = Open("original.dcm", c.option);
        ASSERT_NE(wrapper, nullptr);
        ASSERT_TRUE(labels.AddLabel(new CLabelRectangle));
        labels.SetModified(TRUE);
        answers = {IDYES};
        const SingleImageSaveResult result = qm::pages::SaveSingleImageChanges(saving, FALSE, FALSE);
        // Equal to uid after an overwrite and a new UID after a derivation. The label line is
        // expected under uid in both cases, but the history and save lines under this one.
        const std::string saved = GetDicomString(*wrapper, 0x00080018).GetString();
        theAuditTrail.Stop();
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_enableAuditTrails = 0; });
        EXPECT_EQ(result, c.derived ? SingleImageSaveResult::Derived : SingleImageSaveResult::Overwritten);
        EXPECT_EQ(saved != uid, c.derived);

        std::string text;
        for (const auto& entry : fs::directory_iterator(logs))
            text += ReadBytes(entry.path());
        const std::string modified = GetAuditTrailEventTypeName(26).GetString();
        const std::string labelled = GetAuditTrailEventTypeName(25).GetString();
        const std::string lines[] = {
            modified,
            labelled,
            uid + "; Saving modified labels",
            saved + "; Invert; Sharpen",
            saved + (c.derived ? "; Save derivative image" : "; Save modified image"),
        };
        for (const std::string& line : lines)
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        EXPECT_LT(text.find("Saving modified labels"), text.find("Invert; Sharpen")) << text;
        EXPECT_EQ(text.find(c.derived ? "Save modified image" : "Save derivative image"), std::string::npos) << text;
    }
}

// Label option 0 never asks and never writes labels, 1 asks a second question about them, and 2
// writes them along with the image. A No to the first question ends the prompt, so that case has
// one answer and expects one question. With manual saving on, leaving asks nothing, while the
// explicit command still asks.
TEST_F(SingleImageSavingTest, TheQuestionsDecideWhatIsKept)
{
    struct Case {
        const char* name;
        int32_t labelSaving;
        BOOL manualSave;
        BOOL explicitSave;
        BOOL retrieved;
        int32_t option;
        bool imageChanged;  // else only the labels changed
        std::deque<int> answers;
        SingleImageSaveResult result;
        size_t questions;
        bool labelsWritten;
    } cases[] = {
        {"manual save, leaving", 2, TRUE, FALSE, FALSE, 1, true, {}, SingleImageSaveResult::NothingToSave, 0, false},
        {"manual save, Save Image", 2, TRUE, TRUE, FALSE, 1, true, {IDYES}, SingleImageSaveResult::Overwritten, 1,
         true},
        {"labels asked, both Yes", 1, FALSE, FALSE, FALSE, 1, false, {IDYES, IDYES},
         SingleImageSaveResult::Overwritten, 2, true},
        {"labels asked, labels No", 1, FALSE, FALSE, FALSE, 1, false, {IDYES, IDNO},
         SingleImageSaveResult::Overwritten, 2, false},
        {"image No drops the labels too", 1, FALSE, FALSE, FALSE, 1, false, {IDNO},
         SingleImageSaveResult::Declined, 1, false},
        {"labels never saved: nothing to ask", 0, FALSE, FALSE, FALSE, 1, false, {},
         SingleImageSaveResult::NothingToSave, 0, false},
        {"query images, never save", 2, FALSE, FALSE, TRUE, 0, true, {}, SingleImageSaveResult::NothingToSave, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        for (const auto& entry : fs::directory_iterator(data.path()))
            fs::remove_all(entry.path());
        open.DeleteAll();
        history.ClearAll();
        // Labels are a member too, so without this a case would start with the previous one's
        // rectangle.
        labels.DeleteAllLabels(FALSE);
        SetUp();
        // Has to follow SetUp, which puts both settings back to the fixture's defaults.
        theConfiguration.Change([&c](CProgramConfigurationFields& f) {
            f.m_imageLabelSaving = c.labelSaving;
            f.m_requireManualImageSave = c.manualSave ? 1 : 0;
        });
        CKoDicomImageWrapper* wrapper = Open("original.dcm", c.option);
        ASSERT_NE(wrapper, nullptr);
        // Assigned in every case, because saving isn't reset between them.
        saving.retrievedSource = c.retrieved;
        if (!c.imageChanged) {
            // Open always leaves a changed image with two history entries. Both have to go for the
            // labels to be the only thing left to save.
            imageModified = FALSE;
            history.ClearAll();
        }
        ASSERT_TRUE(labels.AddLabel(new CLabelRectangle));
        labels.SetModified(TRUE);
        answers = c.answers;
        const SingleImageSaveResult result = c.explicitSave ? qm::pages::SaveImageCommand(saving)
                                                            : qm::pages::SaveSingleImageChanges(saving, FALSE, FALSE);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(texts.size(), c.questions) << ::testing::PrintToString(texts);
        if (c.questions == 2) {
            EXPECT_EQ(texts[1], "Save Image Labels: The labels have been modified.  Did you want to save the label "
                                "modifications with the image?");
        }
        EXPECT_EQ(HasImageLabelData(*wrapper) != FALSE, c.labelsWritten);
        // The explicit command is left out because it stays on the page and puts a new working
        // image in place.
        if (!c.explicitSave) {
            EXPECT_EQ(working, nullptr) << "the prompt always consumes the working image";
        }
        if (c.labelsWritten) {
            CKoDicomImageWrapper reread;
            ASSERT_TRUE(reread.LoadFromFile(stored.c_str()));
            UINT size = 0;
            const std::unique_ptr<BYTE[]> blob = GetImageLabelData(reread, size);
            ASSERT_NE(blob, nullptr);
            // The size is checked before the first four bytes are read. They are copied with
            // memcpy because a byte buffer needn't be aligned for a uint32_t.
            ASSERT_GE(size, 8u);
            uint32_t signature = 0;
            std::memcpy(&signature, blob.get(), 4);
            EXPECT_EQ(signature, 0x87345634u);
        }
    }
}

// Unlike leaving the page, the command must hand back a working image equal to the saved frame,
// with the modified flag and the undo history cleared. That reset is what makes the second save
// find nothing to do.
TEST_F(SingleImageSavingTest, AfterSaveImageTheSavedImageIsWorkedOnWithoutAskingAgain)
{
    CKoDicomImageWrapper* wrapper = Open("original.dcm", 2);
    ASSERT_NE(wrapper, nullptr);
    answers = {IDYES};
    EXPECT_EQ(qm::pages::SaveImageCommand(saving), SingleImageSaveResult::Derived);
    ASSERT_NE(working, nullptr) << "the saved image is the new working image";
    EXPECT_TRUE(SamePixels(working, wrapper->GetFrameImage(0)));
    EXPECT_FALSE(imageModified);
    EXPECT_FALSE(history.CanUndo());
    const CString firstDerived = GetDicomString(*wrapper, 0x00080018);
    // Leaving right after: nothing is asked, derived or recorded again.
    texts.clear();
    // The prompt list was emptied just before, so any text in it now comes from this call. Were
    // the reset incomplete, this would derive from the derivative and change the UID again.
    EXPECT_EQ(qm::pages::SaveSingleImageChanges(saving, TRUE, FALSE), SingleImageSaveResult::NothingToSave);
    EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);
    EXPECT_EQ(GetDicomString(*wrapper, 0x00080018), firstDerived);
    EXPECT_EQ(open.GetCount(), 2) << "one derivative and its original";
}

TEST_F(SingleImageSavingTest, RemovingEveryLabelRemovesThemFromTheFile)
{
    // Option 1 overwrites, so both saves go to the same stored file and the second must replace
    // the labels the first one wrote.
    CKoDicomImageWrapper* wrapper = Open("original.dcm", 1);
    ASSERT_NE(wrapper, nullptr);
    history.ClearAll();
    imageModified = FALSE;
    ASSERT_TRUE(labels.AddLabel(new CLabelRectangle));
    labels.SetModified(TRUE);
    answers = {IDYES};
    ASSERT_EQ(qm::pages::SaveSingleImageChanges(saving, TRUE, FALSE), SingleImageSaveResult::Overwritten);
    CKoDicomImageWrapper first;
    ASSERT_TRUE(first.LoadFromFile(stored.c_str()));
    // Makes sure the label really was in the file; otherwise the zero count at the end would prove
    // nothing.
    ASSERT_TRUE(HasImageLabelData(first));

    labels.DeleteAllLabels(FALSE);
    // The empty set is marked as modified explicitly, so that the removal counts as a change to be
    // saved.
    labels.SetModified(TRUE);
    answers = {IDYES};
    ASSERT_EQ(qm::pages::SaveSingleImageChanges(saving, TRUE, FALSE), SingleImageSaveResult::Overwritten);
    CKoDicomImageWrapper second;
    ASSERT_TRUE(second.LoadFromFile(stored.c_str()));
    // A new manager, so its count can come only from what was read from the file.
    CLabelManagerImg reloaded;
    ASSERT_TRUE(LoadImageLabels(second, reloaded));
    EXPECT_EQ(reloaded.GetCount(), 0) << "the deleted labels must not come back";
}

TEST_F(SingleImageSavingTest, PendingBrightnessAloneSavesOneHistoryEntry)
{
    CKoDicomImageWrapper* wrapper = Open("original.dcm", 1);
    ASSERT_NE(wrapper, nullptr);
    // With the history empty and the flag off, the pending adjustment is the only reason left to
    // save.
    history.ClearAll();
    imageModified = FALSE;
    saving.pendingBrightnessContrast = TRUE;
    int applied = 0;
    // Plays the page's part: it records the operation, changes the pixels and sets the flag. The
    // counter is a local captured by reference, so the callback may run only while this test body
    // does.
    saving.applyAdjustments = [this, &applied](BOOL brightnessContrast, BOOL gamma) {
        ++applied;
        EXPECT_TRUE(brightnessContrast);
        EXPECT_FALSE(gamma);
        history.AddImageEntry(working->Clone(TRUE), "Adjust Brightness/Contrast");
        Invert(*working);
        imageModified = TRUE;
    };
    answers = {IDYES};
    EXPECT_EQ(qm::pages::SaveSingleImageChanges(saving, FALSE, FALSE), SingleImageSaveResult::Overwritten);
    // A second call would invert the pixels back and add another entry.
    EXPECT_EQ(applied, 1);
    const CommandResult dump = RunCommand({"dcmdump", stored.string()});
    const size_t first = dump.output.find("Adjust Brightness/Contrast");
    ASSERT_NE(first, std::string::npos) << dump.output;
    // Searching on from one character past the first hit finds nothing, so the name stands in the
    // file exactly once.
    EXPECT_EQ(dump.output.find("Adjust Brightness/Contrast", first + 1), std::string::npos);
}

}  // namespace
}  // namespace qm::test::single_image_saving_test
