// The storage plug-ins over real plug-in files: sorting, the numbered work
// folder with the partial-save question, the export compression (dcmdump
// reads the transfer syntax) and the temporary export folder of a file
// hand-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "capture/istdll_manager.h"
#include "capture_test_support.h"
#include "controls/graphic_button_list.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "platform/ui/ui_application.h"
#include "testsupport/peer_process.h"
#include "utility/folders_names.h"

namespace istdll_manager_test {
namespace {

namespace fs = std::filesystem;

using qm::capture::CISTDLLManager;

// An 8-bit grey image the export can encode.
CKoDicomImageWrapper* MakeImage(const fs::path& folder, int number)
{
    // The last part of the UID is the number, so two images made in one test differ in UID as well
    // as in file name.
    const auto written = qm::test::RunCommand({"/usr/bin/python3", std::string(QM_TEST_DATA_DIR) + "/capture_images.py",
                                               "write", folder.string(),
                                               "gray:A:1.2.826.0.1.3680043.10.9." + std::to_string(number)});
    EXPECT_EQ(written.exitCode, 0) << written.output;
    const fs::path file = folder / ("image" + std::to_string(number) + ".dcm");
    // The script calls its output image1.dcm whatever the number is. Renaming it keeps the next
    // call from writing over it; for number 1 source and target are the same file and nothing
    // changes.
    fs::rename(folder / "image1.dcm", file);
    auto* wrapper = new CKoDicomImageWrapper;
    EXPECT_TRUE(wrapper->Attach(Ko::Dicom::Dataset(Ko::Path(file.c_str()))));
    return wrapper;
}

// Returns dcmdump's raw text for the transfer syntax element. With -Un the UID is printed as
// digits instead of a name, which is what the caller searches for.
std::string TransferSyntax(const fs::path& file)
{
    const auto result = qm::test::RunCommand({"dcmdump", "-Un", "+P", "0002,0010", file.string()});
    return result.output;
}

// The compression setting belongs to the process-wide configuration, so the fixture notes it
// before each test and puts it back afterwards.
class StoragePlugIns : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        m_compress = theConfiguration.m_compressExportedDicom;
        fs::create_directories(images);
    }
    void TearDown() override
    {
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f.m_compressExportedDicom = m_compress; });
    }
    qm::test::CaptureRoot root;
    // Must stay below root: members are initialised in declaration order and this one reads
    // root.Root().
    fs::path images = root.Root() / "images";

private:
    int32_t m_compress = 0;
};

TEST_F(StoragePlugIns, SortedByNameIntoNumberedButtons)
{
    // Installed B before A, so that the expected order a, b is not simply the order of
    // installation.
    root.Install("StorageB");
    root.Install("StorageA");
    CISTDLLManager manager;
    manager.LoadExtensions();
    // A repeated scan of the same folder must not list a plug-in twice; the count stays 2.
    manager.LoadExtensions();
    ASSERT_EQ(manager.GetCount(), 2);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 300, 300), nullptr, 0));
    COCTRLPGraphicButtonListCtrl buttons;
    ASSERT_TRUE(buttons.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 300), &parent, 100));
    manager.BuildMenu(buttons, FALSE);
    EXPECT_EQ(manager.GetAt(0)->GetDescriptiveName(), "a");
    EXPECT_EQ(manager.GetAt(1)->GetDescriptiveName(), "b");
    ASSERT_EQ(buttons.GetCount(), 2);
    // Button numbers are 32900 plus the position in the sorted list: "a" at 0 gets 32900, "b" at 1
    // gets 32901.
    EXPECT_EQ(buttons.GetIdAt(0), 32900u);
    EXPECT_EQ(buttons.GetIdAt(1), 32901u);
    EXPECT_EQ(buttons.GetButtonName(32900), "a");
}

