/*
 * Runs the dialog that edits the patient, study, series and image data of the images in m_images.
 * OnInitDialog fills the lists, InitializeImages asks its questions, and LoadFields shows the
 * first image's values. OK leads to ApplyChanges, which runs ApplyToImage on a scratch copy and
 * then on each image. The Apply methods write only values that differ from the dataset, set
 * m_imageChanged and gather the previous values in m_revision for the audit trail. Rotations,
 * flips and inversion show in the preview at once but reach the pixels only on OK.
 */
#include "import_export/edit_image_information_dlg.h"

#include <QLineEdit>
#include <QWidget>

#include <cctype>
#include <cstdlib>

#include "capture/required_worklist_fields.h"
#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "databases/audit_trail_interface.h"
#include "databases/permissions.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_operations.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/modality_tables.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/person_names.h"
#include "dicom_adapters/revision_history.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_adapters/uid_generation.h"
#include "imaging/flips.h"
#include "imaging/image.h"
#include "imaging/rotate_custom.h"
#include "platform/ui/cursor.h"
#include "shell/patient_id_rules.h"
#include "shell/program_globals.h"
#include "shell/select_patient_dlg.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Each tag holds its DICOM group in the upper 16 bits and its element in the lower 16: 0x00100020
// is (0010,0020).
constexpr uint32_t kEditImageInformationDlgImageType = 0x00080008;
constexpr uint32_t kEditImageInformationDlgSopInstanceUid = 0x00080018;
constexpr uint32_t kEditImageInformationDlgStudyDate = 0x00080020;
constexpr uint32_t kEditImageInformationDlgSeriesDate = 0x00080021;
constexpr uint32_t kEditImageInformationDlgAcquisitionDate = 0x00080022;
constexpr uint32_t kEditImageInformationDlgAccession = 0x00080050;
constexpr uint32_t kEditImageInformationDlgModality = 0x00080060;
constexpr uint32_t kEditImageInformationDlgReferring = 0x00080090;
constexpr uint32_t kEditImageInformationDlgStudyDescription = 0x00081030;
constexpr uint32_t kEditImageInformationDlgSeriesDescription = 0x0008103E;
constexpr uint32_t kEditImageInformationDlgPatientName = 0x00100010;
constexpr uint32_t kEditImageInformationDlgPatientId = 0x00100020;
constexpr uint32_t kEditImageInformationDlgBirthDate = 0x00100030;
constexpr uint32_t kEditImageInformationDlgSex = 0x00100040;
constexpr uint32_t kEditImageInformationDlgOtherIds = 0x00101000;
constexpr uint32_t kBranch = 0x00101081;
constexpr uint32_t kSpecies = 0x00102201;
constexpr uint32_t kBreed = 0x00102292;
constexpr uint32_t kEditImageInformationDlgPatientComments = 0x00104000;
constexpr uint32_t kEditImageInformationDlgBodyPart = 0x00180015;
constexpr uint32_t kEditImageInformationDlgStudyUid = 0x0020000D;
constexpr uint32_t kEditImageInformationDlgSeriesUid = 0x0020000E;
constexpr uint32_t kEditImageInformationDlgStudyId = 0x00200010;
constexpr uint32_t kEditImageInformationDlgSeriesNumber = 0x00200011;
constexpr uint32_t kEditImageInformationDlgAcquisitionNumber = 0x00200012;
constexpr uint32_t kEditImageInformationDlgInstanceNumber = 0x00200013;
constexpr uint32_t kEditImageInformationDlgImageComments = 0x00204000;
// The event code of both audit calls: the one before an image is changed and the one that lists
// its changes.
constexpr DWORD kEditImageInformationEvent = 2;

// The position here is also the position in the combo box, as OnInitDialog adds the items in this
// order. LoadFields and OnCorrectFromDatabase select by the same index and count to 4, so a new
// item needs those loops changed too.
const char* const kEditImageInformationDlgSexItems[] = {"", "F", "M", "O"};

CString WindowText(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}

CString EditImageInformationDlgTrimmed(const CWnd& window)
{
    CString text = WindowText(window);
    text.Trim();
    return text;
}

// A selected item gives its list text. Only without a selection is the window text read, which is
// how a branch of service that is typed in, or loaded but not in the list, is picked up.
CString ComboText(const CComboBox& combo)
{
    CString text;
    const int selected = combo.GetCurSel();
    if (selected >= 0)
        combo.GetLBText(selected, text);
    else
        combo.GetWindowText(text);
    text.Trim();
    return text;
}

// The values of a multi-valued text as the edits show them: trimmed and
// joined with "; ". Long texts keep their values in one value, between
// backslashes.
CString NormaliseValues(const char* text)
{
    // The backslash is DICOM's separator between values. Turning it into ";" first lets one loop
    // split both forms: "a\b ;c" becomes "a;b ;c" and ends as "a; b; c".
    CString all(text);
    all.Replace("\\", ";");
    CString joined;
    int start = 0;
    for (;;) {
        const int end = all.Find(';', start);
        CString value = end < 0 ? all.Mid(start) : all.Mid(start, end - start);
        value.Trim();
        // An empty value keeps its place as long as a separator belongs to it: ";b" gives "; b",
        // not "b". Only a text with no value and no separator stays empty. Running the result
        // through the function again gives the same text, which ApplyText needs for its
        // comparison.
        if (!joined.IsEmpty() || !value.IsEmpty() || end >= 0) {
            if (start > 0)
                joined += "; ";
            joined += value;
        }
        if (end < 0)
            break;
        start = end + 1;
    }
    joined.Trim();
    return joined;
}

// The leading number of the text ("12a" 12, "abc" 0), printed as the field
// writes it.
CString LeadingNumber(const char* text)
{
    // Stops at the first character that is not a digit. Leading zeros are lost on the way: "007"
    // is read as 7 and printed as "7". The cast to unsigned char is needed because isdigit is
    // undefined for a negative char.
    unsigned long value = 0;
    for (const char* p = text; *p && std::isdigit(static_cast<unsigned char>(*p)); ++p)
        value = value * 10 + static_cast<unsigned long>(*p - '0');
    CString number;
    number.Format("%lu", value);
    return number;
}

// The month must be 1 to 12, because it indexes the table; ApplyDateFields checks it before it
// calls. Century years are leap years only when 400 divides them: February has 29 days in 2000 and
// 28 in 1900.
int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[month - 1];
}

void SetPrompt(CEdit& edit, const char* prompt)
{
    // A Qt placeholder is not part of the field's text, so a box that shows only its prompt still
    // reads as empty. An edit whose widget is not a QLineEdit gets no prompt.
    if (auto* line = qobject_cast<QLineEdit*>(edit.GetWidget()))
        line->setPlaceholderText(QString::fromUtf8(prompt));
}

void EnableAll(const std::vector<CWnd*>& windows, BOOL enable)
{
    for (CWnd* window : windows)
        window->EnableWindow(enable);
}

}  // namespace

// The caller fills m_images and m_rights between construction and DoModal, since OnInitDialog
// already works from both.
CEditImageInformationDlg::CEditImageInformationDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Edit Image Information");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU);
}

CEditImageInformationDlg::~CEditImageInformationDlg() = default;

