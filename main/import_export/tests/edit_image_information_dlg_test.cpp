// The edit image information dialog over images written by pydicom: fields
// typed into the running dialog, OK, the wrappers saved as their caller
// does, then read back with pydicom and dcmdump (one revision item per
// changed image, none for comments); the date checks; the multiple-selection
// groups; the image type boxes; the image operations applied once in their
// fixed order; the audit events at a Python audit trail server; and the
// screenshot docs/edit-image-information-revisions.png (the dialog listing
// an earlier edit; the real program's run pictures it as a page opens it).
#include <gtest/gtest.h>

#include "audit_listener.h"
#include "databases/audit_trail_interface.h"
#include "databases/audit_trail_send_queue.h"
#include "databases/permissions.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "editing_test_support.h"
#include "import_export/edit_image_information_dlg.h"
#include "shell/patient_id_rules.h"
#include "testsupport/event_loop.h"

namespace qm::test::edit_image_information_dlg_test {
namespace {

namespace fs = std::filesystem;
using Dlg = CEditImageInformationDlg;

// A Python expression, evaluated with d as the image's dataset. An image that was never revised
// has no such sequence at all, so the membership test yields 0 instead of letting the lookup
// raise.
const char* const kRevisionCount =
    "len(d[0x04000561].value) if 0x04000561 in d else 0";

// Fixture shared by the tests below. The base class supplies two lists they steer by: answers
// holds the replies given to message boxes, taken in order, and boxes collects what the boxes said
// as "title: text". A loop that counts boxes has to clear the list before each round.
class EditImageInformationTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        // The configuration is global, so the settings that matter here are put to known values.
        // An empty prefix is essential: with a prefix rule defined, OK asks about a Patient ID
        // that lacks it, and that extra box would upset the tests that count boxes or expect none.
        RequireEditingPeers();
        qm::platform::ui::EnsureApplication();
        ImportExportTest::SetUp();
        theConfiguration.m_worklistManualEntryFields = 0;
        theConfiguration.m_patientIdPrefix.Empty();
        theConfiguration.m_patientIdPrefixFormat.Empty();
    }

    // Attributes are "Keyword=value" texts laid over a standard image, and a backslash separates
    // multiple values. The tests rely on the standard values where they pass none: patient SMITH,
    // JOHN with ID P-100, born 19700101, study date 20240102, study ID 1, series description Left.
    // Loops pass the same name again and count on the file being written anew, without revisions
    // from the round before.
    fs::path Write(const std::string& name, const std::vector<std::string>& attributes)
    {
        const fs::path path = folder / name;
        WriteCorrectionImage(path, attributes);
        return path;
    }

    // The dialog over the files; `act` works in it. The wrappers are saved
    // after OK with a change, as the pages do.
    INT_PTR Edit(const std::vector<fs::path>& files, const std::function<void(Dlg&)>& act, BOOL* changed = nullptr,
                 qm::import_export::EditingRights rights = {})
    {
        // The dialog is local, so each call begins with fresh fields and reads the files again. A
        // second Edit on the same file therefore sees what the first one saved and nothing else.
        Dlg dialog;
        for (const fs::path& file : files)
            EXPECT_NE(dialog.m_images.AddFromFile(file.c_str()), nullptr) << file;
        // Images and rights have to be in place before the dialog runs, because the groups are
        // already enabled or disabled by the time act looks at them.
        dialog.m_rights = rights;
        const INT_PTR result = RunModal<Dlg>(dialog, act);
        // Copied whatever the result is, so a caller can tell OK without a change from OK with
        // one.
        if (changed)
            *changed = dialog.m_changed;
        // Cancel, or OK with nothing changed, leaves the files untouched on disk. The checksum
        // comparison and the rejected-date cases depend on this. After a change all the images are
        // saved, not just selected ones.
        if (result == IDOK && dialog.m_changed) {
            for (INT_PTR i = 0; i < dialog.m_images.GetCount(); ++i) {
                EXPECT_TRUE(dialog.m_images[i]->Save());
            }
        }
        return result;
    }

    // Text goes through the control as typed input and replaces what was there; an empty text
    // leaves the field empty, which the date cases use to remove a date.
    static void Type(Dlg& dialog, UINT id, const std::string& text) { ClearAndType(Item(dialog, id), text); }
    static void ClickOk(Dlg& dialog) { ClickButton(Item(dialog, IDOK)); }

    // GoogleTest constructs a new fixture object for each test, so this folder belongs to a single
    // test and names such as a.dcm can be used again in another one.
    TempFolder folder{"qm-edit-info"};
};

