// The compression, deletion, calibrations and clipboard pages of "Images And
// Image Handling": each control goes to exactly its field of the shared file
// (read back by the layouts' python reader), a kind the page does not offer
// is shown as the first of the sorted list, the footnote is stored without
// the blank lines around it, and the two buttons open their dialogs. The
// kinds chosen on the page are then the ones images are stored with: dcmdump
// reads the transfer syntax of files brought through the compression rule.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-images.png.
#include <gtest/gtest.h>

#include <cstdlib>

#include "databases/calibration_factors_dlg.h"
#include "dicom_adapters/apply_image_compression.h"
#include "dicom_adapters/image_wrapper.h"
#include "image_pages_support.h"
#include "preferences/pages/pref_page_image_calibrations.h"
#include "preferences/pages/pref_page_image_clipboard.h"
#include "preferences/pages/pref_page_image_compression.h"
#include "preferences/pages/pref_page_image_deletion.h"
#include "shell/topic_help_dlg.h"

namespace image_pages_test {
namespace {

using namespace qm::test;
using C = CPrefPageImageCompression;
using D = CPrefPageImageDeletion;
using K = CPrefPageImageClipboard;

TEST_F(PageFilesTest, ImagePagesEachControlChangesExactlyItsField)
{
    // The sorted lists: "JPEG Lossless" 2, "JPEG Standard (Lossy)" 3,
    // "JPEG2000 Lossless" 6, "Uncompressed" 0; for CT "JPEG2000 Lossless" 6
    // and "Uncompressed" 0. The stored kinds are 6, 3 and 6.
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        std::set<std::string> changes;
    } cases[] = {
        {"grayscale JPEG lossless", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, C::IDD, C::IDC_GRAYSCALE), 0); },
         {"shared 134=2"}},
        {"grayscale uncompressed", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, C::IDD, C::IDC_GRAYSCALE), 3); },
         {"shared 134=0"}},
        {"color JPEG 2000", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, C::IDD, C::IDC_COLOR), 2); },
         {"shared 135=6"}},
        {"CT uncompressed", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, C::IDD, C::IDC_CT), 1); }, {"shared 133=0"}},
        {"recompression off", [](CPreferencesDlg& d) { TickBox(Item(d, C::IDD, C::IDC_RECOMPRESS)); },
         {"shared 132=0"}},
        {"deletion always", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, D::IDD, D::IDC_POLICY), 2); },
         {"shared 69=2"}},
        {"deletion destroys the file", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, D::IDD, D::IDC_ACTION), 1); },
         {"shared 187=1"}},
        {"deletion acknowledged by a warning",
         [](CPreferencesDlg& d) { ChooseByKeys(Item(d, D::IDD, D::IDC_CONFIRMATION), 0); }, {"shared 70=0"}},
        {"footnote on", [](CPreferencesDlg& d) { TickBox(Item(d, K::IDD, K::IDC_FOOTNOTE_ENABLED)); },
         {"shared 171=1"}},
        {"footnote without the blank lines around it",
         [](CPreferencesDlg& d) {
             CWnd& edit = Item(d, K::IDD, K::IDC_FOOTNOTE);
             Retype(edit, "");
             for (const char* line : {"", "  <PATIENTNAME>", "<TEETH>  ", ""}) {
                 TypeText(edit.GetWidget(), line);
                 PressKey(edit.GetWidget(), Qt::Key_Return, "\r");
             }
         },
         {"shared 172=<PATIENTNAME>\\r\\n<TEETH>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kImagesCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
        EXPECT_EQ(Changes(), c.changes);
    }
}

TEST_F(PageFilesTest, ImagePagesShowAKindNotOfferedAsTheFirstOfTheListAndStoreIt)
{
    // RLE (1) and JPEG-LS (4) are not offered: the first of the sorted list
    // is shown and an untouched OK stores it.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_grayscaleCompression = 1;
        f.m_colorCompression = 4;
        f.m_ctCompression = 3;
    });
    RunDialog([](CPreferencesDlg& shown) {
        for (UINT id : {C::IDC_GRAYSCALE, C::IDC_COLOR, C::IDC_CT}) {
            CString text;
            Item(shown, C::IDD, id).GetWindowText(text);
            EXPECT_STREQ(text.GetString(), id == C::IDC_CT ? "JPEG2000 Lossless" : "JPEG Lossless") << id;
        }
        ClickButton(shown.GetOkButton());
    });
    // CT goes back to the baseline's 6.
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 134=2", "shared 135=2"}));
}