// Places the controls at fixed pixel positions and enters most of them in one of the group
// vectors. UpdateControlStates switches a whole group at a time, so a new control must go into the
// group whose right governs it, or it stays enabled whatever the rights are. The groups hold bare
// pointers: to members of the dialog, and to labels that m_labels owns.
void CEditImageInformationDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD edit = child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    const DWORD dropList = child | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
    constexpr int kRow = 28, kLabel = 150, kField = 210, kHeight = 24;

    // The label is a heap object, so the pointer in the group and the returned one stay valid when
    // ownership moves to m_labels and when that vector grows.
    auto label = [&](const char* text, int x, int y, std::vector<CWnd*>& group) {
        auto made = std::make_unique<CStatic>();
        made->Create(text, child | SS_LEFT, CRect(x, y + 3, x + kLabel - 4, y + kHeight), this);
        group.push_back(made.get());
        CStatic* raw = made.get();
        m_labels.push_back(std::move(made));
        return raw;
    };
    auto field = [&](CEdit& control, UINT id, const char* text, int x, int y, std::vector<CWnd*>& group,
                     DWORD extra = 0) {
        label(text, x, y, group);
        control.Create(edit | extra, CRect(x + kLabel, y, x + kLabel + kField, y + kHeight), this, id);
        group.push_back(&control);
    };
    // Three boxes in one row: the year at 0 to 70 pixels from the left edge, the month at 75 to
    // 115 and the day at 120 to 160.
    auto date = [&](DateControls& controls, UINT year, UINT month, UINT day, const char* text, int x, int y,
                    std::vector<CWnd*>& group) {
        label(text, x, y, group);
        const int left = x + kLabel;
        controls.year.Create(edit, CRect(left, y, left + 70, y + kHeight), this, year);
        controls.month.Create(edit, CRect(left + 75, y, left + 115, y + kHeight), this, month);
        controls.day.Create(edit, CRect(left + 120, y, left + 160, y + kHeight), this, day);
        group.insert(group.end(), {&controls.year, &controls.month, &controls.day});
    };
    // Returns the label, so that a caller can enable it together with its list later on.
    auto combo = [&](CComboBox& control, UINT id, const char* text, int x, int y, std::vector<CWnd*>& group,
                     DWORD style) {
        CStatic* made = label(text, x, y, group);
        control.Create(style, CRect(x + kLabel, y, x + kLabel + kField, y + kHeight), this, id);
        group.push_back(&control);
        return made;
    };

    m_header.Create("", child | SS_LEFT, CRect(10, 10, 1090, 80), this, IDC_HEADER);

    // Patient.
    int x = 10, y = 90;
    label("Patient Information", x, y, m_patientGroup);
    y += kRow;
    field(m_patientId, IDC_PATIENT_ID, "Patient ID:", x, y, m_patientGroup);
    // From here on the argument y += kRow moves to the next row as part of the call. The order of
    // these calls is therefore the order on the screen, and a call taken out closes the gap.
    field(m_lastName, IDC_LAST_NAME, "Patient Last Name:", x, y += kRow, m_patientGroup);
    field(m_firstName, IDC_FIRST_NAME, "Patient First Name:", x, y += kRow, m_patientGroup);
    date(m_birth, IDC_BIRTH_YEAR, IDC_BIRTH_MONTH, IDC_BIRTH_DAY, "Patient Birth Date / Gender:", x, y += kRow,
         m_patientGroup);
    // Shares the row of the birth date: its boxes end 160 pixels into the field and the list
    // starts at 165, which leaves it 45 of the field's 210 pixels. That is why y is not advanced
    // here.
    m_sex.Create(dropList, CRect(x + kLabel + 165, y, x + kLabel + kField, y + kHeight), this, IDC_SEX);
    m_patientGroup.push_back(&m_sex);
    field(m_otherIds, IDC_OTHER_IDS, "Patient Other IDs:", x, y += kRow, m_patientGroup);
    field(m_patientComments, IDC_PATIENT_COMMENTS, "Patient Comments:", x, y += kRow, m_patientGroup);
    // The one list with CBS_DROPDOWN: it accepts typed text, so a branch that is not listed can be
    // shown and kept.
    combo(m_branch, IDC_BRANCH, "Patient Branch of Service:", x, y += kRow, m_patientGroup,
          child | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL);
    combo(m_species, IDC_SPECIES, "Patient Species:", x, y += kRow, m_patientGroup, dropList);
    // The label is remembered because FillBreedList switches it along with the list, apart from
    // the rest of the patient group.
    m_breedLabel = combo(m_breed, IDC_BREED, "Patient Breed:", x, y += kRow, m_patientGroup, dropList);
    m_correctFromDatabase.Create("Correct From Database", child | WS_TABSTOP,
                                 CRect(x + kLabel, y + kRow, x + kLabel + kField, y + kRow + 30), this,
                                 IDC_CORRECT_FROM_DATABASE);
    m_patientGroup.push_back(&m_correctFromDatabase);

    // Study.
    x = 380, y = 90;
    label("Study Information", x, y, m_studyGroup);
    y += kRow;
    field(m_accession, IDC_ACCESSION, "Accession:", x, y, m_studyGroup);
    date(m_studyDate, IDC_STUDY_YEAR, IDC_STUDY_MONTH, IDC_STUDY_DAY, "Study Date:", x, y += kRow, m_studyGroup);
    field(m_studyId, IDC_STUDY_ID, "Study ID:", x, y += kRow, m_studyGroup);
    field(m_referring, IDC_REFERRING, "Referring Doctor:", x, y += kRow, m_studyGroup);
    field(m_studyDescription, IDC_STUDY_DESCRIPTION, "Study Description:", x, y += kRow, m_studyGroup);
    // Read-only, so the UID changes only through the New button, which asks first. The series UID
    // below follows the same rule.
    field(m_studyUid, IDC_STUDY_UID, "Study UID:", x, y += kRow, m_studyGroup, ES_READONLY);
    m_newStudyUid.Create("New", child | WS_TABSTOP, CRect(x + kLabel + kField + 4, y, x + kLabel + kField + 50, y + kHeight),
                         this, IDC_NEW_STUDY_UID);
    m_studyGroup.push_back(&m_newStudyUid);

    // Series.
    y += kRow + 10;
    label("Series Information", x, y, m_seriesGroup);
    field(m_seriesNumber, IDC_SERIES_NUMBER, "Series Number:", x, y += kRow, m_seriesGroup);
    date(m_seriesDate, IDC_SERIES_YEAR, IDC_SERIES_MONTH, IDC_SERIES_DAY, "Series Date:", x, y += kRow,
         m_seriesGroup);
    field(m_seriesDescription, IDC_SERIES_DESCRIPTION, "Series Description:", x, y += kRow, m_seriesGroup);
    field(m_seriesUid, IDC_SERIES_UID, "Series UID:", x, y += kRow, m_seriesGroup, ES_READONLY);
    m_newSeriesUid.Create("New", child | WS_TABSTOP,
                          CRect(x + kLabel + kField + 4, y, x + kLabel + kField + 50, y + kHeight), this,
                          IDC_NEW_SERIES_UID);
    m_seriesGroup.push_back(&m_newSeriesUid);

    // Image.
    x = 800, y = 90;
    label("Image Information", x, y, m_imageGroup);
    y += kRow;
    label("Modality:", x, y, m_imageGroup);
    m_modality.Create(dropList, CRect(x + kLabel, y, x + kLabel + kField, y + kHeight), this, IDC_MODALITY);
    m_imageGroup.push_back(&m_modality);
    // In a group of its own, because the acquisition date depends on the takenDates right and not
    // on the information right of the fields around it.
    date(m_acquisitionDate, IDC_ACQUISITION_YEAR, IDC_ACQUISITION_MONTH, IDC_ACQUISITION_DAY, "Acquisition Date:", x,
         y += kRow, m_acquisitionGroup);
    field(m_instanceNumber, IDC_INSTANCE_NUMBER, "Instance Number:", x, y += kRow, m_imageGroup);
    field(m_acquisitionNumber, IDC_ACQUISITION_NUMBER, "Acquisition Number:", x, y += kRow, m_imageGroup);
    field(m_imageComments, IDC_IMAGE_COMMENTS, "Image Comments:", x, y += kRow, m_imageGroup);
    y += kRow;
    const struct {
        CButton* box;
        UINT id;
        const char* text;
    } types[] = {{&m_original, IDC_ORIGINAL, "Original"},
                 {&m_primary, IDC_PRIMARY, "Primary"},
                 {&m_ghosted, IDC_GHOSTED, "Ghosted"},
                 {&m_retaken, IDC_RETAKEN, "Retaken"}};
    // The boxes are 90 pixels wide and 92 apart: from x = 800 they start at 800, 892, 984 and
    // 1076, and the last ends at 1166, inside the dialog's width of 1185.
    for (int i = 0; i < 4; ++i) {
        types[i].box->Create(types[i].text, child | WS_TABSTOP | BS_AUTOCHECKBOX,
                             CRect(x + i * 92, y, x + i * 92 + 90, y + kHeight), this, types[i].id);
        m_typeGroup.push_back(types[i].box);
    }
    combo(m_bodyPart, IDC_BODY_PART, "Body Part Examined", x, y += kRow, m_imageGroup, dropList);
    label("Image Teeth:", x, y += kRow, m_imageGroup);
    // In no group: UpdateControlStates enables the chart by name, and OnModalityChanged then
    // decides again by the modality.
    m_teethChart.Create(nullptr, "", child, CRect(x, y + kRow, x + 360, y + kRow + 170), this, IDC_TEETH);

    label("Image:", 380, 460, m_operationsGroup);
    m_preview.Create(CRect(380, 488, 640, 700), this, IDC_PREVIEW, child, WS_EX_CLIENTEDGE);
    m_operationsGroup.push_back(&m_preview);
    const struct {
        CButton* button;
        UINT id;
        const char* text;
    } operations[] = {{&m_rotate, IDC_ROTATE, "Rotate"},
                      {&m_invert, IDC_INVERT, "Invert"},
                      {&m_flipVertical, IDC_FLIP_VERTICAL, "Flip Vertical"},
                      {&m_flipHorizontal, IDC_FLIP_HORIZONTAL, "Flip Horizontal"}};
    for (int i = 0; i < 4; ++i) {
        operations[i].button->Create(operations[i].text, child | WS_TABSTOP,
                                     CRect(650, 488 + i * 36, 780, 518 + i * 36), this, operations[i].id);
        m_operationsGroup.push_back(operations[i].button);
    }

    std::vector<CWnd*> revisionsHeading;
    label("Revisions:", 10, 460, revisionsHeading);
    m_imageGroup.insert(m_imageGroup.end(), revisionsHeading.begin(), revisionsHeading.end());
    // Left out of the groups, unlike its heading, so the history stays enabled for scrolling when
    // the image fields are disabled. ES_READONLY keeps its text from being edited.
    m_revisions.Create(child | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL,
                       CRect(10, 488, 370, 700), this, IDC_REVISIONS);

    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(960, 720, 1060, 756), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, CRect(1070, 720, 1170, 756), this, IDCANCEL);
    // SWP_NOMOVE makes the two zeros meaningless: only the size is set.
    SetWindowPos(nullptr, 0, 0, 1185, 770, SWP_NOMOVE | SWP_NOZORDER);
}