// Fills in many fields at once and compares the saved file with a table of expressions. Eleven
// attributes change, yet one revision item is expected, because the item stands for the whole edit
// of an image and not for a single field.
TEST_F(EditImageInformationTest, TypedFieldsAreWrittenWithOneRevisionItemPerImage)
{
    // The mixed-case name shows that the dialog brings it to upper case on opening, and the
    // comment "old" is a marker that must not turn up in the revision later.
    const fs::path file = Write("one.dcm", {"PatientName=Doe^Jane", "PatientComments=old"});
    BOOL changed = FALSE;
    EXPECT_EQ(Edit({file},
                   [](Dlg& dialog) {
                       EXPECT_EQ(TextOf(Item(dialog, Dlg::IDC_LAST_NAME)), "DOE");
                       EXPECT_EQ(TextOf(Item(dialog, Dlg::IDC_FIRST_NAME)), "JANE");
                       // Surrounding blanks are dropped and letters raised: "  smith " and " john
                       // " are joined as SMITH^JOHN. The date parts 1981, 2 and 3 are padded to
                       // 19810203.
                       Type(dialog, Dlg::IDC_LAST_NAME, "  smith ");
                       Type(dialog, Dlg::IDC_FIRST_NAME, " john  ");
                       Type(dialog, Dlg::IDC_PATIENT_ID, "P-200");
                       Type(dialog, Dlg::IDC_BIRTH_YEAR, "1981");
                       Type(dialog, Dlg::IDC_BIRTH_MONTH, "2");
                       Type(dialog, Dlg::IDC_BIRTH_DAY, "3");
                       // Number fields keep their leading digits: "12a" becomes 12, "007" becomes
                       // 7, and "abc", which has none, becomes 0.
                       Type(dialog, Dlg::IDC_SERIES_NUMBER, "12a");
                       Type(dialog, Dlg::IDC_INSTANCE_NUMBER, "007");
                       Type(dialog, Dlg::IDC_ACQUISITION_NUMBER, "abc");
                       // A semicolon separates values, and the blank after it is dropped, so the
                       // description becomes the two values "first" and "second". In the comments
                       // it is also stored as a backslash, but that attribute's type is a single
                       // long text, so pydicom returns one string with the backslash in it.
                       Type(dialog, Dlg::IDC_STUDY_DESCRIPTION, "first; second");
                       Type(dialog, Dlg::IDC_PATIENT_COMMENTS, "new one;new two");
                       Type(dialog, Dlg::IDC_ACCESSION, "ACC9");
                       ClickOk(dialog);
                   },
                   &changed),
              IDOK);
    EXPECT_TRUE(changed);
    struct Expected {
        const char* expression;
        const char* value;
    };
    // SeriesDescription was not typed into and guards against an edit spilling over into other
    // fields. The content date must have moved away from 20240102; its new value is not pinned
    // down.
    const Expected expected[] = {
        {"d.PatientName", "SMITH^JOHN"},
        {"d.PatientID", "P-200"},
        {"d.PatientBirthDate", "19810203"},
        {"d.SeriesNumber", "12"},
        {"d.InstanceNumber", "7"},
        {"d.AcquisitionNumber", "0"},
        {"list(d.StudyDescription) if d['StudyDescription'].VM > 1 else d.StudyDescription", "['first', 'second']"},
        {"d.PatientComments", "new one\\new two"},
        {"d.AccessionNumber", "ACC9"},
        {"d.SeriesDescription", "Left"},
        {kRevisionCount, "1"},
        {"d.ContentDate != '20240102'", "True"},
    };
    std::vector<std::string> expressions;
    for (const Expected& e : expected)
        expressions.push_back(e.expression);
    // PydicomValues returns one row per file with the columns in the order of the expressions, so
    // the single file's row lines up with the expected table by index.
    const std::vector<std::string> values = PydicomValues({file}, expressions)[0];
    for (size_t i = 0; i < expressions.size(); ++i)
        EXPECT_EQ(values[i], expected[i].value) << expected[i].expression;
    // The revision holds the former values under their own tags: not the
    // comments, which keep none.
    const std::string revision = Dcmdump(file, "0400,0561");
    // The former name is searched for in upper case, since the revision records the name as it
    // stood after opening and not the Doe^Jane written to the file.
    EXPECT_NE(revision.find("[DOE^JANE]"), std::string::npos) << revision;  // as the dialog opened it
    EXPECT_NE(revision.find("19700101"), std::string::npos) << revision;
    EXPECT_EQ(revision.find("old"), std::string::npos) << revision;
    const std::string name = Dcmdump(file, "0010,0010");
    EXPECT_NE(name.find("[SMITH^JOHN]"), std::string::npos) << name;
}