TEST_F(PageFilesTest, ImagePagesCancelChangesNothing)
{
    RunDialog([](CPreferencesDlg& shown) {
        Show(shown, kImagesCategory);
        ChooseByKeys(Item(shown, C::IDD, C::IDC_GRAYSCALE), 3);
        ChooseByKeys(Item(shown, D::IDD, D::IDC_POLICY), 1);
        TickBox(Item(shown, K::IDD, K::IDC_FOOTNOTE_ENABLED));
        Retype(Item(shown, K::IDD, K::IDC_FOOTNOTE), "<USER>");
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(Changes(), (std::set<std::string>{}));
    EXPECT_EQ(theConfiguration.m_grayscaleCompression, 6);
    EXPECT_EQ(theConfiguration.m_imageDeletionPolicy, 0);
}

TEST_F(PageFilesTest, ImagePagesButtonsOpenTheCalibrationsAndTheReplaceableStrings)
{
    bool calibrations = false;
    CString topic;
    int lines = 0;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagesCategory);
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-images.png");
        }
        WhenShown<CCalibrationFactorsDlg>([&](CCalibrationFactorsDlg& dialog) {
            calibrations = true;
            ClickButton(dialog.GetCloseButton());
        });
        ClickButton(Item(shown, CPrefPageImageCalibrations::IDD, CPrefPageImageCalibrations::IDC_MANAGE));
        WhenShown<CTopicHelpDlg>([&](CTopicHelpDlg& dialog) {
            topic = dialog.m_title;
            lines = dialog.GetNotes().GetEntryCount();
            ClickButton(dialog.GetOkButton());
        });
        ClickButton(Item(shown, K::IDD, K::IDC_DEFINITIONS));
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_TRUE(calibrations);
    EXPECT_STREQ(topic.GetString(), "Replaceable String Definitions");
    // The introduction, five headings and forty-one strings at least.
    EXPECT_GE(lines, 47);
    EXPECT_TRUE(root.boxes.empty());
}

// Files written by pydicom, brought through the compression rule with the
// kinds chosen on the page, saved and read back by dcmdump.
TEST_F(PageFilesTest, ImagePagesKindsAreTheOnesImagesAreStoredWith)
{
    QM_REQUIRE_PEER(HavePeer("dcmdump") && HavePeer("/usr/bin/python3"), "DCMTK's dcmdump and pydicom");
    const fs::path folder = root.Root() / "images";
    fs::create_directories(folder);
    const auto written = RunCommand({"/usr/bin/python3", std::string(QM_TEST_DATA_DIR) + "/compression_images.py",
                                     folder.string()});
    ASSERT_EQ(written.exitCode, 0) << written.output;
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;  // on the page; the stored kinds are 6, 3 and 6
        const char* file;
        const char* syntax;
    } cases[] = {
        {"uncompressed CT to JPEG 2000 lossless", [](CPreferencesDlg&) {}, "ct.dcm", "1.2.840.10008.1.2.4.90"},
        {"baseline colour kept without recompression",
         [](CPreferencesDlg& d) {
             ChooseByKeys(Item(d, C::IDD, C::IDC_COLOR), 2);
             TickBox(Item(d, C::IDD, C::IDC_RECOMPRESS));
         },
         "color_baseline.dcm", "1.2.840.10008.1.2.4.50"},
        {"baseline colour re-encoded with recompression",
         [](CPreferencesDlg& d) { ChooseByKeys(Item(d, C::IDD, C::IDC_COLOR), 2); }, "color_baseline.dcm",
         "1.2.840.10008.1.2.4.90"},
        {"compressed CT decompressed when the kind is 0",
         [](CPreferencesDlg& d) { ChooseByKeys(Item(d, C::IDD, C::IDC_CT), 1); }, "ct_rle.dcm", "1.2.840.10008.1.2.1"},
        {"grey decompressed when the kind is 0",
         [](CPreferencesDlg& d) { ChooseByKeys(Item(d, C::IDD, C::IDC_GRAYSCALE), 3); }, "gray_rle.dcm",
         "1.2.840.10008.1.2.1"},
        {"colour decompressed when the kind is 0",
         [](CPreferencesDlg& d) {
             ChooseByKeys(Item(d, C::IDD, C::IDC_COLOR), 3);
             TickBox(Item(d, C::IDD, C::IDC_RECOMPRESS));
         },
         "color_baseline.dcm", "1.2.840.10008.1.2.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kImagesCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        CKoDicomImageWrapper image;
        ASSERT_TRUE(image.LoadFromFile((folder / c.file).string().c_str()));
        ApplyImageCompression(image);
        const fs::path saved = folder / (std::string("saved_") + c.file);
        ASSERT_TRUE(image.SaveAs(saved.string().c_str()));
        EXPECT_EQ(DumpedTransferSyntax(saved), c.syntax);
    }
}

}  // namespace
}  // namespace image_pages_test