// The lists must be filled before InitializeImages, because LoadFields selects the first image's
// values in them. The order of species before breed matters as well, since the breed list is built
// from the selected species.
BOOL CEditImageInformationDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (DateControls* date : {&m_birth, &m_studyDate, &m_seriesDate, &m_acquisitionDate}) {
        SetPrompt(date->year, "YYYY");
        SetPrompt(date->month, "MM");
        SetPrompt(date->day, "DD");
    }
    for (const char* item : kEditImageInformationDlgSexItems)
        m_sex.AddString(item);

    // The tooth chart edits the dialog's record and says when the operator
    // changed it.
    m_teethDefinition = theTeethDefinition();
    m_teethChart.owner = this;
    m_teethChart.clickSelects = TRUE;
    // Every notification is switched off first, so that the release of the mouse button is the
    // only one that reaches the dialog. It arrives in WindowProc as WM_USER.
    for (auto& notification : m_teethChart.notify)
        notification.message = 0;
    m_teethChart.notify[COCTRLPToothSelectionControl::kNotifyButtonUp] = {WM_USER, 1};
    m_teethChart.SetTeethDefinition(&m_teethDefinition);

    FillSpeciesList();
    FillBranchOfServiceList();
    // No species is selected yet, so this leaves the breed list with its blank item alone, and
    // disabled.
    OnSpeciesChanged();
    // FALSE means that the user declined to edit several patients at once, and the dialog closes
    // as if cancelled.
    if (!InitializeImages()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    return TRUE;
}

// Works out what the images have in common, asks about mixed patients and then shows the data.
// Returns FALSE only when the user declines; the split of a shared study closes the dialog itself
// and returns TRUE.
BOOL CEditImageInformationDlg::InitializeImages()
{
    CWaitCursor wait;
    // These four flags decide twice: in UpdateControlStates which fields can be edited, and in
    // ApplyToImage which fields are written.
    m_multiplePatients = m_images.HasMultiplePatients(TRUE);
    m_multipleStudies = m_images.HasMultipleStudies();
    m_multipleSeries = m_images.HasMultipleSeries();
    m_multipleImages = m_images.GetCount() > 1;

    if (m_images.StudySharedByPatients(TRUE) &&
        OSPMessageBoxYesNo(OSPTranslate("Multiple Patient Study Detected"), "%s",
                           OSPTranslate("More than one patient has been stored under this study UID.  Should this "
                                        "study be broken into separate studies for each of the patients contained in "
                                        "it?\n\nCAUTION: You should only choose to break up the study now if you "
                                        "selected the entire study and/or series.")
                               .GetString())) {
        // The split is the whole edit in this case. EndDialog goes past OnOK and ApplyChanges, so
        // no field is read, and m_changed tells the caller that there is something to write. The
        // TRUE below matters: on FALSE OnInitDialog would end the dialog again with IDCANCEL.
        m_images.SeparateSharedStudies(TRUE);
        m_changed = TRUE;
        EndDialog(IDOK);
        return TRUE;
    }
    if (m_multiplePatients &&
        !OSPMessageBoxYesNo(OSPTranslate("Multiple Patients Selected"), "%s",
                           OSPTranslate("More than one patient has been selected for editing.  Are you sure you want "
                                        "to change the information for more than one patient at the same time?")
                               .GetString()))
        return FALSE;

    for (INT_PTR i = 0; i < m_images.GetCount(); ++i)
        m_images[i]->LoadImages(nullptr);

    // The chart's animal comes from the first breed the images name.
    if (const DicomCodeEntry* breed = FindBreedEntryByDescription(m_images.GetFirstBreed())) {
        const int kind = GetSpeciesKind(GetSpeciesCodeOfBreed(breed));
        // Without a known kind the chart keeps the species it has.
        if (kind > 0)
            m_teethChart.SetSpecies(static_cast<UINT>(kind));
    }
    // Only a single image is previewed, and as a clone: the buttons replace m_previewImage again
    // and again, while the wrapper's own frame stays as loaded until OK.
    if (m_images.GetCount() == 1) {
        if (COIPImage* first = m_images[0]->GetFrameImage(0)) {
            m_previewImage.reset(first->Clone(TRUE));
            m_preview.SetAutoFit(TRUE);
            m_preview.SetImage(m_previewImage.get(), nullptr, TRUE, FALSE);
            m_preview.ZoomToFit();
        }
    }
    UpdateHeaderText();
    // Must come before LoadFields. That call reaches FillBreedList and OnModalityChanged, which
    // narrow what is enabled here: the breed list without breeds and the chart for a modality that
    // is not dental. In the other order the group calls would enable the breed list again, and the
    // chart too.
    UpdateControlStates();
    LoadFields();
    return TRUE;
}

// Describes the selection in up to four lines. A value shared by the images is read from the first
// one; where they differ, a fixed text takes its place, because the first image's value would not
// hold for the others.
void CEditImageInformationDlg::UpdateHeaderText()
{
    CKoDicomImageWrapper* first = m_images.GetCount() > 0 ? m_images[0] : nullptr;
    auto value = [&](uint32_t tag) { return first ? GetDicomString(*first, tag) : CString(); };
    CStringArray lines;
    CString line;
    // A missing name drops the line altogether, while the three UID lines below are shown even
    // when their value is empty.
    if (m_multiplePatients)
        lines.Add(OSPTranslate("Patient: <Multiple Patients Selected>"));
    else if (const CString name = value(kEditImageInformationDlgPatientName); !name.IsEmpty()) {
        line.Format(OSPTranslate("Patient: %s"), name.GetString());
        lines.Add(line);
    }
    // Takes the texts untranslated and translates the chosen one, so many and one must both be
    // known to the translator as they are written in the calls.
    auto add = [&](BOOL multiple, const char* many, const char* one, uint32_t tag) {
        if (multiple) {
            lines.Add(OSPTranslate(many));
        } else {
            line.Format(OSPTranslate(one), value(tag).GetString());
            lines.Add(line);
        }
    };
    add(m_multipleStudies, "Study UID: <Multiple Studies Selected>", "Study UID: %s", kEditImageInformationDlgStudyUid);
    add(m_multipleSeries, "Series UID: <Multiple Series Selected>", "Series UID: %s", kEditImageInformationDlgSeriesUid);
    add(m_multipleImages, "Image UID: <Multiple Images Selected>", "Image UID: %s", kEditImageInformationDlgSopInstanceUid);
    CString text;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        // The line break goes in front of each line but the first, so the text does not end with
        // an empty line.
        if (!text.IsEmpty())
            text += "\r\n";
        text += lines[i];
    }
    m_header.SetWindowText(text);
}