// Separates two questions that are easily confused: whether the dialog reports a change, and
// whether that change leaves a revision item. Comments answer yes and no, a study ID yes and yes,
// and typing the name already there no to both.
TEST_F(EditImageInformationTest, UnchangedFieldsWriteNothingAndCommentsKeepNoRevision)
{
    struct Case {
        const char* name;
        std::function<void(Dlg&)> typing;
        bool changed;
        const char* revisions;
    };
    const Case cases[] = {
        {"nothing typed", [](Dlg&) {}, false, "0"},
        {"the same name typed again", [](Dlg& d) { Type(d, Dlg::IDC_LAST_NAME, "SMITH"); }, false, "0"},
        {"patient comments", [](Dlg& d) { Type(d, Dlg::IDC_PATIENT_COMMENTS, "a note"); }, true, "0"},
        {"image comments", [](Dlg& d) { Type(d, Dlg::IDC_IMAGE_COMMENTS, "x; y"); }, true, "0"},
        {"study ID", [](Dlg& d) { Type(d, Dlg::IDC_STUDY_ID, "77"); }, true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written inside the loop because the later cases alter the file; the checksum then
        // describes this round's untouched image.
        const fs::path file = Write("same.dcm", {});
        const std::string before = ShellOutput("md5sum " + file.string());
        // Starts as TRUE, the opposite of what the unchanged cases expect, so they pass only if
        // Edit really stores the dialog's flag.
        BOOL changed = TRUE;
        EXPECT_EQ(Edit({file},
                       [&](Dlg& dialog) {
                           c.typing(dialog);
                           ClickOk(dialog);
                       },
                       &changed),
                  IDOK);
        EXPECT_EQ(changed != FALSE, c.changed);
        EXPECT_EQ(Pydicom(file, kRevisionCount), c.revisions);
        // Comparing the whole file is stricter than comparing attributes: even a save that wrote
        // the same values back could show up as a different checksum.
        if (!c.changed) {
            EXPECT_EQ(ShellOutput("md5sum " + file.string()), before);
        }
    }
}

// Drives the checks that OK makes on the birth and study dates. A refused date must show one box,
// keep the dialog open and put the focus on the offending part; an accepted one must end the
// dialog and reach the file.
TEST_F(EditImageInformationTest, RejectedDatesKeepTheDialogOpenWithTheFieldFocused)
{
    struct Case {
        const char* field;  // which date: birth or study
        const char* year;
        const char* month;
        const char* day;
        const char* box;       // empty: accepted
        UINT focused;          // field focused after the box
        const char* written;   // the attribute afterwards, "absent" when removed
    };
    // An entirely empty birth date is accepted and removes the attribute, while an empty study
    // date is refused. The year is judged first: a lone month 5 is reported as a bad year. Days
    // are checked against the calendar, so 2023/2/30 fails on the day and the leap day 2024/2/29
    // passes. The two-digit year 99 is refused. Refused rows expect the standard date, since the
    // dialog is then cancelled.
    const Case cases[] = {
        {"birth", "", "", "", "", 0, "absent"},
        {"birth", "", "5", "", "Invalid Year Specified: An invalid year was specified for the patient DOB.  Please "
                                 "correct the date and then retry the operation",
         Dlg::IDC_BIRTH_YEAR, "19700101"},
        {"birth", "1990", "13", "1", "Invalid Month Specified: An invalid month was specified for the patient DOB.  "
                                     "Please correct the date and then retry the operation",
         Dlg::IDC_BIRTH_MONTH, "19700101"},
        {"birth", "1990", "1", "32", "Invalid Day Specified: An invalid day was specified for the patient DOB.  "
                                     "Please correct the date and then retry the operation",
         Dlg::IDC_BIRTH_DAY, "19700101"},
        {"birth", "2023", "2", "30", "Invalid Day Specified: An invalid day was specified for the patient DOB.  "
                                     "Please correct the date and then retry the operation",
         Dlg::IDC_BIRTH_DAY, "19700101"},
        {"birth", "2024", "2", "29", "", 0, "20240229"},
        {"birth", "99", "1", "1", "Invalid Year Specified: An invalid year was specified for the patient DOB.  Please "
                                  "correct the date and then retry the operation",
         Dlg::IDC_BIRTH_YEAR, "19700101"},
        {"study", "", "", "", "Invalid Year Specified: An invalid year was specified for the study date.  Please "
                              "correct the date and then retry the operation",
         Dlg::IDC_STUDY_YEAR, "20240102"},
        {"study", "2001", "2", "3", "", 0, "20010203"},
    };
    // Every case's file written by one start of pydicom and read by one at the end.
    std::vector<std::pair<fs::path, std::vector<std::string>>> images;
    for (size_t i = 0; i < std::size(cases); ++i)
        images.push_back({folder / ("dates-" + std::to_string(i) + ".dcm"), {}});
    WriteCorrectionImages(images);
    std::vector<fs::path> files;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.field) + " " + c.year + "/" + c.month + "/" + c.day);
        const fs::path& file = images[i].first;
        // Added before the edit so that files keeps the order of cases; the final loop finds a
        // case's values by the same index.
        files.push_back(file);
        const bool birth = std::string(c.field) == "birth";
        // Boxes of the previous case would otherwise be counted against this one.
        boxes.clear();
        INT_PTR result = Edit({file}, [&](Dlg& dialog) {
            Type(dialog, birth ? Dlg::IDC_BIRTH_YEAR : Dlg::IDC_STUDY_YEAR, c.year);
            Type(dialog, birth ? Dlg::IDC_BIRTH_MONTH : Dlg::IDC_STUDY_MONTH, c.month);
            Type(dialog, birth ? Dlg::IDC_BIRTH_DAY : Dlg::IDC_STUDY_DAY, c.day);
            // Focus is only seen in the active window.
            dialog.GetWidget()->activateWindow();
            EXPECT_TRUE(RunUntil([&] { return dialog.GetWidget()->isActiveWindow(); }, 5000));
            ClickOk(dialog);
            // An empty box text marks an accepted date. For a refused one the dialog is still
            // running after OK, so it has to be cancelled here to bring Edit back. The focus is
            // waited for, as it may arrive only once further events have been handled.
            if (*c.box) {
                EXPECT_FALSE(dialog.HasEnded());
                EXPECT_TRUE(RunUntil([&] { return CWnd::GetFocus() == &Item(dialog, c.focused); }, 3000));
                ClickButton(Item(dialog, IDCANCEL));
            }
        });
        EXPECT_EQ(result, *c.box ? IDCANCEL : IDOK);
        if (*c.box) {
            // Fatal on purpose, because the next line reads the first element and needs the list
            // not to be empty.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.box);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
    const auto written =
        PydicomValues(files, {"d.PatientBirthDate if 'PatientBirthDate' in d else 'absent'",
                              "d.StudyDate if 'StudyDate' in d else 'absent'"});
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.field) + " " + c.year + "/" + c.month + "/" + c.day);
        const bool birth = std::string(c.field) == "birth";
        // Both dates are read for each file, and the case picks its own column: 0 for birth, 1 for
        // study.
        EXPECT_EQ(written[i][birth ? 0 : 1], c.written);
    }
}