TEST_F(StoragePlugIns, APartialSaveAsksAndHandsOverTheImagesWritten)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_compressExportedDicom = 1; });
    root.Install("StorageA");
    CISTDLLManager manager;
    manager.LoadExtensions();
    CKoDicomImageWrapperList list;
    list.Add(MakeImage(images, 1));
    list.Add(new CKoDicomImageWrapper);  // holds no dataset: cannot be written
    list.Add(MakeImage(images, 3));
    // Has to be set before ProcessImages, which asks its question during the call.
    root.answer = IDYES;
    manager.GetAt(0)->ProcessImages(&list);
    // Counted by hand because the text is checked too: three images go in, the empty wrapper
    // fails, so the question says 2 of 3 and names the plug-in by its descriptive name.
    int question = 0;
    for (const auto& box : root.boxes)
        if (box.caption == "Not All Images Could Be Saved") {
            ++question;
            EXPECT_NE(box.text.find("(2 of 3 were saved)"), std::string::npos) << box.text;
            EXPECT_NE(box.text.find("'a' extension"), std::string::npos) << box.text;
        }
    EXPECT_EQ(question, 1);
    EXPECT_EQ(root.BoxesWithCaption("Unable To Save Image"), 1);
    const fs::path folder = root.Bin() / "ISTDLLImages" / "ISTDLL.TMP";
    // File numbers follow the position in the list, not the number of successes. The second image
    // fails, so 00000002.DIC is left out and the third still becomes 00000003.DIC.
    EXPECT_NE(root.ReadLog().find("folder " + folder.string() + " 1\nfile 00000001.DIC\nfile 00000003.DIC\n"),
              std::string::npos)
        << root.ReadLog();
    // This UID is JPEG Baseline, so the 8-bit grey image was really encoded and not just copied
    // with the setting ignored.
    EXPECT_NE(TransferSyntax(folder / "00000001.DIC").find("1.2.840.10008.1.2.4.50"), std::string::npos);
    EXPECT_EQ(root.BoxesWithCaption("Unable To Handle Request"), 0);

    // "No" takes the folder away; the next hand-over takes the next name.
    root.answer = IDNO;
    manager.GetAt(0)->ProcessImages(&list);
    // ISTDLL.TMP from the first hand-over is still there, so the second one uses ISTDLL_2.TMP.
    // Answering "No" removes only that new folder.
    EXPECT_FALSE(fs::exists(root.Bin() / "ISTDLLImages" / "ISTDLL_2.TMP"));
    EXPECT_TRUE(fs::exists(folder));
}

TEST_F(StoragePlugIns, AFileHandOverPassesOnlyWrittenFilesAndRemovesItsFolder)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_compressExportedDicom = 0; });
    root.Install("StorageA");
    // Makes the test plug-in report a failure, which produces the "Disc full" box below. The
    // plug-in runs in this process and so sees the variable.
    setenv("CAPTURE_TEST_STATUS", "0", 1);
    CISTDLLManager manager;
    manager.LoadExtensions();
    // Only the file on disk is wanted here, so the wrapper is deleted at once.
    delete MakeImage(images, 1);
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // hand-over reads it.
    std::ofstream(images / "broken.dcm") << "not DICOM";
    CStringArray paths;
    paths.Add((images / "image1.dcm").c_str());
    paths.Add((images / "broken.dcm").c_str());
    manager.GetAt(0)->ProcessFiles(paths);
    const std::string log = root.ReadLog();
    // Two paths go in and one comes out: broken.dcm cannot be read as DICOM and is left out. The
    // word "present" in the log shows that the exported file existed while the plug-in was being
    // called.
    EXPECT_NE(log.find("files 1 1\npath "), std::string::npos) << log;
    EXPECT_NE(log.find("/image1.dcm present"), std::string::npos) << log;
    EXPECT_NE(log.find("KRMISTExport"), std::string::npos) << log;
    EXPECT_EQ(root.BoxesWithCaption("Unable To Handle Request"), 1);
    ASSERT_FALSE(root.boxes.empty());
    EXPECT_EQ(root.boxes.back().text, "Disc full");
    // The export folder has to be gone even though the plug-in failed. Searching backwards from
    // position 0 matches only names that begin with the prefix.
    for (const auto& entry : fs::directory_iterator(OSPGetTempFolder().GetString()))
        EXPECT_EQ(entry.path().filename().string().rfind("KRMISTExport", 0), std::string::npos);
}

TEST_F(StoragePlugIns, AnUnloadableFileWarnsOnceAndRefusesRequests)
{
    root.WriteFile("Broken.ISTDLL", "text");
    CISTDLLManager manager;
    manager.LoadExtensions();
    CKoDicomImageWrapperList list;
    list.Add(MakeImage(images, 1));
    // Two requests give two refusals but only one mount warning, because the first failure is
    // remembered. The name falls back to "<Unknown>", where a capture plug-in would fall back to
    // its file name.
    manager.GetAt(0)->ProcessImages(&list);
    manager.GetAt(0)->ProcessImage(list.GetAt(0));
    EXPECT_EQ(root.BoxesWithCaption("Mount ISTDLL File Error"), 1);
    EXPECT_EQ(root.BoxesWithCaption("Unable To Complete Request"), 2);
    EXPECT_EQ(manager.GetAt(0)->GetDescriptiveName(), "<Unknown>");
}

}  // namespace
}  // namespace istdll_manager_test
