// The replaceable strings over image datasets written by pydicom.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "platform/ole_date_time.h"
#include "printing/replaceable_strings.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"
#include "utility/folders_names.h"
#include "utility/id_masker.h"

namespace replaceable_strings_test {
namespace {

// Checks the text that the replaceable strings produce for one image, for no image and for a list
// of patients. The images are real DICOM files that a Python script writes into a temporary folder
// before each test, and File and Load reach them by name. SetUp also registers the tags, installs
// the template filling and sets the ID masker. These three are shared by the whole process, so the
// expected texts hold only with the settings made there.
class ReplaceableStrings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script that writes the datasets needs pydicom, so the import is tried first, with
        // the same interpreter that runs the script below.
        QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0, "python3-pydicom");
        const std::string script = std::string(QM_TEST_DATA_DIR) + "/printing_datasets.py";
        const auto ran = qm::test::Shell("/usr/bin/python3 " + qm::test::Quote(script) + " " +
                                         qm::test::Quote(m_folder.path()));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to load
        // files that were not written. The script's own output becomes the failure text.
        ASSERT_EQ(ran.status, 0) << ran.output;
        RegisterReplaceableStrings();
        // The install slot keeps only this pointer and the fixture is destroyed after each test,
        // so the object is static to outlive them all.
        static COPPImageTemplateFilling filling;
        InstallImageTemplateFilling(&filling);
        // With four visible digits the nine-digit ID 123456789 prints as *****6789, which the
        // expected texts below rely on.
        OSPGetIDMasker().SetEnabled(TRUE);
        OSPGetIDMasker().SetVisibleDigits(4);
    }
    std::string File(const char* name) const { return (m_folder.path() / name).string(); }
    Ko::Dicom::Dataset Load(const char* name) const { return Ko::Dicom::Dataset(Ko::Path(File(name).c_str())); }
    // Googletest builds a new fixture for each test, so each one gets its own folder and newly
    // written files.
    qm::test::TempFolder m_folder{"qm-strings"};
};

TEST_F(ReplaceableStrings, RegistersTheTagsInOrder)
{
    COSPStringReplacer& r = OPPReplaceableStrings();
    // Positions count from 0, so with 41 tags the last one, <STUDYUID>, is at 40.
    EXPECT_EQ(r.GetCount(), 41);
    EXPECT_EQ(r.FindTag("<INSTANCENO>"), 0);
    EXPECT_EQ(r.FindTag("<DATE>"), 14);
    EXPECT_EQ(r.FindTag("<STUDYUID>"), 40);
    // SetUp has already registered the tags in this process. Registering again must leave the
    // count at 41 and not append a second set.
    RegisterReplaceableStrings();
    EXPECT_EQ(r.GetCount(), 41);
}

TEST_F(ReplaceableStrings, ForOneImage)
{
    const Ko::Dicom::Dataset jane = Load("jane.dcm");
    const Ko::Dicom::Dataset undated = Load("jane2.dcm");
    ASSERT_FALSE(!jane);
    // Each row gives a template, its image, the text for empty values and the result. Tags are
    // case-sensitive, so <patientname> stays as typed. A time of 14:30 reads 02:30PM in the
    // 12-hour form, and the empty text replaces each valueless tag separately, giving "taken
    // unknown at unknown".
    struct Case {
        const char* text;
        const Ko::Dicom::Dataset* dataset;
        const char* empty;
        std::string expected;
    } cases[] = {
        {"No tags at all", &jane, "?", "No tags at all"},
        {"<patientname> <PATIENTNAME>", &jane, "?", "<patientname> Doe^Jane"},
        {"<PATIENTID> / <PATIENTIDUNMASKED>", &jane, "", "*****6789 / 123456789"},
        {"<PATIENTSEX><PATIENTGENDER> <PATIENTDOB>", &jane, "", "FF 19610402"},
        {"[<SPECIES>][<BREED>]", &jane, "n/a", "[n/a][n/a]"},
        {"<STUDYID>", &jane, "", "1.2.826.0.1.3680043.9.7433.1.1"},
        {"<STUDYUID>", &jane, "", "ST-42"},
        {"<INSTANCENO>-<INSTANCENUMBER> <MODALITY> <BODYPART>", &jane, "", "7-7 IO JAW"},
        {"<IMAGETYPE> | <IMAGECOMMENTS>", &jane, "", "ORIGINAL; PRIMARY | left side"},
        {"<SERIESUID> <IMAGEUID>", &jane, "", "1.2.826.0.1.3680043.9.7433.1.2 1.2.826.0.1.3680043.9.7433.1.3"},
        {"<STUDYDESCRIPTION> by <REFERRINGDOCTOR>", &jane, "", "Bitewings by Who^Doctor"},
        {"<TAKENDATE>|<TAKENDATELONG>|<TAKENDATESHORT>", &jane, "", "March 05, 2024|March 05, 2024|2024/03/05"},
        {"<TAKENTIME>|<TAKENTIME24>|<TAKENTIME12>", &jane, "", "14:30|14:30|02:30PM"},
        {"<STUDYDATE> <STUDYDATESHORT> <STUDYTIME12>", &jane, "", "March 01, 2024 2024/03/01 09:15AM"},
        {"taken <TAKENDATE> at <TAKENTIME>", &undated, "unknown", "taken unknown at unknown"},
        // A value is never read as a format or as another tag of an earlier entry.
        {"%s%n <USER>", &jane, "", std::string("%s%n ") + OSPGetUserName().GetString()},
    };
    for (const Case& c : cases) {
        // The fill changes its text in place, so each row works on a copy. The second check passes
        // the untouched template to the form that returns its result, and both must agree.
        CString text = c.text;
        ReplaceStringsForImage(&text, *c.dataset, c.empty);
        EXPECT_EQ(std::string(text.GetString()), c.expected) << c.text;
        EXPECT_EQ(std::string(GetReplacedStringForImage(c.text, *c.dataset, c.empty).GetString()), c.expected);
    }
    CString untouched = "<PATIENTNAME>";
    // A null dataset is not an image with empty values: the tag stays in the text and "?" is not
    // put in its place.
    ReplaceStringsForImage(&untouched, Ko::Dicom::Dataset(nullptr), "?");
    EXPECT_STREQ(untouched.GetString(), "<PATIENTNAME>");
    // There is no result to compare here. The call passes by returning normally when given no
    // text.
    ReplaceStringsForImage(nullptr, jane, "?");
}