// Selections wider than one series or study switch off the groups whose values cannot be shared.
// The first half has one study with two series, the second half two studies of one patient.
TEST_F(EditImageInformationTest, MultipleSelectionGroupsDecideWhatIsWritten)
{
    // Two images of one study: the study fields are editable, the image
    // fields are not, and the study description reaches both.
    const fs::path a = Write("a.dcm", {"InstanceNumber=1"});
    // Only the series UID is made different here; the study UID stays the standard one, which is
    // what makes this a single study with several series.
    const fs::path b = Write("b.dcm", {"InstanceNumber=2", "SeriesInstanceUID=1.2.826.0.1.3680043.9.7777.40.2"});
    EXPECT_EQ(Edit({a, b},
                   [](Dlg& dialog) {
                       EXPECT_FALSE(dialog.HasMultipleStudies());
                       EXPECT_TRUE(dialog.HasMultipleSeries());
                       EXPECT_TRUE(dialog.HasMultipleImages());
                       EXPECT_TRUE(Item(dialog, Dlg::IDC_STUDY_DESCRIPTION).IsWindowEnabled());
                       EXPECT_FALSE(Item(dialog, Dlg::IDC_SERIES_NUMBER).IsWindowEnabled());
                       EXPECT_FALSE(Item(dialog, Dlg::IDC_INSTANCE_NUMBER).IsWindowEnabled());
                       EXPECT_FALSE(Item(dialog, Dlg::IDC_ROTATE).IsWindowEnabled());
                       EXPECT_FALSE(Item(dialog, Dlg::IDC_GHOSTED).IsWindowEnabled());
                       const std::string header = TextOf(Item(dialog, Dlg::IDC_HEADER));
                       EXPECT_NE(header.find("Series UID: <Multiple Series Selected>"), std::string::npos);
                       EXPECT_NE(header.find("Image UID: <Multiple Images Selected>"), std::string::npos);
                       Type(dialog, Dlg::IDC_STUDY_DESCRIPTION, "Panoramic");
                       ClickOk(dialog);
                   }),
              IDOK);
    const auto written = PydicomValues({a, b}, {"d.StudyDescription", kRevisionCount, "d.InstanceNumber"});
    // Each image carries its own revision item for the shared edit, so the count is 1 in both rows
    // and not 2 in one of them.
    for (const std::vector<std::string>& values : written) {
        EXPECT_EQ(values[0], "Panoramic");
        EXPECT_EQ(values[1], "1");
    }
    // The disabled instance number field must not be written back: the second image keeps 2 and
    // does not take the first image's 1.
    EXPECT_EQ(written[1][2], "2");

    // Images of two studies: the study group is off and no study attribute
    // is written, though the patient name reaches both.
    const fs::path c = Write("c.dcm", {"StudyDescription=One"});
    const fs::path d = Write("d.dcm", {"StudyDescription=Two", "StudyInstanceUID=1.2.826.0.1.3680043.9.7777.41",
                                       "StudyDate=20200101"});
    EXPECT_EQ(Edit({c, d},
                   [](Dlg& dialog) {
                       EXPECT_TRUE(dialog.HasMultipleStudies());
                       EXPECT_FALSE(Item(dialog, Dlg::IDC_STUDY_DESCRIPTION).IsWindowEnabled());
                       EXPECT_FALSE(Item(dialog, Dlg::IDC_NEW_STUDY_UID).IsWindowEnabled());
                       // Only the first name is typed; the last name comes from the field as the
                       // dialog filled it, which gives SMITH^JIM in the second image as well.
                       Type(dialog, Dlg::IDC_FIRST_NAME, "jim");
                       ClickOk(dialog);
                   }),
              IDOK);
    const auto kept = PydicomValues({c, d}, {"d.StudyDescription", "d.StudyDate", "d.PatientName"});
    EXPECT_EQ(kept[0][0], "One");
    EXPECT_EQ(kept[1][0], "Two");
    EXPECT_EQ(kept[1][1], "20200101");
    EXPECT_EQ(kept[1][2], "SMITH^JIM");
}