// A field needs both its right and a selection that agrees on it. With three images of one series
// the patient, study and series groups can be edited, while the image, date, type and operation
// groups are off because they belong to one image. The patient group asks for the right alone, so
// that one patient can be given to several images.
void CEditImageInformationDlg::UpdateControlStates()
{
    const BOOL single = !m_multipleImages;
    EnableAll(m_patientGroup, m_rights.patient);
    EnableAll(m_studyGroup, m_rights.information && !m_multipleStudies);
    EnableAll(m_seriesGroup, m_rights.information && !m_multipleSeries);
    EnableAll(m_imageGroup, m_rights.information && single);
    EnableAll(m_acquisitionGroup, m_rights.takenDates && single);
    EnableAll(m_operationsGroup, m_rights.imageOperations && single);
    EnableAll(m_typeGroup, m_rights.imageType && single);
    m_teethChart.Enable(m_rights.information && single);
}

// A value of 0 means that the dataset has no such date. With always set the boxes are then
// emptied; otherwise they are left as they are. Only the birth date asks for it, the one date that
// ApplyDateFields accepts as empty.
void CEditImageInformationDlg::LoadDate(DateControls& date, const Ko::Dicom::Dataset& dataset, uint32_t tag,
                                        BOOL always)
{
    const DATE value = GetDicomDate(dataset, tag);
    if (value == 0) {
        if (always) {
            date.year.SetWindowText("");
            date.month.SetWindowText("");
            date.day.SetWindowText("");
        }
        return;
    }
    const COleDateTime when(value);
    // Month and day come with a leading zero, such as "08". atoi in ApplyDateFields reads that as
    // decimal 8, so an untouched date comes back as the same day.
    date.year.SetWindowText(when.Format("%Y"));
    date.month.SetWindowText(when.Format("%m"));
    date.day.SetWindowText(when.Format("%d"));
}

