// Labels drawn on images that pydicom wrote, stored in (C000,0007), and
// read back by dcmdump, pydicom and the struct peer, also after a storescu
// to storescp transfer on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>

#include "Ko/DicomDataset.h"
#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "annotations/install.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/image_type.h"
#include "imaging_ui/current_tool.h"
#include "label_window.h"
#include "blob_support.h"
#include "testsupport/mouse_events.h"

namespace {

using annotations_test::SystemPython;

// Follows labels from mouse drags to a DICOM file and over a network transfer, once for an RGB
// image and once for a grey one. The helpers locate the test scripts, start a storescp on a free
// port and pull the label element out of a file through pydicom. The test draws three labels,
// flips them with undo and redo, and stores the resulting blob in the dataset. That one blob is
// the reference for what follows: the saved file and the received file must both hold exactly its
// bytes.
std::string Data(const char* name)
{
    return std::string(QM_TEST_DATA_DIR) + "/" + name;
}

// Another process can take the free port before storescp binds it, so up to five ports are tried.
// A peer that does not come up is destroyed before the next try. On success port holds the one in
// use; after five failures the result is null.
std::unique_ptr<qm::test::PeerProcess> StartStorescp(int& port, const std::string& folder)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = qm::test::FreeLoopbackPort();
        auto peer = std::make_unique<qm::test::PeerProcess>(std::vector<std::string>{
            "storescp", "-aet", "LABELSCP", "-od", folder, "-uf", std::to_string(port)});
        if (peer->WaitForPort(port))
            return peer;
    }
    return nullptr;
}

// Leaves the element's bytes in the file out as well, which the test later hands to the blob peer.
// A failed script is recorded without stopping, so the caller's comparison still runs.
std::vector<unsigned char> ElementBytes(const std::string& file, const std::string& out)
{
    const auto result = qm::test::RunCommand({SystemPython(), Data("read_label_element.py"), file, out});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return annotations_test::ReadAll(out);
}