// Withdrawing the patient and image type rights must disable those groups alone. The study,
// acquisition and image operation controls stay enabled because a default EditingRights allows
// them. The dialog is cancelled, so nothing is saved.
TEST_F(EditImageInformationTest, RightsTurnTheirGroupsOff)
{
    qm::import_export::EditingRights rights;
    rights.patient = FALSE;
    rights.imageType = FALSE;
    const fs::path file = Write("rights.dcm", {});
    Edit(
        {file},
        [](Dlg& dialog) {
            EXPECT_FALSE(Item(dialog, Dlg::IDC_PATIENT_ID).IsWindowEnabled());
            EXPECT_FALSE(Item(dialog, Dlg::IDC_CORRECT_FROM_DATABASE).IsWindowEnabled());
            EXPECT_FALSE(Item(dialog, Dlg::IDC_ORIGINAL).IsWindowEnabled());
            EXPECT_TRUE(Item(dialog, Dlg::IDC_STUDY_ID).IsWindowEnabled());
            EXPECT_TRUE(Item(dialog, Dlg::IDC_ACQUISITION_YEAR).IsWindowEnabled());
            EXPECT_TRUE(Item(dialog, Dlg::IDC_ROTATE).IsWindowEnabled());
            ClickButton(Item(dialog, IDCANCEL));
        },
        nullptr, rights);
}

// Clicks the type boxes as toggles and checks the resulting list of values, where the position of
// a value matters as much as its text.
TEST_F(EditImageInformationTest, ImageTypeBoxesWriteTheirValues)
{
    struct Case {
        const char* imageType;
        std::vector<UINT> clicks;
        const char* written;
        const char* revisions;
    };
    // RETAKEN and GHOSTED belong in the fourth value, so a missing third one is filled with an
    // empty text. They exclude each other: clicking Retaken and then Ghosted leaves GHOSTED.
    // Clearing Ghosted also drops the empty filler, which brings the list back to two values.
    // Clearing Original and Primary writes DERIVED and SECONDARY and keeps AXIAL in third place.
    // No click means no revision.
    const Case cases[] = {
        {"ORIGINAL\\PRIMARY", {Dlg::IDC_RETAKEN}, "['ORIGINAL', 'PRIMARY', '', 'RETAKEN']", "1"},
        {"ORIGINAL\\PRIMARY", {Dlg::IDC_RETAKEN, Dlg::IDC_GHOSTED}, "['ORIGINAL', 'PRIMARY', '', 'GHOSTED']", "1"},
        {"ORIGINAL\\PRIMARY\\\\GHOSTED", {Dlg::IDC_GHOSTED}, "['ORIGINAL', 'PRIMARY']", "1"},
        {"ORIGINAL\\PRIMARY\\AXIAL", {Dlg::IDC_ORIGINAL, Dlg::IDC_PRIMARY}, "['DERIVED', 'SECONDARY', 'AXIAL']", "1"},
        {"ORIGINAL\\PRIMARY", {}, "['ORIGINAL', 'PRIMARY']", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imageType);
        const fs::path file = Write("type.dcm", {std::string("ImageType=") + c.imageType});
        Edit({file}, [&](Dlg& dialog) {
            for (UINT id : c.clicks)
                ClickButton(Item(dialog, id));
            ClickOk(dialog);
        });
        const std::vector<std::string> values = PydicomValues({file}, {"list(d.ImageType)", kRevisionCount})[0];
        EXPECT_EQ(values[0], c.written);
        EXPECT_EQ(values[1], c.revisions);
    }
}