TEST_F(ReplaceableStrings, GeneralValuesAndNothingLeftOver)
{
    const COleDateTime before = COleDateTime::GetCurrentTime();
    // <MODALITY> belongs to an image and this fill has none, so it becomes empty and leaves "[]",
    // while the date, computer and user still get values.
    CString text = "<DATESHORT> <COMPUTERNAME> <USER> [<MODALITY>]";
    ReplaceGeneralStrings(&text);
    const CString expected = before.Format("%Y/%m/%d") + " " + OSPGetComputerName(TRUE) + " " + OSPGetUserName() + " []";
    EXPECT_STREQ(text.GetString(), expected.GetString());

    // An image's values do not survive into the next fill.
    CString first = "<MODALITY>";
    // This fill leaves PX as the latest modality, so the general fill that follows would show it
    // if values were kept between calls.
    ReplaceStringsForImage(&first, Load("john.dcm"), "");
    EXPECT_STREQ(first.GetString(), "PX");
    CString second = "<MODALITY>";
    ReplaceGeneralStrings(&second);
    EXPECT_STREQ(second.GetString(), "");
}

TEST_F(ReplaceableStrings, TheDesignersStandaloneTextTileDateIsFilled)
{
    // The template the layout designer gives a new standalone text tile.
    const COleDateTime before = COleDateTime::GetCurrentTime();
    CString text = "Date: <DATELONG>";
    ReplaceGeneralStrings(&text);
    EXPECT_STREQ(text.GetString(), ("Date: " + before.Format("%B %d, %Y")).GetString());
    // "<LONGDATE>" is no tag: a template holding it prints it as it is.
    EXPECT_EQ(OPPReplaceableStrings().FindTag("<LONGDATE>"), -1);
    CString old = "Date: <LONGDATE>";
    ReplaceGeneralStrings(&old);
    EXPECT_STREQ(old.GetString(), "Date: <LONGDATE>");
}

TEST_F(ReplaceableStrings, ForPatients)
{
    // Two images of one patient give that patient's values, with the birth date as 1961/04/02
    // where the single-image fill gives 19610402. As soon as the patients differ, each patient
    // tag, species and breed included, reads "Multiple Patient Image Printout". <MODALITY> is no
    // patient tag and gets the empty text in both rows.
    struct Case {
        std::vector<const char*> files;
        const char* expected;
    } cases[] = {
        {{"jane.dcm", "jane2.dcm"}, "Doe^Jane *****6789 123456789 F 1961/04/02 [-] [-] [-]"},
        {{"jane.dcm", "john.dcm"},
         "Multiple Patient Image Printout Multiple Patient Image Printout Multiple Patient Image Printout "
         "Multiple Patient Image Printout Multiple Patient Image Printout [Multiple Patient Image Printout] "
         "[Multiple Patient Image Printout] [-]"},
    };
    for (const Case& c : cases) {
        // A new list for each row keeps the first row's images from counting as further patients
        // in the second.
        CKoDicomImageWrapperList list;
        for (const char* file : c.files)
            ASSERT_NE(list.AddFromFile(File(file).c_str()), nullptr) << file;
        CString text = "<PATIENTNAME> <PATIENTID> <PATIENTIDUNMASKED> <PATIENTSEX> <PATIENTDOB> [<SPECIES>] "
                       "[<BREED>] [<MODALITY>]";
        ReplaceStringsForPatient(&text, &list, "-");
        // The second file name tells the rows apart in a failure message, so each row must list at
        // least two files.
        EXPECT_STREQ(text.GetString(), c.expected) << c.files[1];
    }
    CString text = "<PATIENTNAME>";
    // A null list leaves the template unchanged, as a null dataset does for one image.
    ReplaceStringsForPatient(&text, nullptr, "-");
    EXPECT_STREQ(text.GetString(), "<PATIENTNAME>");
}

}  // namespace
}  // namespace replaceable_strings_test