TEST(DicomRoundTrip, LabelsDrawnOnPydicomImagesSurviveDcmdumpPydicomAndStorage)
{
    QM_REQUIRE_PEER(annotations_test::HavePythonModules("numpy, pydicom"), "python3-pydicom and python3-numpy");
    QM_REQUIRE_PEER(qm::test::HavePeer("dcmdump") && qm::test::HavePeer("storescu") &&
                        qm::test::HavePeer("storescp"),
                    "DCMTK's dcmdump, storescu and storescp");
    qm::annotations::InstallAnnotations();
    qm::test::TempFolder folder;
    for (const char* kind : {"rgb", "grey"}) {
        const std::string source = (folder / (std::string(kind) + ".dcm")).string();
        ASSERT_EQ(qm::test::RunCommand({SystemPython(), Data("make_image.py"), source, kind}).exitCode, 0);
        Ko::Dicom::Dataset dataset{Ko::Path(source)};
        ASSERT_TRUE(!!dataset) << kind;

        annotations_test::LabelWindow window;
        ASSERT_TRUE(window.Make(400, 300));
        window.SetImage(GetDatasetImage(dataset, FALSE, 0));
        ASSERT_NE(window.GetLabelViewImage(), nullptr) << kind;
        EXPECT_EQ(window.GetLabelViewImage()->GetBitsPerPixel(), std::string(kind) == "rgb" ? 24u : 8u);
        std::unique_ptr<CLabelManagerImg> made(CreateLabelManager(nullptr));
        ASSERT_TRUE(made);
        // Succeeds on an image that brings no labels: the count after the three drags is exactly
        // 3.
        ASSERT_TRUE(LoadImageLabels(dataset, window.Manager()));

        oipCurrentTool.SetTool(kLabelToolLine);
        qm::test::Drag(window, {20, 30}, {120, 80});
        oipCurrentTool.SetTool(kLabelToolPencil);
        qm::test::Drag(window, {150, 40}, {200, 90}, Qt::LeftButton, Qt::NoModifier, 3);
        oipCurrentTool.SetTool(kLabelToolEllipse);
        qm::test::Drag(window, {60, 120}, {160, 200});
        ASSERT_EQ(window.Manager().GetCount(), 3);
        UINT drawnSize = 0;
        // Kept from before the flip, to show further down that the stored blob is the mirrored
        // state.
        const auto drawn = window.Manager().SaveLabels(drawnSize);

        // Flip with the image, undo, redo: the labels mirror in a 320-pixel width.
        window.Manager().FlipLabels(TRUE);
        // The ellipse was drawn last and is at the front of the list. The same pointer is used
        // across undo and redo, so both have to act on this object.
        CLabelObject* ellipse = window.Manager().Labels().front();
        // A label's x range from a to b becomes 320 - b to 320 - a: 60 to 160 turns into 160 to
        // 260, while y keeps 120 to 200.
        EXPECT_EQ(ellipse->GetBounds(), CRect(320 - 160, 120, 320 - 60, 200));
        ASSERT_TRUE(window.Undo().Undo(&window));
        EXPECT_EQ(ellipse->GetBounds(), CRect(60, 120, 160, 200));
        // The redo leaves the labels mirrored, and that is the state saved next.
        ASSERT_TRUE(window.Undo().Redo(&window));
        EXPECT_EQ(ellipse->GetBounds(), CRect(160, 120, 260, 200));

        UINT size = 0;
        const auto blob = window.Manager().SaveLabels(size);
        ASSERT_TRUE(blob);
        EXPECT_NE(std::vector<unsigned char>(blob.get(), blob.get() + size),
                  std::vector<unsigned char>(drawn.get(), drawn.get() + drawnSize));
        ASSERT_TRUE(SetImageLabelData(dataset, blob.get(), size));
        const std::string saved = (folder / (std::string(kind) + "-labels.dcm")).string();
        ASSERT_EQ(Ko_WriteDicomFile(dataset.Get(), Ko::Path(saved).Get()), S_OK);
        const std::vector<unsigned char> expected(blob.get(), blob.get() + size);

        const auto dump = qm::test::RunCommand({"dcmdump", "+P", "c000,0007", saved});
        // dcmdump prints binary values as hex bytes with a backslash between them; each is doubled
        // here only for the C++ literal.
        EXPECT_NE(dump.output.find("34\\56\\34\\87"), std::string::npos) << dump.output;
        // DICOM values have an even length, so a blob of odd size would come back with a padding
        // byte and differ. This call also writes element.blob, which the next command reads.
        EXPECT_EQ(ElementBytes(saved, (folder / "element.blob").string()), expected);
        const auto decoded =
            qm::test::RunCommand({SystemPython(), annotations_test::BlobPeer(), "read", (folder / "element.blob").string()});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.output;
        EXPECT_NE(decoded.output.find("\"kind\": \"ellipse\", \"width\": 100, \"height\": 80"), std::string::npos)
            << decoded.output;
        // The drag from (20, 30) to (120, 80) gives dx 100 and dy 50; the flip turns only dx
        // negative.
        EXPECT_NE(decoded.output.find("\"kind\": \"line\", \"dx\": -100, \"dy\": 50"), std::string::npos)
            << decoded.output;

        // The labels come back from the dataset into a fresh manager.
        CLabelManagerImg back;
        // The dataset is a temporary that ends with this statement, so the count below is taken
        // from what the manager holds by itself.
        ASSERT_TRUE(LoadImageLabels(Ko::Dicom::Dataset(Ko::Path(saved)), back));
        EXPECT_EQ(back.GetCount(), 3);

        const std::string received = (folder / (std::string(kind) + "-received")).string();
        // Made before storescp starts with it as output folder, and separate for each kind, so
        // that it holds just the one file sent.
        std::filesystem::create_directories(received);
        int port = 0;
        auto storescp = StartStorescp(port, received);
        ASSERT_TRUE(storescp);
        const auto sent =
            qm::test::RunCommand({"storescu", "-aec", "LABELSCP", "127.0.0.1", std::to_string(port), saved});
        ASSERT_EQ(sent.exitCode, 0) << sent.output << storescp->Output();
        std::string file;
        // storescp chooses the file name itself, so the folder is searched for it.
        for (const auto& entry : std::filesystem::directory_iterator(received))
            file = entry.path().string();
        ASSERT_FALSE(file.empty()) << storescp->Output();
        EXPECT_EQ(ElementBytes(file, (folder / "received.blob").string()), expected);
    }
}

}  // namespace