// Clicks only gather pending operations; the pixels in the file change when OK is followed by the
// save. The result must depend on the gathered totals and not on the order of the clicks.
TEST_F(EditImageInformationTest, ImageOperationsReachThePixelsOnceInTheirFixedOrder)
{
    struct Case {
        const char* name;
        std::vector<UINT> clicks;
        PendingImageOperations pending;
        const char* expected;  // numpy over the original pixels `a`
        const char* operations;  // dcmdump of the revision's operations
    };
    // The pending values are rotation in degrees, invert, vertical flip and horizontal flip.
    // Rotation is applied before the flips, even if the flip was clicked first. For the third case
    // that puts the original top left pixel, 0, at the top left again; flipping first and then
    // rotating would put 2300 there. Four quarter turns add up to 0 and two inversions cancel, so
    // the pixels stay as they were.
    const Case cases[] = {
        {"four rotations", {Dlg::IDC_ROTATE, Dlg::IDC_ROTATE, Dlg::IDC_ROTATE, Dlg::IDC_ROTATE}, {0, 0, 0, 0}, "a", ""},
        {"two inversions", {Dlg::IDC_INVERT, Dlg::IDC_INVERT}, {0, 0, 0, 0}, "a", ""},
        {"flip then rotate", {Dlg::IDC_FLIP_HORIZONTAL, Dlg::IDC_ROTATE}, {90, 0, 0, 1},
         "np.fliplr(np.rot90(a, -1))", "Flip"},
        {"rotate twice, flip vertically", {Dlg::IDC_ROTATE, Dlg::IDC_FLIP_VERTICAL, Dlg::IDC_ROTATE}, {180, 0, 1, 0},
         "np.flipud(np.rot90(a, 2))", "Rotat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Write("ops.dcm", {});
        BOOL changed = FALSE;
        EXPECT_EQ(Edit({file},
                       [&](Dlg& dialog) {
                           ASSERT_NE(dialog.GetPreviewImage(), nullptr);
                           for (UINT id : c.clicks)
                               ClickButton(Item(dialog, id));
                           EXPECT_EQ(dialog.GetPendingOperations().rotation, c.pending.rotation);
                           EXPECT_EQ(dialog.GetPendingOperations().invert, c.pending.invert);
                           EXPECT_EQ(dialog.GetPendingOperations().flipVertical, c.pending.flipVertical);
                           EXPECT_EQ(dialog.GetPendingOperations().flipHorizontal, c.pending.flipHorizontal);
                           ClickOk(dialog);
                       },
                       &changed),
                  IDOK);
        // An operation clicked counts as a change even when it cancels out.
        EXPECT_TRUE(changed);
        // The check has to be a single Python expression, so numpy comes in through __import__ and
        // the lambda gives it and the original pixels short names. The original is rebuilt as 4
        // rows by 6 columns holding 0, 100, 200 up to 2300. As no two pixels are equal, a wrong
        // turn or flip cannot go unnoticed, and a quarter turn must also change the shape to 6 by
        // 4.
        const std::vector<std::string> values =
            PydicomValues({file}, {std::string("__import__('numpy').array_equal(d.pixel_array, (lambda np, a: ") +
                                       c.expected + ")(__import__('numpy'), (__import__('numpy').arange(24, "
                                                    "dtype='uint16') * 100).reshape(4, 6)))",
                                   kRevisionCount})[0];
        EXPECT_EQ(values[0], "True");
        const std::string& revisions = values[1];
        // An empty operations text stands for a case that cancels out. It expects no revision
        // item, although the dialog reported a change and the image was saved.
        EXPECT_EQ(revisions, *c.operations ? "1" : "0");
    }
}

// The chart is enabled for IO and XC and disabled for PX and DX. The list alternates between the
// two kinds, starting from an image opened as IO, so each pick has to switch the state and a chart
// that ignored the modality would fail.
TEST_F(EditImageInformationTest, TheToothChartFollowsTheModality)
{
    const fs::path file = Write("teeth.dcm", {"Modality=IO"});
    Edit({file}, [](Dlg& dialog) {
        EXPECT_TRUE(dialog.GetToothChart().IsWindowEnabled());
        const struct {
            const char* modality;
            bool enabled;
        } cases[] = {{"PX", false}, {"XC", true}, {"DX", false}, {"IO", true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.modality);
            PickComboText(dialog.GetModalityList(), c.modality);
            EXPECT_EQ(dialog.GetToothChart().IsWindowEnabled() != FALSE, c.enabled);
        }
        // The loop ends on IO, the value already in the file. Picking PX makes a real change for
        // OK to write and for the revision count to show.
        PickComboText(dialog.GetModalityList(), "PX");
        ClickOk(dialog);
    });
    EXPECT_EQ(Pydicom(file, "d.Modality"), "PX");
    EXPECT_EQ(Pydicom(file, kRevisionCount), "1");
}

TEST_F(EditImageInformationTest, NewUidsAreAskedForAndValid)
{
    const fs::path file = Write("uids.dcm", {});
    // One reply per box: the first request for a study UID is declined and must leave the field
    // alone, the second is accepted, and the last one accepts the new series UID.
    answers = {IDNO, IDYES, IDYES};
    Edit({file}, [](Dlg& dialog) {
        ClickButton(Item(dialog, Dlg::IDC_NEW_STUDY_UID));
        EXPECT_EQ(TextOf(Item(dialog, Dlg::IDC_STUDY_UID)), "1.2.826.0.1.3680043.9.7777.40");
        ClickButton(Item(dialog, Dlg::IDC_NEW_STUDY_UID));
        ClickButton(Item(dialog, Dlg::IDC_NEW_SERIES_UID));
        ClickOk(dialog);
    });
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].rfind("Generate New Series UID: Are you sure that you want to create a new Series UID", 0), 0u);
    const std::string study = Pydicom(file, "d.StudyInstanceUID");
    const std::string series = Pydicom(file, "d.SeriesInstanceUID");
    EXPECT_NE(study, "1.2.826.0.1.3680043.9.7777.40");
    // DICOM limits a UID to 64 characters. The dump further down must carry no warning mark
    // either, as dcmdump prefixes its warnings with "W: ".
    EXPECT_LE(series.size(), 64u);
    EXPECT_EQ(series.substr(series.size() - 2), ".1");
    EXPECT_EQ(ShellOutput("dcmdump -dc +P 0020,000e " + file.string()).find("W: "), std::string::npos);
}