// Shows the first image's values, also when several images are selected. ApplyToImage compares
// against each dataset in turn, so a text shown here must have the form that the Apply methods
// compare, or an untouched field would count as a change.
void CEditImageInformationDlg::LoadFields()
{
    if (m_images.GetCount() == 0)
        return;
    CKoDicomImageWrapper& first = *m_images[0];
    m_patientId.SetWindowText(GetDicomString(first, kEditImageInformationDlgPatientId));
    NormalisePatientName(first);
    CString given, family;
    ParsePersonName(GetDicomString(first, kEditImageInformationDlgPatientName), given, family);
    m_lastName.SetWindowText(family.MakeUpper());
    m_firstName.SetWindowText(given.MakeUpper());
    LoadDate(m_birth, first, kEditImageInformationDlgBirthDate, TRUE);
    const CString sex = GetDicomString(first, kEditImageInformationDlgSex);
    // The blank item is the fallback: a value other than F, M or O in the dataset leaves it
    // selected. Case does not matter, so "f" selects "F".
    m_sex.SetCurSel(0);
    for (int i = 0; i < 4; ++i)
        if (sex.CompareNoCase(kEditImageInformationDlgSexItems[i]) == 0)
            m_sex.SetCurSel(i);
    // Shown in the same form that ApplyText gives the stored value before it compares. Without
    // that, a stored "a\b" shown as "a; b" would look edited.
    m_otherIds.SetWindowText(NormaliseValues(GetDicomString(first, kEditImageInformationDlgOtherIds, TRUE, "; ")));
    m_patientComments.SetWindowText(NormaliseValues(GetDicomString(first, kEditImageInformationDlgPatientComments, TRUE, "; ")));
    // Selected by its whole text: an empty or unlisted branch is shown as
    // typed, never as the first entry it happens to begin.
    const CString branch = GetDicomString(first, kBranch);
    const int listed = branch.IsEmpty() ? -1 : m_branch.FindStringExact(-1, branch);
    m_branch.SetCurSel(listed);
    if (listed < 0)
        m_branch.SetWindowText(branch);
    const CString species = GetPatientSpeciesDescription(first);
    m_species.SetCurSel(0);
    if (!species.IsEmpty())
        m_species.SelectString(-1, species);
    // Only after the species is selected, because the breeds offered are those of the selected
    // species.
    FillBreedList(GetPatientBreedDescription(first));

    m_accession.SetWindowText(GetDicomString(first, kEditImageInformationDlgAccession));
    m_studyId.SetWindowText(GetDicomString(first, kEditImageInformationDlgStudyId));
    m_referring.SetWindowText(GetDicomString(first, kEditImageInformationDlgReferring));
    m_studyDescription.SetWindowText(NormaliseValues(GetDicomString(first, kEditImageInformationDlgStudyDescription, TRUE, "; ")));
    m_studyUid.SetWindowText(GetDicomString(first, kEditImageInformationDlgStudyUid));
    LoadDate(m_studyDate, first, kEditImageInformationDlgStudyDate, FALSE);
    LoadDate(m_acquisitionDate, first, kEditImageInformationDlgAcquisitionDate, FALSE);

    m_instanceNumber.SetWindowText(GetDicomString(first, kEditImageInformationDlgInstanceNumber));
    m_acquisitionNumber.SetWindowText(GetDicomString(first, kEditImageInformationDlgAcquisitionNumber));
    m_imageComments.SetWindowText(NormaliseValues(GetDicomString(first, kEditImageInformationDlgImageComments, TRUE, "; ")));
    ShowRevisions();

    CString value1, value2, value3;
    CStringArray extra;
    ParseImageType(first, value1, value2, value3, extra);
    // Only the opposite value clears a box: an image whose type is missing or unknown shows as
    // original and primary.
    m_original.SetCheck(value1.CompareNoCase("DERIVED") != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_primary.SetCheck(value2.CompareNoCase("SECONDARY") != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_retaken.SetCheck(IsImageRetaken(first) ? BST_CHECKED : BST_UNCHECKED);
    m_ghosted.SetCheck(IsImageGhosted(first) ? BST_CHECKED : BST_UNCHECKED);

    FillModalityCombo(&m_modality, true, GetDicomString(first, kEditImageInformationDlgModality), false);
    m_seriesNumber.SetWindowText(GetDicomString(first, kEditImageInformationDlgSeriesNumber));
    LoadDate(m_seriesDate, first, kEditImageInformationDlgSeriesDate, FALSE);
    m_seriesDescription.SetWindowText(NormaliseValues(GetDicomString(first, kEditImageInformationDlgSeriesDescription, TRUE, "; ")));
    m_seriesUid.SetWindowText(GetDicomString(first, kEditImageInformationDlgSeriesUid));
    // Must be set before OnModalityChanged at the end of this method. The body part list is still
    // empty then, and this text is the only source of the image's own part.
    m_loadedBodyPart = GetDicomString(first, kEditImageInformationDlgBodyPart);

    // The teeth come from the image, but the two number formats come from the program's current
    // selection, so the chart follows the user's notation and not the one in the file.
    m_teeth = GetTeethSelectionFromDataset(first);
    m_teeth.adultFormat = theTeethSelection.m_selection.adultFormat;
    m_teeth.deciduousFormat = theTeethSelection.m_selection.deciduousFormat;
    // Kept as the state before the edit. The chart works on m_teeth itself, so without this copy
    // RecordTeethRevision could neither see a change nor record the previous teeth.
    m_loadedTeeth = m_teeth;
    m_teethChart.SetSelection(&m_teeth, false);
    OnModalityChanged();
}

// Item 0 is a blank without an entry behind it. Each other item carries a bare pointer to its code
// entry, from which SelectedSpeciesCode reads the code, so the entries must outlive the list.
void CEditImageInformationDlg::FillSpeciesList()
{
    m_species.ResetContent();
    m_species.AddString("");
    std::vector<const DicomCodeEntry*> groups;
    ListSpeciesGroups(groups);
    for (const DicomCodeEntry* entry : groups) {
        const int index = m_species.AddString(entry->description);
        m_species.SetItemData(index, reinterpret_cast<DWORD_PTR>(entry));
    }
    m_species.SetCurSel(0);
}

void CEditImageInformationDlg::FillBranchOfServiceList()
{
    CStringArray branches;
    SetMilitaryBranchList(branches, TRUE, FALSE);
    m_branch.ResetContent();
    for (INT_PTR i = 0; i < branches.GetSize(); ++i)
        m_branch.AddString(branches[i]);
}

// Greater than 0 rules out two cases at once: -1 for no selection and 0 for the blank item. Both
// give an empty code, which the callers treat as no species.
CString CEditImageInformationDlg::SelectedSpeciesCode()
{
    const int selected = m_species.GetCurSel();
    const auto* entry = selected > 0 ? reinterpret_cast<const DicomCodeEntry*>(m_species.GetItemData(selected)) : nullptr;
    return entry ? CString(entry->code) : CString();
}

// The same rule for breeds, whose item 0 is a blank as well.
CString CEditImageInformationDlg::SelectedBreedCode()
{
    const int selected = m_breed.GetCurSel();
    const auto* entry = selected > 0 ? reinterpret_cast<const DicomCodeEntry*>(m_breed.GetItemData(selected)) : nullptr;
    return entry ? CString(entry->code) : CString();
}

// Rebuilds the list for the selected species and selects the described breed, or the blank item
// when the description is null or empty. Without a species the list holds the blank alone.
void CEditImageInformationDlg::FillBreedList(const char* selectDescription)
{
    m_breed.ResetContent();
    m_breed.AddString("");
    std::vector<const DicomCodeEntry*> breeds;
    const CString species = SelectedSpeciesCode();
    if (!species.IsEmpty()) {
        ListBreedsOfSpecies(species, breeds, TRUE);
        // The two configuration settings decide which of the species' breeds are offered. A breed
        // they remove also counts as missing for the enabling below.
        FilterBreedList(breeds, theConfiguration.m_dicomBreedCodes, theConfiguration.m_extendedBreedCodes);
    }
    for (const DicomCodeEntry* entry : breeds) {
        const int index = m_breed.AddString(entry->description);
        m_breed.SetItemData(index, reinterpret_cast<DWORD_PTR>(entry));
    }
    m_breed.SetCurSel(0);
    if (selectDescription && *selectDescription)
        m_breed.SelectString(-1, selectDescription);
    // Stricter than the rest of the patient group: the list must have a breed to offer, and a
    // single image must be selected.
    const BOOL enable = !breeds.empty() && m_rights.patient && !m_multipleImages;
    m_breed.EnableWindow(enable);
    if (m_breedLabel)
        m_breedLabel->EnableWindow(enable);
}

// Passing no description clears the breed, so a breed of the former species cannot stay selected
// beside the new one.
void CEditImageInformationDlg::OnSpeciesChanged() { FillBreedList(nullptr); }

// Rebuilds the body part list and decides on the tooth chart. Runs when the user picks a modality
// and once from LoadFields, after the modality list is filled.
void CEditImageInformationDlg::OnModalityChanged()
{
    const CString modality = GetComboSelectedModality(&m_modality);
    // Read before ResetContent empties the list. On the first call there is no selection yet, and
    // the part loaded from the image takes its place.
    CString bodyPart = GetComboSelectedBodyPart(&m_bodyPart);
    if (bodyPart.IsEmpty())
        bodyPart = m_loadedBodyPart;
    m_bodyPart.ResetContent();
    FillBodyPartCombo(&m_bodyPart, true);
    // The image's own part (or none) stays selected: the modality's usual
    // part is not put in its place, which would change the image unasked.
    SelectBodyPartCombo(&m_bodyPart, "", bodyPart, false);
    const BOOL imageGroup = m_rights.information && !m_multipleImages;
    // IO is DICOM's code for intra-oral radiography and XC for external-camera photography. For
    // other modalities the chart is off, even with the right to edit.
    const BOOL dental = modality.CompareNoCase("IO") == 0 || modality.CompareNoCase("XC") == 0;
    m_teethChart.Enable(dental && imageGroup);
    m_bodyPart.EnableWindow(imageGroup);
}

// Copies the chosen patient's data into the edit fields and nowhere else. The images change only
// on OK, through the same comparison as typed text, so the correction is recorded like any other
// edit. The comments and the branch of service keep what they show.
void CEditImageInformationDlg::OnCorrectFromDatabase()
{
    CSelectPatientDlg select(this);
    if (select.DoModal() != IDOK)
        return;
    const _KRMPatientRecord& patient = select.GetPatient();
    m_patientId.SetWindowText(patient.entry.patientId);
    CString given, family;
    ParsePersonName(patient.entry.patientName, given, family);
    m_firstName.SetWindowText(given.MakeUpper());
    m_lastName.SetWindowText(family.MakeUpper());
    // A record without a birth date empties the boxes, so the date of the wrong patient does not
    // stay behind.
    if (patient.entry.birthDate != 0) {
        const COleDateTime birth(patient.entry.birthDate);
        m_birth.year.SetWindowText(birth.Format("%Y"));
        m_birth.month.SetWindowText(birth.Format("%m"));
        m_birth.day.SetWindowText(birth.Format("%d"));
    } else {
        m_birth.year.SetWindowText("");
        m_birth.month.SetWindowText("");
        m_birth.day.SetWindowText("");
    }
    m_sex.SetCurSel(0);
    // Starts at 1 because the blank item is already selected; a sex that matches none of the
    // others leaves it so.
    for (int i = 1; i < 4; ++i)
        if (CString(patient.entry.sex).Trim().CompareNoCase(kEditImageInformationDlgSexItems[i]) == 0)
            m_sex.SetCurSel(i);
    m_otherIds.SetWindowText(patient.entry.otherPatientIds);
    // The blank is the fallback for a species that the code table does not know. FillBreedList
    // below then finds no species and offers no breed.
    m_species.SetCurSel(0);
    if (const DicomCodeEntry* species = FindSpeciesEntryByDescription(patient.entry.speciesDescription))
        m_species.SelectString(-1, species->description);
    FillBreedList(patient.entry.breedDescription);
}

void CEditImageInformationDlg::OnGenerateStudyUid()
{
    // Fills only the field. On OK ApplyToImage writes this one UID to every selected image, which
    // keeps them together in one new study, while images that were not selected keep the old UID.
    if (OSPMessageBoxYesNo(OSPTranslate("Generate New Study UID"), "%s",
                           OSPTranslate("Are you sure that you want to create a new Study UID for the selected "
                                        "images?  Please be sure that ALL images in the study that are to be changed "
                                        "are selected.  If not all images were selected, then the study will be split "
                                        "into two groups.")
                               .GetString()))
        m_studyUid.SetWindowText(GenerateUid());
}

void CEditImageInformationDlg::OnGenerateSeriesUid()
{
    if (!OSPMessageBoxYesNo(OSPTranslate("Generate New Series UID"), "%s",
                           OSPTranslate("Are you sure that you want to create a new Series UID for the selected "
                                        "images?  Please be sure that ALL images in the series that are to be "
                                        "changed are selected.  If not all images were selected, then the series of "
                                        "images will be split into two groups.")
                               .GetString()))
        return;
    // The ".1" marks the UID as a series of the program; a UID that would
    // pass 64 characters with it is used alone.
    CString uid = GenerateUid();
    // The 2 is the length of ".1". A UID of 62 characters grows to exactly 64 and is accepted; one
    // of 63 would reach 65 and stays as it is.
    if (uid.GetLength() + 2 <= kMaxUidLength)
        uid += ".1";
    m_seriesUid.SetWindowText(uid);
}

// Carries out the operation on the preview and notes it in m_pending. The dataset's pixels are
// left alone until ApplyImageOperations runs on OK, so Cancel has nothing to undo.
void CEditImageInformationDlg::OnImageOperation(UINT id)
{
    if (m_multipleImages || !m_previewImage)
        return;
    CWaitCursor wait;
    COIPImage* made = nullptr;
    switch (id) {
    case IDC_ROTATE:
        made = OIPRotate90(m_previewImage.get(), nullptr);
        break;
    case IDC_INVERT:
        made = OIPInvert(m_previewImage.get(), nullptr);
        break;
    case IDC_FLIP_VERTICAL:
        made = OIPFlipVertical(m_previewImage.get(), nullptr);
        break;
    // Stands for the horizontal flip: OnCommand passes only the four operation buttons, and the
    // other three have their own cases.
    default:
        made = OIPFlipHorizontal(m_previewImage.get(), nullptr);
        break;
    }
    // A failed operation leaves both the preview and m_pending as they were, so the two keep
    // matching.
    if (!made)
        return;
    // The view gets the new image before reset deletes the old one. In the other order it would
    // hold a pointer to a deleted image for a moment.
    m_preview.SetImage(made, nullptr, TRUE, FALSE);
    m_previewImage.reset(made);
    m_preview.ZoomToFit();
    switch (id) {
    case IDC_ROTATE:
        // Quarter turns add up and wrap: 270 + 90 gives 360, which is 0 again. The value is
        // therefore always 0, 90, 180 or 270, the cases that ApplyImageOperations knows.
        m_pending.rotation = (m_pending.rotation + 90) % 360;
        break;
    case IDC_INVERT:
        // Inverting twice restores the image, so a second click cancels the first. The two flips
        // work the same way.
        m_pending.invert = !m_pending.invert;
        break;
    case IDC_FLIP_VERTICAL:
        m_pending.flipVertical = !m_pending.flipVertical;
        break;
    default:
        m_pending.flipHorizontal = !m_pending.flipHorizontal;
        break;
    }
    m_changed = TRUE;
}

// Sorts messages by the control id in the low word and the notification code in the high word.
// Whatever is not handled here goes on to CDialog, including the clicks on OK and Cancel, so the
// default case must not return TRUE.
BOOL CEditImageInformationDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == CBN_SELCHANGE && id == IDC_SPECIES) {
        OnSpeciesChanged();
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == IDC_MODALITY) {
        OnModalityChanged();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_CORRECT_FROM_DATABASE:
            OnCorrectFromDatabase();
            return TRUE;
        case IDC_NEW_STUDY_UID:
            OnGenerateStudyUid();
            return TRUE;
        case IDC_NEW_SERIES_UID:
            OnGenerateSeriesUid();
            return TRUE;
        case IDC_ROTATE:
        case IDC_INVERT:
        case IDC_FLIP_VERTICAL:
        case IDC_FLIP_HORIZONTAL:
            OnImageOperation(id);
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// WM_USER is the message that OnInitDialog set for the chart's button release. It is answered here
// and does not reach the base class.
LRESULT CEditImageInformationDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The chart applies the click to the record after it tells of the
    // release: nothing to rebuild here, the record is the dialog's own.
    if (message == WM_USER)
        return 1;
    return CDialog::WindowProc(message, wParam, lParam);
}

// The view lets go of the image before its window is destroyed. m_previewImage still owns that
// image and frees it with the dialog.
BOOL CEditImageInformationDlg::DestroyWindow()
{
    m_preview.ClearImage();
    return CDialog::DestroyWindow();
}

// The base class is not called, because it would close the dialog in any case. After a refused
// value the dialog stays open with the user's entries intact.
void CEditImageInformationDlg::OnOK()
{
    if (ApplyChanges())
        EndDialog(IDOK);
}

// Checks everything first and then writes to the images. FALSE keeps the dialog open.
BOOL CEditImageInformationDlg::ApplyChanges()
{
    if (m_images.GetCount() == 0)
        return TRUE;
    const CString id = EditImageInformationDlgTrimmed(m_patientId);
    if (IsPatientIDPrefixRuleDefined() && !MatchPatientIDPrefixFormat(id)) {
        const int answer = OSPMessageBoxYesNoCancel(
            OSPTranslate("The Patient ID Does Not Begin With A Prefix"), "%s",
            OSPTranslate("Did you want to prepend this site's Patient ID Prefix to the ID number?").GetString());
        // Cancel goes back to the dialog and No keeps the ID as typed. Yes puts the prefixed ID
        // into the field itself, because ApplyToImage reads the field and not the local id.
        if (answer == IDCANCEL)
            return FALSE;
        if (answer == IDYES)
            m_patientId.SetWindowText(ApplyPatientIDPrefix(id));
    }

    // A scratch copy of the first image takes every field first, so that a
    // rejected date or a missing required field changes no image.
    {
        // The clone is what protects the image here, not the const: the Apply methods take a const
        // Dataset& and still write through it, as ApplyDate does with Remove.
        const Ko::Dicom::Dataset scratch = static_cast<const Ko::Dicom::Dataset&>(*m_images[0]).Clone();
        const BOOL changed = m_changed;
        const BOOL valid = ApplyToImage(scratch, TRUE);
        // The trial run must not count as an edit. The value from before is put back, which also
        // keeps a TRUE that an image operation has set.
        m_changed = changed;
        // Tested on the scratch copy because it already holds the new values, including fields
        // that the user has just filled in or emptied.
        if (!valid || !qm::capture::CheckManualWorklistFields(scratch))
            return FALSE;
    }
    CWaitCursor wait;
    // The only thing that makes ApplyToImage return FALSE is a refused date, and that depends on
    // the boxes alone and not on the dataset. Dates that passed on the scratch copy therefore pass
    // for each image, and the loop does not stop halfway with some images changed.
    for (INT_PTR i = 0; i < m_images.GetCount(); ++i)
        if (!ApplyToImage(*m_images[i], FALSE))
            return FALSE;
    return TRUE;
}

// Carries the fields over into one dataset. With validation set the dataset is the scratch copy:
// the values are written to it all the same, but the audit trail, the previous values of the
// fields and the pixel operations are left out. Returns FALSE as soon as a date is refused, after
// the message has been shown.
BOOL CEditImageInformationDlg::ApplyToImage(const Ko::Dicom::Dataset& dataset, BOOL validation)
{
    // Passed on through the member, because RecordTextRevision, RecordDateRevision and
    // RecordTeethRevision read it there.
    m_validation = validation;
    // Both this flag and m_revision belong to one image. Without the reset, the second image would
    // be stamped and audited for the changes of the first.
    m_imageChanged = FALSE;
    m_revision = Ko::Dicom::Dataset(nullptr);
    // Recorded before the first field is written, while the dataset still holds the old values.
    if (!validation)
        theAuditTrail.RecordDatasetEvent(kEditImageInformationEvent, dataset, nullptr);

    ApplyTextField(dataset, kEditImageInformationDlgPatientId, m_patientId, FALSE);
    ApplyPatientName(dataset);
    // The birth date is the only one that may be left empty; the other dates are refused when they
    // are.
    if (!ApplyDateFields(dataset, kEditImageInformationDlgBirthDate, m_birth, "patient DOB", TRUE))
        return FALSE;
    ApplyText(dataset, kEditImageInformationDlgSex, ComboText(m_sex), FALSE);
    ApplyTextField(dataset, kEditImageInformationDlgOtherIds, m_otherIds, TRUE);
    ApplyTextField(dataset, kEditImageInformationDlgPatientComments, m_patientComments, TRUE);
    ApplyText(dataset, kBranch, ComboText(m_branch), FALSE);
    ApplySpeciesAndBreed(dataset);

    // With several studies selected the fields show only the first one's values. Writing them
    // would give all the images that study's UID and so merge the studies. The tests for series
    // and images below guard their fields in the same way.
    if (!m_multipleStudies) {
        ApplyTextField(dataset, kEditImageInformationDlgReferring, m_referring, FALSE);
        ApplyTextField(dataset, kEditImageInformationDlgStudyDescription, m_studyDescription, TRUE);
        ApplyTextField(dataset, kEditImageInformationDlgAccession, m_accession, FALSE);
        if (!ApplyDateFields(dataset, kEditImageInformationDlgStudyDate, m_studyDate, "study date", FALSE))
            return FALSE;
        ApplyTextField(dataset, kEditImageInformationDlgStudyId, m_studyId, FALSE);
        ApplyTextField(dataset, kEditImageInformationDlgStudyUid, m_studyUid, FALSE);
    }
    if (!m_multipleSeries) {
        ApplyNumberField(dataset, kEditImageInformationDlgSeriesNumber, m_seriesNumber);
        if (!ApplyDateFields(dataset, kEditImageInformationDlgSeriesDate, m_seriesDate, "series date", FALSE))
            return FALSE;
        ApplyTextField(dataset, kEditImageInformationDlgSeriesDescription, m_seriesDescription, TRUE);
        ApplyTextField(dataset, kEditImageInformationDlgSeriesUid, m_seriesUid, FALSE);
    }
    if (!m_multipleImages) {
        if (!ApplyDateFields(dataset, kEditImageInformationDlgAcquisitionDate, m_acquisitionDate, "acquisition date", FALSE))
            return FALSE;
        ApplyNumberField(dataset, kEditImageInformationDlgInstanceNumber, m_instanceNumber);
        ApplyNumberField(dataset, kEditImageInformationDlgAcquisitionNumber, m_acquisitionNumber);
        ApplyTextField(dataset, kEditImageInformationDlgImageComments, m_imageComments, TRUE);
        ApplyImageType(dataset);
        ApplyText(dataset, kEditImageInformationDlgModality, GetComboSelectedModality(&m_modality), FALSE);
        ApplyText(dataset, kEditImageInformationDlgBodyPart, GetComboSelectedBodyPart(&m_bodyPart), FALSE);
        RecordTeethRevision(dataset);
        // The operations enter the dataset's revision here, while the pixels are changed further
        // down. On the trial run these entries go to the scratch copy and vanish with it.
        const CString user = GetCurrentUserName();
        if (m_pending.rotation != 0)
            RecordRotation(dataset, user, 0, m_pending.rotation, m_revision);
        if (m_pending.invert)
            RecordInvert(dataset, user, 0, m_revision);
        if (m_pending.flipVertical)
            RecordFlipVertical(dataset, user, 0, m_revision);
        if (m_pending.flipHorizontal)
            RecordFlipHorizontal(dataset, user, 0, m_revision);
        if (m_pending.rotation != 0 || m_pending.invert || m_pending.flipVertical || m_pending.flipHorizontal)
            m_imageChanged = TRUE;
        // Pixels are changed only on the real image, since the trial run needs nothing but the
        // field values.
        if (!validation)
            ApplyImageOperations(m_images.GetCount() == 1 ? m_images[0] : nullptr, dataset);
    }
    if (!validation) {
        // Called after all the fields have been applied, when m_revision holds the full list of
        // this image's changes.
        AuditImageChanges(dataset);
        // An image in which nothing differed keeps its content date and time. m_changed, unlike
        // m_imageChanged, is never reset between images: one changed image is enough to make the
        // caller write.
        if (m_imageChanged) {
            SetContentDateTimeToNow(dataset);
            m_changed = TRUE;
        }
    }
    return TRUE;
}

// The common path of the text, number and name fields: compare, write, record the previous value,
// mark the image. When the text equals the stored one it returns before any of this, so pressing
// OK on an untouched field leaves no trace.
void CEditImageInformationDlg::ApplyText(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* text,
                                         BOOL multiValued)
{
    CString typed(text);
    typed.Trim();
    CString present = multiValued ? NormaliseValues(GetDicomString(dataset, tag, TRUE, "; ")) : GetDicomString(dataset, tag);
    present.Trim();
    // Both sides get the same form, so a typed "a;b" equals a stored "a\b": each becomes "a; b".
    if (multiValued)
        typed = NormaliseValues(typed);
    // The comparison is case-sensitive: changing "Smith" to "SMITH" is an edit.
    if (typed == present)
        return;
    if (multiValued)
        SetDicomStringList(dataset, tag, typed, TRUE, ";");
    else
        SetDicomString(dataset, tag, typed, TRUE);
    // The two comment fields get no revision entry, but they still mark the image as changed
    // below.
    if (tag != kEditImageInformationDlgPatientComments && tag != kEditImageInformationDlgImageComments)
        RecordTextRevision(dataset, tag, present);
    m_imageChanged = TRUE;
}

void CEditImageInformationDlg::ApplyTextField(const Ko::Dicom::Dataset& dataset, uint32_t tag, CWnd& control,
                                              BOOL multiValued)
{
    ApplyText(dataset, tag, EditImageInformationDlgTrimmed(control), multiValued);
}

// An empty box stays empty and does not become "0", so a number can be cleared. Otherwise only the
// leading digits count: "12a" is stored as "12" and "abc" as "0".
void CEditImageInformationDlg::ApplyNumberField(const Ko::Dicom::Dataset& dataset, uint32_t tag, CWnd& control)
{
    CString text = EditImageInformationDlgTrimmed(control);
    if (!text.IsEmpty())
        text = LeadingNumber(text);
    ApplyText(dataset, tag, text, FALSE);
}

// Builds DICOM's form of a name, family first and a caret between: "DOE" and "JANE" give
// "DOE^JANE". When one box is empty the other stands alone, without a caret. The capitals match
// what LoadFields shows.
void CEditImageInformationDlg::ApplyPatientName(const Ko::Dicom::Dataset& dataset)
{
    CString given = EditImageInformationDlgTrimmed(m_firstName), family = EditImageInformationDlgTrimmed(m_lastName);
    given.MakeUpper();
    family.MakeUpper();
    CString name;
    if (!family.IsEmpty() && !given.IsEmpty())
        name.Format("%s^%s", family.GetString(), given.GetString());
    else
        name = family.IsEmpty() ? given : family;
    ApplyText(dataset, kEditImageInformationDlgPatientName, name, FALSE);
}

// Checks the three boxes and hands the date to ApplyDate. The checks look only at the boxes, so
// the answer is the same for every dataset. On a refusal the message names the date, and the focus
// goes to the box at fault with its text selected.
BOOL CEditImageInformationDlg::ApplyDateFields(const Ko::Dicom::Dataset& dataset, uint32_t tag, DateControls& date,
                                               const char* name, BOOL emptyAllowed)
{
    // atoi gives 0 for an empty box or one that does not start with a number. 0 is out of range
    // for all three parts, so the checks below catch both cases.
    const int year = std::atoi(EditImageInformationDlgTrimmed(date.year));
    const int month = std::atoi(EditImageInformationDlgTrimmed(date.month));
    const int day = std::atoi(EditImageInformationDlgTrimmed(date.day));
    // All three must be empty to remove the date. A year alone is not taken as empty: it goes on
    // and is refused for its month.
    if (emptyAllowed && year == 0 && month == 0 && day == 0) {
        ApplyDate(dataset, tag, 0);
        return TRUE;
    }
    // Returns FALSE so that each check below can warn, move the focus and leave in one return
    // statement.
    auto refuse = [&](const char* caption, const char* text, CEdit& field) {
        CString message;
        message.Format(OSPTranslate(text), OSPTranslate(name).GetString());
        OSPMessageBoxWarning(OSPTranslate(caption), "%s", message.GetString());
        field.SetFocus();
        field.SetSel(0, -1);
        return FALSE;
    };
    if (year < 100 || year > 3000)
        return refuse("Invalid Year Specified",
                      "An invalid year was specified for the %s.  Please correct the date and then retry the "
                      "operation",
                      date.year);
    // Has to precede the day check, where DaysInMonth uses the month as an index.
    if (month < 1 || month > 12)
        return refuse("Invalid Month Specified",
                      "An invalid month was specified for the %s.  Please correct the date and then retry the "
                      "operation",
                      date.month);
    // A day past its month's end (30 February) is refused like day 32: no
    // date conversion may turn it into another day.
    if (day < 1 || day > DaysInMonth(year, month))
        return refuse("Invalid Day Specified",
                      "An invalid day was specified for the %s.  Please correct the date and then retry the "
                      "operation",
                      date.day);
    // Midnight, so the value is a whole number of days and compares cleanly in ApplyDate.
    const COleDateTime when(year, month, day, 0, 0, 0);
    ApplyDate(dataset, tag, when.m_dt);
    return TRUE;
}

// A date of 0 stands for no date, on both sides: it removes the element, and two missing dates are
// equal, so nothing is recorded for them.
void CEditImageInformationDlg::ApplyDate(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE date)
{
    const DATE present = GetDicomDate(dataset, tag);
    // The casts drop the fraction, which is the time of day: 45000.75 and 45000.0 are the same day
    // and no change.
    if (static_cast<long>(present) == static_cast<long>(date))
        return;
    if (date != 0)
        SetDicomDate(dataset, tag, COleDateTime(date), TRUE);
    else
        dataset.Remove(tag);
    RecordDateRevision(dataset, tag, present);
    m_imageChanged = TRUE;
}

// Species and breed are handled together, because a breed has meaning only within its species. The
// comparison goes by the descriptions and ignores case, while the codes are what is written.
void CEditImageInformationDlg::ApplySpeciesAndBreed(const Ko::Dicom::Dataset& dataset)
{
    const CString presentSpecies = GetPatientSpeciesDescription(dataset);
    const CString presentBreed = GetPatientBreedDescription(dataset);
    const CString species = ComboText(m_species);
    const CString breed = ComboText(m_breed);
    const BOOL speciesChanged = species.CompareNoCase(presentSpecies) != 0;
    const BOOL breedChanged = breed.CompareNoCase(presentBreed) != 0;
    if (!speciesChanged && !breedChanged)
        return;
    const CString speciesCode = SelectedSpeciesCode();
    // With no species chosen the breed goes as well.
    if (speciesCode.IsEmpty()) {
        RemovePatientSpecies(dataset);
        RemovePatientBreed(dataset);
    } else {
        SetPatientSpeciesAndBreed(dataset, speciesCode, SelectedBreedCode());
        // With the blank breed selected, any breed still in the dataset is removed, so that it
        // does not stand beside the new species.
        if (SelectedBreedCode().IsEmpty())
            RemovePatientBreed(dataset);
    }
    // Each of the two is recorded only when it differs itself, although both were written.
    if (speciesChanged)
        RecordTextRevision(dataset, kSpecies, presentSpecies);
    if (breedChanged)
        RecordTextRevision(dataset, kBreed, presentBreed);
    m_imageChanged = TRUE;
}

// Rebuilds the image type from the four check boxes and writes it only when one of its parts
// differs. The third value has no box and is carried over, in capitals.
void CEditImageInformationDlg::ApplyImageType(const Ko::Dicom::Dataset& dataset)
{
    CString value1, value2, value3;
    CStringArray extra;
    ParseImageType(dataset, value1, value2, value3, extra);
    CString oldExtra;
    for (INT_PTR i = 0; i < extra.GetSize(); ++i) {
        if (i > 0)
            oldExtra += "; ";
        oldExtra += extra[i];
    }
    const CString new1 = m_original.GetCheck() == BST_CHECKED ? "ORIGINAL" : "DERIVED";
    const CString new2 = m_primary.GetCheck() == BST_CHECKED ? "PRIMARY" : "SECONDARY";
    CStringArray newExtra;
    // At most one extra value is written, and ghosted wins when both boxes are checked.
    if (m_ghosted.GetCheck() == BST_CHECKED)
        newExtra.Add("GHOSTED");
    else if (m_retaken.GetCheck() == BST_CHECKED)
        newExtra.Add("RETAKEN");
    const CString newExtraText = newExtra.GetSize() ? newExtra[0] : CString();
    // MakeUpper changes the string in place, so it works on copies; value1 and value2 are needed
    // as stored for the revision. A stored "derived" thus equals "DERIVED" and is no change.
    CString old1 = value1, old2 = value2;
    const BOOL changed1 = old1.MakeUpper() != new1;
    const BOOL changed2 = old2.MakeUpper() != new2;
    const BOOL changedExtra = CString(oldExtra).MakeUpper() != newExtraText;
    if (!changed1 && !changed2 && !changedExtra)
        return;
    value3.MakeUpper();
    WriteImageType(dataset, new1, new2, value3, newExtra);
    // All three parts are recorded under the one image type tag, so a single edit can leave up to
    // three entries, each with its own previous text.
    if (changed1)
        RecordTextRevision(dataset, kEditImageInformationDlgImageType, value1);
    if (changed2)
        RecordTextRevision(dataset, kEditImageInformationDlgImageType, value2);
    if (changedExtra)
        RecordTextRevision(dataset, kEditImageInformationDlgImageType, oldExtra);
    m_imageChanged = TRUE;
}

// Turns what m_pending has gathered into changes of the dataset's pixels. The wrapper may be null;
// then only the reload is left out.
void CEditImageInformationDlg::ApplyImageOperations(CKoDicomImageWrapper* wrapper, const Ko::Dicom::Dataset& dataset)
{
    BOOL applied = FALSE;
    switch (m_pending.rotation) {
    case 90:
        applied |= RotateDatasetImage90(dataset);
        break;
    case 180:
        applied |= RotateDatasetImage180(dataset);
        break;
    case 270:
        applied |= RotateDatasetImage270(dataset);
        break;
    default:
        break;
    }
    if (m_pending.invert)
        applied |= InvertDatasetImage(dataset);
    if (m_pending.flipVertical)
        applied |= FlipDatasetImageVertical(dataset);
    if (m_pending.flipHorizontal)
        applied |= FlipDatasetImageHorizontal(dataset);
    // The wrapper loaded its images before the pixels changed, so they are loaded again, but only
    // if an operation took effect.
    if (applied && wrapper)
        wrapper->ReloadImages(nullptr, TRUE);
}

// Silent during the trial run: m_revision then stays free of field changes, and the current user
// is not looked up.
void CEditImageInformationDlg::RecordTextRevision(const Ko::Dicom::Dataset& dataset, uint32_t tag,
                                                  const char* previous)
{
    if (!m_validation)
        RecordPreviousValue(dataset, GetCurrentUserName(), 0, tag, previous, m_revision);
}

void CEditImageInformationDlg::RecordDateRevision(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE previous)
{
    if (!m_validation)
        RecordPreviousDate(dataset, GetCurrentUserName(), 0, tag, previous, m_revision);
}

// Only the adult and the deciduous teeth are compared. The number formats were taken from the
// settings by LoadFields, so a different notation alone does not change the image.
void CEditImageInformationDlg::RecordTeethRevision(const Ko::Dicom::Dataset& dataset)
{
    // An unchanged selection is not written again: its coding would count
    // as a change of the image.
    if (m_loadedTeeth.adultTeeth == m_teeth.adultTeeth && m_loadedTeeth.deciduousTeeth == m_teeth.deciduousTeeth)
        return;
    WriteTeethSelectionToDataset(dataset, &m_teeth);
    m_imageChanged = TRUE;
    // The previous teeth come from m_loadedTeeth, because the dataset has just been overwritten.
    if (!m_validation)
        RecordPreviousTeeth(dataset, GetCurrentUserName(), 0, m_loadedTeeth, m_revision);
}

// Sends one audit event per image, with all its changes in one text. While m_revision is null
// there is nothing to tell, which is also the case when only a comment was edited.
void CEditImageInformationDlg::AuditImageChanges(const Ko::Dicom::Dataset& dataset)
{
    if (!m_revision)
        return;
    CString text;
    text.Format("%s: changes '%s'", GetDicomString(dataset, kEditImageInformationDlgSopInstanceUid).GetString(),
                FormatRevisionAudit(dataset, "; ", m_revision).GetString());
    // The patient's data are read after the edit, so the event carries the new name and ID; an old
    // one appears only among the listed changes.
    theAuditTrail.RecordPatientEvent(kEditImageInformationEvent, GetDicomString(dataset, kEditImageInformationDlgPatientName),
                                     GetDicomString(dataset, kEditImageInformationDlgPatientId), GetDicomString(dataset, kEditImageInformationDlgOtherIds, TRUE, "; "),
                                     GetDicomString(dataset, kEditImageInformationDlgSex), GetDicomDate(dataset, kEditImageInformationDlgBirthDate), text);
}

// Lists the first image's revisions, one per line: day, user, operation and original value. Runs
// from LoadFields, so it shows the history as it was before this edit.
void CEditImageInformationDlg::ShowRevisions()
{
    CString text;
    if (m_images.GetCount() > 0) {
        CKoDicomRevisionArray entries;
        CollectAllRevisions(*m_images[0], entries);
        for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
            const tagKoDicomRevisionDescription& entry = entries[i];
            CString line = COleDateTime(entry.modified).Format("%Y/%m/%d");
            // The user part is left out when the entry names none, which avoids an empty "User()".
            if (!entry.user.IsEmpty())
                line += " - User(" + entry.user + ")";
            // Image operations get a fixed word in place of their description. A description that
            // already opens with "(" is not wrapped in OP(...), and the test for empty comes first
            // because it guards the access to character 0.
            if (entry.tag == kImageOperationsTag)
                line += " - OP(Image)";
            else if (!entry.description.IsEmpty() && entry.description[0] == '(')
                line += " - " + entry.description;
            else
                line += " - OP(" + entry.description + ")";
            line += " - OriginalValue(" + entry.previousValue + ")";
            if (!text.IsEmpty())
                text += "\r\n";
            text += line;
        }
    }
    m_revisions.SetWindowText(text);
}