// OK on an ID without the site's prefix asks a question with three outcomes: Yes puts the prefix
// in front, No saves the ID as it is, and Cancel returns to the dialog with nothing written.
TEST_F(EditImageInformationTest, APrefixAcceptedGoesIntoTheFieldBeforeAnythingIsWritten)
{
    theConfiguration.m_patientIdPrefix = "QM";
    theConfiguration.m_patientIdPrefixFormat = "QM";
    // If the two settings did not form a valid rule, no question would be asked and the cases
    // below would fail for an unclear reason, so this stops the test first.
    ASSERT_TRUE(IsPatientIDPrefixRuleDefined());
    struct Case {
        int answer;
        INT_PTR result;
        const char* written;
    };
    const Case cases[] = {{IDYES, IDOK, "QM"}, {IDNO, IDOK, "P-100"}, {IDCANCEL, IDCANCEL, "P-100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const fs::path file = Write("prefix.dcm", {});
        answers = {c.answer};
        boxes.clear();
        EXPECT_EQ(Edit({file},
                       [&](Dlg& dialog) {
                           ClickOk(dialog);
                           // After Yes or No the dialog has ended by itself. After the Cancel
                           // reply it is still open and needs its own Cancel button, which gives
                           // the IDCANCEL result.
                           if (!dialog.HasEnded())
                               ClickButton(Item(dialog, IDCANCEL));
                       }),
                  c.result);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0], "The Patient ID Does Not Begin With A Prefix: Did you want to prepend this site's Patient "
                            "ID Prefix to the ID number?");
        const std::string id = Pydicom(file, "d.PatientID");
        // Searching backwards from position 0 finds a match only at the very start, so this is a
        // "begins with" test. After Yes the old number must still follow the prefix.
        EXPECT_EQ(id.rfind(c.written, 0), 0u) << id;
        if (c.answer == IDYES) {
            EXPECT_NE(id.find("P-100"), std::string::npos) << id;
        }
    }
}

// Three patients share the standard study UID. Answering Yes to the split keeps that UID for the
// first patient and gives the second and third new ones, which must also differ from each other.
TEST_F(EditImageInformationTest, ASharedStudySplitGivesEachFurtherPatientItsOwnStudy)
{
    const fs::path a = Write("a.dcm", {"PatientName=Smith^John", "PatientID=1"});
    const fs::path b = Write("b.dcm", {"PatientName=Jones^Ann", "PatientID=2"});
    const fs::path c = Write("c.dcm", {"PatientName=Brown^Bob", "PatientID=3"});
    answers = {IDYES};
    // The split ends the dialog before it shows; the caller saves.
    Dlg dialog;
    for (const fs::path& file : {a, b, c})
        ASSERT_NE(dialog.m_images.AddFromFile(file.c_str()), nullptr);
    // DoModal is called directly instead of through Edit, since the dialog returns OK before there
    // is a window for an act to work in. The saving that Edit would do is therefore repeated
    // below.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.m_changed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Multiple Patient Study Detected: More than one patient has been stored under this "
                             "study UID.",
                             0),
              0u);
    for (INT_PTR i = 0; i < dialog.m_images.GetCount(); ++i)
        ASSERT_TRUE(dialog.m_images[i]->Save());
    const std::string uidA = Pydicom(a, "d.StudyInstanceUID");
    const std::string uidB = Pydicom(b, "d.StudyInstanceUID");
    const std::string uidC = Pydicom(c, "d.StudyInstanceUID");
    EXPECT_EQ(uidA, "1.2.826.0.1.3680043.9.7777.40");
    EXPECT_NE(uidB, uidA);
    EXPECT_NE(uidC, uidA);
    // Within one second the time-stamped form gave both the same UID.
    EXPECT_NE(uidB, uidC);
}

// Adds a running audit trail to the dialog tests. The port is left to the test, because it is
// known only once the listener has started.
class EditImageInformationAuditTest : public EditImageInformationTest {
protected:
    void SetUp() override
    {
        EditImageInformationTest::SetUp();
        // A failure or skip in the base SetUp returns from that function alone, so it has to be
        // asked about here before going on with the audit settings.
        if (HasFatalFailure() || IsSkipped())
            return;
        theConfiguration.m_enableAuditTrails = 1;
        theConfiguration.m_auditTrailMode = 0;
        theConfiguration.m_auditTrailAddress = "127.0.0.1";
        theConfiguration.m_showAuditTrailWindow = 0;
        // The queue gets a cache file in the test's data folder and is emptied, since events left
        // from earlier would be sent too and spoil the exact packet count.
        theAuditTrailSendQueue.SetCachePath((data / "WS_AuditTrailCache.DAT").c_str());
        theAuditTrailSendQueue.Clear();
    }
    void TearDown() override
    {
        // Undone in reverse: the trail stops first, then its queue is emptied, and the base class
        // cleans up last. GoogleTest runs this after a failed assertion as well.
        theAuditTrail.Stop();
        theAuditTrailSendQueue.Clear();
        EditImageInformationTest::TearDown();
    }
};

// Expects an opening event for each image and a second event, listing the changes, for each image
// that was changed: two images with two events and one with a single event make five packets.
TEST_F(EditImageInformationAuditTest, EachImageIsAuditedWithItsChanges)
{
    // The order matters: the listener must have its port before the trail starts, and the trail
    // must be active before the first dialog opens.
    AuditListener listener("read");
    ASSERT_GT(listener.Port(), 0) << listener.Output();
    theConfiguration.m_auditTrailPort = listener.Port();
    ASSERT_TRUE(theAuditTrail.Start());
    ASSERT_TRUE(RunUntil([] { return theAuditTrail.IsActive() != FALSE; }, 20000)) << listener.Output();

    // The SOP instance UIDs are set apart explicitly because the packets are told from one another
    // by the UID at the start of their text.
    const fs::path a = Write("a.dcm", {"SOPInstanceUID=1.2.826.0.1.3680043.9.7777.50.1"});
    const fs::path b = Write("b.dcm", {"SOPInstanceUID=1.2.826.0.1.3680043.9.7777.50.2"});
    Edit({a, b}, [](Dlg& dialog) {
        Type(dialog, Dlg::IDC_REFERRING, "Good^Doctor");
        ClickOk(dialog);
    });
    // Unchanged: the opening event only.
    const fs::path c = Write("c.dcm", {"SOPInstanceUID=1.2.826.0.1.3680043.9.7777.50.3"});
    Edit({c}, [](Dlg& dialog) { ClickOk(dialog); });

    // Events arrive asynchronously, so the test waits for at least five and then insists on
    // exactly five; the fatal check also protects the indexing below. Both events of the first
    // image come before those of the second.
    ASSERT_TRUE(RunUntil([&] { return listener.Packets().size() >= 5; }, 30000)) << listener.Output();
    const std::vector<Packet> packets = listener.Packets();
    ASSERT_EQ(packets.size(), 5u) << listener.Output();
    for (const Packet& packet : packets)
        EXPECT_EQ(packet.type, "2");
    EXPECT_EQ(packets[0].text, "1.2.826.0.1.3680043.9.7777.50.1");
    EXPECT_EQ(packets[1].text.rfind("1.2.826.0.1.3680043.9.7777.50.1: changes '", 0), 0u) << packets[1].text;
    EXPECT_NE(packets[1].text.find("OriginalValue(Who^Doctor)"), std::string::npos) << packets[1].text;
    EXPECT_EQ(packets[2].text, "1.2.826.0.1.3680043.9.7777.50.2");
    EXPECT_EQ(packets[3].text.rfind("1.2.826.0.1.3680043.9.7777.50.2: changes '", 0), 0u) << packets[3].text;
    // Only the first image's name is brought to the program's form when the
    // dialog opens; the second's takes the typed form as a change.
    EXPECT_NE(packets[3].text.find("PatientName"), std::string::npos) << packets[3].text;
    EXPECT_EQ(packets[4].text, "1.2.826.0.1.3680043.9.7777.50.3");
}

// The first dialog changes the study ID from 1 to 42 and saves; the second opens the same file and
// must list that edit with the user, the tag and the former value 1.
TEST_F(EditImageInformationTest, RevisionsOfEarlierEditsAreListedAndTheWindowIsShown)
{
    const fs::path file = Write("history.dcm", {"Modality=IO"});
    Edit({file}, [](Dlg& dialog) {
        Type(dialog, Dlg::IDC_STUDY_ID, "42");
        ClickOk(dialog);
    });
    Edit({file}, [](Dlg& dialog) {
        const std::string revisions = TextOf(Item(dialog, Dlg::IDC_REVISIONS));
        EXPECT_NE(revisions.find(" - User(" + std::string(GetCurrentUserName().GetString()) + ") - (0020:0010) - StudyID - OriginalValue(1)"), std::string::npos) << revisions;
        EXPECT_NE(revisions.find("OriginalValue(1)"), std::string::npos) << revisions;
        // The picture is drawn only when the environment variable names a folder, and while the
        // dialog is still open with its revision list filled. An ordinary test run writes no
        // picture.
        if (const char* docs = std::getenv("QM_IMPORT_EXPORT_DOC_DIR")) {
            EXPECT_TRUE(
                qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/edit-image-information-revisions.png"));
        }
        ClickButton(Item(dialog, IDCANCEL));
    });
}

}  // namespace
}  // namespace qm::test::edit_image_information_dlg_test
