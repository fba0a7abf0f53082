/*
 * Lets an operator find studies by patient or study keys, open them level by level in a tree, and
 * then correct or merge the images behind the selected rows. OnQuery builds m_identifier from the
 * fields and fills m_map; the Expand methods reuse that identifier for the series and image
 * queries, and their results join the same map. Tree rows hold raw pointers to the map's entries,
 * so rows and map have to be emptied together. Correcting and merging retrieve the real images
 * through LoadItemImages, write them back through the merging helpers and only mark the rows as
 * changed, without querying again.
 */
#include "import_export/image_data_correction_dlg.h"

#include <QWidget>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/image_file_paths.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"
#include "import_export/edit_image_information_dlg.h"
#include "import_export/image_merging.h"
#include "pages/dicom_information_dlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/clipboard.h"
#include "utility/date_parser.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_docking.h"
#include "utility_ui/window_translation.h"

namespace {

// DICOM tags with the group in the upper 16 bits and the element in the lower: 0x00100020 is group
// 0010, element 0020, the patient ID.
constexpr uint32_t kQueryLevel = 0x00080052;
constexpr uint32_t kImageType = 0x00080008;
constexpr uint32_t kSopInstanceUid = 0x00080018;
constexpr uint32_t kStudyDate = 0x00080020;
constexpr uint32_t kSeriesDate = 0x00080021;
constexpr uint32_t kAcquisitionDate = 0x00080022;
constexpr uint32_t kStudyTime = 0x00080030;
constexpr uint32_t kSeriesTime = 0x00080031;
constexpr uint32_t kAcquisitionTime = 0x00080032;
constexpr uint32_t kAccession = 0x00080050;
constexpr uint32_t kModalitiesInStudy = 0x00080061;
constexpr uint32_t kModality = 0x00080060;
constexpr uint32_t kReferring = 0x00080090;
constexpr uint32_t kStudyDescription = 0x00081030;
constexpr uint32_t kSeriesDescription = 0x0008103E;
constexpr uint32_t kPatientName = 0x00100010;
constexpr uint32_t kPatientId = 0x00100020;
constexpr uint32_t kBirthDate = 0x00100030;
constexpr uint32_t kSex = 0x00100040;
constexpr uint32_t kOtherIds = 0x00101000;
constexpr uint32_t kPatientComments = 0x00104000;
constexpr uint32_t kBodyPart = 0x00180015;
constexpr uint32_t kStudyUid = 0x0020000D;
constexpr uint32_t kSeriesUid = 0x0020000E;
constexpr uint32_t kStudyId = 0x00200010;
constexpr uint32_t kSeriesNumber = 0x00200011;
constexpr uint32_t kAcquisitionNumber = 0x00200012;
constexpr uint32_t kInstanceNumber = 0x00200013;
constexpr uint32_t kImageComments = 0x00204000;

const char* const kNotProvided = "Not Provided";
// Replaces the first column of rows whose images were corrected or merged, because the other
// columns still show what the query returned.
const char* const kItemChanged = "<Item Changed>";
// The order matters: index 0 is the blank entry, and BuildQueryIdentifier takes just an index
// above 0 as a chosen sex.
const char* const kSexItems[] = {"", "F", "M", "O"};

CString Trimmed(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    text.Trim();
    return text;
}

// Placeholder for an empty cell. A "-" from DateTimeText is not empty and passes through
// unchanged.
CString Shown(const CString& text) { return text.IsEmpty() ? CString(OSPTranslate(kNotProvided)) : text; }

// For attributes that may hold several values. The backslash is DICOM's value separator, so any
// still in the text also becomes "; ".
CString AllValues(const Ko::Dicom::Dataset& dataset, uint32_t tag)
{
    CString text = GetDicomString(dataset, tag, TRUE, "; ");
    text.Replace("\\", "; ");
    return text;
}

// The date decides: when it reads as 0 the result is "-", even if the dataset has a time.
CString DateTimeText(const Ko::Dicom::Dataset& dataset, uint32_t dateTag, uint32_t timeTag)
{
    if (GetDicomDate(dataset, dateTag) == 0)
        return "-";
    return FormatDicomDateTime(dataset, dateTag, timeTag, "-", FALSE);
}

// Image comments in a row: blanks for tabs and line breaks, the first ten
// words and " ..." when more follow.
CString CommentWords(const Ko::Dicom::Dataset& dataset)
{
    CString text = AllValues(dataset, kImageComments);
    text.Replace('\t', ' ');
    text.Replace('\r', ' ');
    text.Replace('\n', ' ');
    CString shown;
    int words = 0;
    int start = 0;
    for (;;) {
        // Skipping whole runs of blanks makes the words come out one space apart, and a comment of
        // nothing but blanks gives an empty string.
        while (start < text.GetLength() && text[start] == ' ')
            ++start;
        if (start >= text.GetLength())
            break;
        int end = text.Find(' ', start);
        if (end < 0)
            end = text.GetLength();
        // Reached only when an eleventh word exists. Ten words followed by blanks leave the loop
        // at the length check above, so they get no " ...".
        if (words == 10) {
            shown += " ...";
            break;
        }
        if (words > 0)
            shown += " ";
        shown += text.Mid(start, end - start);
        ++words;
        start = end;
    }
    return shown;
}

}  // namespace

// The identifier starts out null; OnQuery gives it a real dataset before any key is written.
// Caption and style go into the template here, ahead of the window's creation.
CImageDataCorrectionDlg::CImageDataCorrectionDlg(CWnd* parent) : CDialog(IDD, parent), m_identifier(nullptr)
{
    SetTemplateCaption("Image Data Correction");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

CImageDataCorrectionDlg::~CImageDataCorrectionDlg() = default;

// Lays the controls out in pixels for a window of 1110 by 640. OnSize later moves the result list,
// the lower buttons and the status line, while the query fields keep the places given here.
void CImageDataCorrectionDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD edit = child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    // Labels start 3 pixels below the given y so that their text lines up with the edit field
    // beside them. m_labels owns them, which keeps them alive after the lambda returns.
    auto label = [&](const char* text, int x, int y, int width) {
        auto made = std::make_unique<CStatic>();
        made->Create(text, child | SS_LEFT, CRect(x, y + 3, x + width, y + 24), this);
        m_labels.push_back(std::move(made));
    };
    label("Query Specification", 10, 5, 200);
    m_clear.Create("Clear", child | WS_TABSTOP, CRect(210, 5, 270, 29), this, IDC_CLEAR);
    label("Patient ID:", 10, 35, 140);
    m_patientId.Create(edit, CRect(150, 35, 350, 59), this, IDC_PATIENT_ID);
    label("Patient Last Name:", 10, 63, 140);
    m_lastName.Create(edit, CRect(150, 63, 350, 87), this, IDC_LAST_NAME);
    label("Patient First Name:", 10, 91, 140);
    m_firstName.Create(edit, CRect(150, 91, 350, 115), this, IDC_FIRST_NAME);
    label("Patient Birth Date / Gender:", 370, 35, 190);
    m_birthYear.Create(edit, CRect(560, 35, 620, 59), this, IDC_BIRTH_YEAR);
    m_birthMonth.Create(edit, CRect(625, 35, 665, 59), this, IDC_BIRTH_MONTH);
    m_birthDay.Create(edit, CRect(670, 35, 710, 59), this, IDC_BIRTH_DAY);
    m_sex.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(715, 35, 775, 59), this, IDC_SEX);
    label("Study UID:", 370, 63, 190);
    m_studyUid.Create(edit, CRect(560, 63, 900, 87), this, IDC_STUDY_UID);
    m_query.Create("Query For Images", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(920, 35, 1100, 87), this,
                   IDC_QUERY);
    m_note.Create("Note: Query fields are not automatically wildcarded.", child | SS_LEFT, CRect(370, 91, 900, 115),
                  this, IDC_NOTE);
    m_results.Create(child | WS_BORDER | WS_TABSTOP, CRect(10, 125, 1100, 560), this, IDC_RESULTS);
    m_correct.Create("Correct Selected Item", child | WS_TABSTOP, CRect(10, 570, 200, 604), this, IDC_CORRECT);
    m_combine.Create("Combine Selected Items", child | WS_TABSTOP, CRect(210, 570, 400, 604), this, IDC_COMBINE);
    // With IDCANCEL as its ID the button needs no case in OnCommand: the click goes on to CDialog,
    // which closes the dialog.
    m_done.Create("Done", child | WS_TABSTOP, CRect(1000, 570, 1100, 604), this, IDCANCEL);
    // Created last on purpose or not, OnSize relies on it: once the status line has a window, the
    // other controls have theirs too.
    m_status.Create("", child | SS_LEFT | WS_BORDER, CRect(0, 610, 1110, 630), this, IDC_STATUS);
    SetWindowPos(nullptr, 0, 0, 1110, 640, SWP_NOMOVE | SWP_NOZORDER);
}

// Fills what needs existing controls: tooltips, the sex list, the date placeholders and the result
// columns. UpdateButtons comes last and, with nothing selected yet, leaves Correct and Combine
// disabled.
BOOL CImageDataCorrectionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    auto tip = [](CWnd& window, const char* text) {
        window.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate(text).GetString()));
    };
    tip(m_query, "Queries the selected data servers for patients matching the specified information.");
    tip(m_combine, "Combines the selected items into the same series or study.");
    tip(m_done, "Closes this dialog.");
    m_note.GetWidget()->setStyleSheet("color: grey;");
    for (const char* item : kSexItems)
        m_sex.AddString(item);
    m_sex.SetCurSel(0);
    // YYYY, MM and DD mean "not given". BuildQueryIdentifier compares against exactly these texts,
    // so a change here has to be made there and in OnClearQuery as well.
    m_birthYear.SetWindowText("YYYY");
    m_birthMonth.SetWindowText("MM");
    m_birthDay.SetWindowText("DD");
    m_results.SetStyle(OCTRLP_TVVS_HEADER, 0, 0, 0);
    SetupResultColumns();
    UpdateButtons();
    return TRUE;
}

void CImageDataCorrectionDlg::PlaceWindow()
{
    // The base class picks the position first; the rectangle read back below is then fitted to the
    // monitor.
    CDialog::PlaceWindow();
    // The dialog is wider than most main windows: centred over one near a
    // screen edge it would reach past that edge, its buttons out of reach.
    CRect rect;
    GetWindowRect(rect);
    OWPFitRectToMonitor(this, rect);
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Anchors the status line and buttons to the bottom edge and gives the list the space left. For a
// client area of 1110 by 640 the status line starts at 618, the buttons at 579, and the list runs
// from 125 to 574.
void CImageDataCorrectionDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A size message can arrive before CreateControls has run, and a minimised window reports a
    // size of zero; neither can be laid out.
    if (!m_status.GetSafeHwnd() || cx <= 0 || cy <= 0)
        return;
    constexpr int margin = 5;
    m_status.MoveWindow(0, cy - 22, cx, 22);
    const int buttonsTop = cy - 22 - margin - 34;
    m_done.MoveWindow(cx - margin - 100, buttonsTop, 100, 34);
    m_correct.MoveWindow(margin, buttonsTop, 190, 34);
    m_combine.MoveWindow(margin + 195, buttonsTop, 190, 34);
    m_results.MoveWindow(margin, 125, cx - 2 * margin, buttonsTop - margin - 125);
}

// Sets the sixteen study columns. Their order is tied to FillStudyRows, which puts the patient ID
// in column 0 and its texts array in columns 1 to 15.
void CImageDataCorrectionDlg::SetupResultColumns()
{
    m_results.DeleteAllItems();
    m_results.ResetColumns();
    const char* columns[] = {"Patient ID",         "Name",     "Gender",           "Birthdate",
                             "Study Date",         "Modality", "Accession Number", "Study ID",
                             "Referring Doctor",   "Other IDs", "Patient Comments", "Study Description",
                             "Study Instance UID", "Server",   "Species",          "Breed"};
    for (int c = 0; c < 16; ++c)
        m_results.InsertHeaderColumn(c, OSPTranslate(columns[c]), 0);
}

// Turns the query fields into matching keys and writes the cleaned values back, so the operator
// sees what is really searched for. Every key is set, blank ones too; OnQuery counts the blank
// ones as not given.
void CImageDataCorrectionDlg::BuildQueryIdentifier()
{
    const CString id = Trimmed(m_patientId);
    m_patientId.SetWindowText(id);
    SetDicomString(m_identifier, kPatientId, id, TRUE);

    CString given = Trimmed(m_firstName), family = Trimmed(m_lastName);
    given.MakeUpper();
    family.MakeUpper();
    m_firstName.SetWindowText(given);
    m_lastName.SetWindowText(family);
    // Builds the DICOM form family^given, with * for a part left out: Smith and Ann give
    // SMITH^ANN, Ann alone gives *^ANN, and Smith alone gives SMITH^*. Wildcards inside a typed
    // part are left to the operator.
    CString name;
    if (!family.IsEmpty() && !given.IsEmpty())
        name.Format("%s^%s", family.GetString(), given.GetString());
    else if (!given.IsEmpty())
        name.Format("*^%s", given.GetString());
    else if (!family.IsEmpty())
        name.Format("%s^*", family.GetString());
    SetDicomString(m_identifier, kPatientName, name, TRUE);

    const CString year = Trimmed(m_birthYear), month = Trimmed(m_birthMonth), day = Trimmed(m_birthDay);
    // The placeholder text survives unless all three parts are filled in, so a year alone is no
    // birth date and the fields go back to YYYY, MM and DD.
    CString text = "YYYY/MM/DD";
    if (!year.IsEmpty() && !month.IsEmpty() && !day.IsEmpty())
        text.Format("%s/%s/%s", year.GetString(), month.GetString(), day.GetString());
    const DATE birth = text == "YYYY/MM/DD" ? 0 : OSPParseNumericDate(text);
    // A parse result of 0 counts as no date. Otherwise the fields are rewritten from the parsed
    // date with padding, so month 3 comes back as 03.
    if (birth != 0) {
        const COleDateTime when(birth);
        m_birthYear.SetWindowText(when.Format("%Y"));
        m_birthMonth.SetWindowText(when.Format("%m"));
        m_birthDay.SetWindowText(when.Format("%d"));
        SetDicomDate(m_identifier, kBirthDate, when, TRUE);
    } else {
        m_birthYear.SetWindowText("YYYY");
        m_birthMonth.SetWindowText("MM");
        m_birthDay.SetWindowText("DD");
        SetDicomString(m_identifier, kBirthDate, "", TRUE);
    }
    CString sex;
    // Index 0 is the blank entry and -1 means no selection; both leave the sex key empty.
    if (m_sex.GetCurSel() > 0)
        m_sex.GetLBText(m_sex.GetCurSel(), sex);
    sex.Trim();
    SetDicomString(m_identifier, kSex, sex, TRUE);
    SetDicomString(m_identifier, kStudyUid, Trimmed(m_studyUid), TRUE);
}

// Starts a new search at study level. Whatever was listed before is dropped first, so a declined
// blank query leaves an empty list, not the old results.
void CImageDataCorrectionDlg::OnQuery()
{
    CWaitCursor wait;
    m_status.SetWindowText(OSPTranslate("Querying database"));
    m_map.m_studies.clear();
    m_map.m_studyIndex.clear();
    // A fresh dataset drops the series level keys that ExpandStudy and ExpandSeries wrote into the
    // previous one; they would otherwise narrow this search.
    m_identifier = Ko::Dicom::Dataset();
    SetDicomString(m_identifier, kQueryLevel, "STUDY", TRUE);
    // With the map empty this only clears the list, so no row goes on pointing at a removed entry,
    // even when the operator declines below.
    FillResults();
    BuildQueryIdentifier();
    BOOL anyKey = FALSE;
    // Tests the finished identifier rather than the fields, so an incomplete birth date, which
    // BuildQueryIdentifier has blanked, does not pass for a key.
    for (uint32_t tag : {kPatientId, kPatientName, kBirthDate, kSex, kStudyUid})
        if (!GetDicomString(m_identifier, tag).IsEmpty())
            anyKey = TRUE;
    if (!anyKey &&
        !OSPMessageBoxYesNo(OSPTranslate("Blank Query Specified"), "%s",
                            OSPTranslate("You are about to query for everything from the target server/database.  "
                                         "This operation may take an extremely long time to complete.\n\nAre you sure "
                                         "that you want to do a general query?")
                                .GetString())) {
        m_status.SetWindowText("");
        return;
    }
    ++m_queries;
    theImageDatabase.QueryStudyFromDataset(m_identifier, &m_map, nullptr, theConfiguration.m_useFastDatabaseSearching,
                                           nullptr);
    FillResults();
    m_status.SetWindowText("");
}

// Resets the query fields only. The listed rows, the map and the identifier stay, so studies
// already found can still be opened.
void CImageDataCorrectionDlg::OnClearQuery()
{
    m_birthYear.SetWindowText("YYYY");
    m_birthMonth.SetWindowText("MM");
    m_birthDay.SetWindowText("DD");
    for (CEdit* field : {&m_patientId, &m_lastName, &m_firstName, &m_studyUid})
        field->SetWindowText("");
    m_sex.SetCurSel(0);
    m_patientId.SetFocus();
}

// Ties a row to its map entry without owning it; the pointer is good only while m_map keeps that
// entry.
void CImageDataCorrectionDlg::SetResult(HTREEITEM row, const CKoDicomQueryRetrieveResults_BaseEntry* result)
{
    // The control takes the value as two 32-bit halves, low half first: 0x00007F1234567890 is
    // stored as 0x34567890 and 0x00007F12.
    const auto value = reinterpret_cast<uintptr_t>(result);
    m_results.SetItemData(row, static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32));
}

// Gives the entry behind a row, or null for no row and for the cell rows that serve as column
// headings under an opened study or series. Callers use the null to tell headings from results.
CKoDicomQueryRetrieveResults_BaseEntry* CImageDataCorrectionDlg::ResultOf(HTREEITEM row)
{
    if (!row || m_results.IsCellItem(row))
        return nullptr;
    return reinterpret_cast<CKoDicomQueryRetrieveResults_BaseEntry*>(static_cast<uintptr_t>(m_results.GetItemData(row)));
}

// Rebuilds the list from m_map at study level; opened series and images are not put back. The
// buttons are updated at the end because removing the rows also removed the selection.
void CImageDataCorrectionDlg::FillResults()
{
    CWaitCursor wait;
    m_results.DeleteAllItems();
    m_results.BeginUpdate();
    if (!m_map.m_studies.empty())
        FillStudyRows();
    m_results.SortChildren(TVI_ROOT, TRUE, 0, nullptr);
    m_results.EndUpdate();
    UpdateButtons();
}

// One row per study, with the row's entry attached so that it can later be opened, corrected or
// merged.
void CImageDataCorrectionDlg::FillStudyRows()
{
    for (const auto& study : m_map.m_studies) {
        const Ko::Dicom::Dataset& d = study->m_dataset;
        HTREEITEM row = m_results.InsertItem(Shown(GetDicomString(d, kPatientId)), TVI_ROOT, TVI_LAST);
        SetResult(row, study.get());
        const CString server = study->GetServerNames();
        // Local studies are recognised by the server name text and get image 1, others image 0;
        // series rows use image 2 and image rows image 3.
        const BOOL local = server.Find("<Local Database") >= 0;
        m_results.SetItemImage(row, local ? 1 : 0, local ? 1 : 0, local ? 1 : 0);
        // Prefers the list of all modalities in the study and falls back to the single modality
        // attribute when the list is empty.
        CString modality = AllValues(d, kModalitiesInStudy);
        if (modality.IsEmpty())
            modality = GetDicomString(d, kModality);
        const CString birth = GetDicomDate(d, kBirthDate) == 0 ? CString(OSPTranslate(kNotProvided))
                                                               : FormatDicomDate(d, kBirthDate, "", FALSE);
        // Must follow the headings of SetupResultColumns shifted by one: entry 0, the name, goes
        // to column 1, and entry 11, the study UID, to column 12.
        const CString texts[] = {GetDicomString(d, kPatientName),
                                 GetDicomString(d, kSex),
                                 birth,
                                 DateTimeText(d, kStudyDate, kStudyTime),
                                 modality,
                                 GetDicomString(d, kAccession),
                                 GetDicomString(d, kStudyId),
                                 GetDicomString(d, kReferring),
                                 AllValues(d, kOtherIds),
                                 AllValues(d, kPatientComments),
                                 AllValues(d, kStudyDescription),
                                 GetDicomString(d, kStudyUid),
                                 server,
                                 GetPatientSpeciesGroupNameFromDataset(d),
                                 GetPatientBreedDescription(d)};
        for (int c = 0; c < 15; ++c)
            m_results.SetItemText(row, c + 1, Shown(texts[c]));
    }
}

// Queries the series of one study and lists them below its row. Anything but a study row is
// ignored, and a row that already has children is not queried again.
void CImageDataCorrectionDlg::ExpandStudy(HTREEITEM row)
{
    auto* study = dynamic_cast<QueryStudy*>(ResultOf(row));
    if (!study || m_results.ItemHasChildren(row))
        return;
    CWaitCursor wait;
    m_status.SetWindowText(OSPTranslate("Querying database"));
    // The identifier still carries the patient keys of the last search; level and study UID are
    // overwritten for this step.
    SetDicomString(m_identifier, kQueryLevel, "SERIES", TRUE);
    SetDicomString(m_identifier, kStudyUid, study->m_studyUid, TRUE);
    // ExpandSeries leaves its series UID in the shared identifier. Without this reset a study
    // opened afterwards would be asked for that series alone.
    SetDicomString(m_identifier, kSeriesUid, "", TRUE);
    ++m_queries;
    theImageDatabase.QuerySeriesFromDataset(m_identifier, &m_map, nullptr, theConfiguration.m_useFastDatabaseSearching,
                                            nullptr);
    // The query adds its findings to m_map, so the series are read from the same study entry the
    // row already points to.
    FillSeriesRows(row, study);
    m_results.Expand(row, FALSE);
    m_results.SelectOnly(row);
    m_status.SetWindowText("");
}

// Puts a heading row and then one row per series below the study. The columns are the series' own
// six, not the sixteen of the study rows.
void CImageDataCorrectionDlg::FillSeriesRows(HTREEITEM row, const QueryStudy* study)
{
    m_results.BeginUpdate();
    // The heading is a cell row and gets no entry attached, so ResultOf answers null for it and it
    // can be neither opened nor corrected.
    HTREEITEM cells = m_results.InsertCell(row, 0, 0);
    const char* headers[] = {"Series Number", "Date", "Modality", "Body Part", "Description", "Series Instance UID"};
    m_results.ChangeItemText(cells, 0, OSPTranslate(headers[0]));
    for (int c = 1; c < 6; ++c)
        m_results.SetItemText(cells, c, OSPTranslate(headers[c]));
    for (const auto& series : study->m_series) {
        const Ko::Dicom::Dataset& d = series->m_dataset;
        HTREEITEM child = m_results.InsertItem(Shown(GetDicomString(d, kSeriesNumber)), row, TVI_LAST);
        SetResult(child, series.get());
        m_results.SetItemImage(child, 2, 2, 2);
        const CString texts[] = {DateTimeText(d, kSeriesDate, kSeriesTime), GetDicomString(d, kModality),
                                 GetDicomString(d, kBodyPart), AllValues(d, kSeriesDescription),
                                 GetDicomString(d, kSeriesUid)};
        for (int c = 0; c < 5; ++c)
            m_results.SetItemText(child, c + 1, Shown(texts[c]));
    }
    m_results.EndUpdate();
}

// The same step one level down: study and series UID together narrow the query to the images of
// this series. Other kinds of row and series already opened are left alone.
void CImageDataCorrectionDlg::ExpandSeries(HTREEITEM row)
{
    auto* series = dynamic_cast<QuerySeries*>(ResultOf(row));
    if (!series || m_results.ItemHasChildren(row))
        return;
    CWaitCursor wait;
    m_status.SetWindowText(OSPTranslate("Querying database"));
    SetDicomString(m_identifier, kQueryLevel, "IMAGE", TRUE);
    SetDicomString(m_identifier, kStudyUid, series->m_studyUid, TRUE);
    SetDicomString(m_identifier, kSeriesUid, series->m_seriesUid, TRUE);
    ++m_queries;
    theImageDatabase.QueryImageFromDataset(m_identifier, &m_map, nullptr, theConfiguration.m_useFastDatabaseSearching,
                                           nullptr);
    FillImageRows(row, series);
    m_results.Expand(row, FALSE);
    m_results.SelectOnly(row);
    m_status.SetWindowText("");
}

// Mirrors FillSeriesRows for images. The comment column goes through CommentWords, so a long or
// multi-line comment stays one short line.
void CImageDataCorrectionDlg::FillImageRows(HTREEITEM row, const QuerySeries* series)
{
    m_results.BeginUpdate();
    HTREEITEM cells = m_results.InsertCell(row, 0, 0);
    const char* headers[] = {"Image Instance Number", "Type", "Acquisition Date", "Acquisition Number", "Comments",
                             "SOP Instance UID"};
    m_results.ChangeItemText(cells, 0, OSPTranslate(headers[0]));
    for (int c = 1; c < 6; ++c)
        m_results.SetItemText(cells, c, OSPTranslate(headers[c]));
    for (const auto& image : series->m_images) {
        const Ko::Dicom::Dataset& d = image->m_dataset;
        HTREEITEM child = m_results.InsertItem(Shown(GetDicomString(d, kInstanceNumber)), row, TVI_LAST);
        SetResult(child, image.get());
        m_results.SetItemImage(child, 3, 3, 3);
        const CString texts[] = {AllValues(d, kImageType), DateTimeText(d, kAcquisitionDate, kAcquisitionTime),
                                 GetDicomString(d, kAcquisitionNumber), CommentWords(d),
                                 GetDicomString(d, kSopInstanceUid)};
        for (int c = 0; c < 5; ++c)
            m_results.SetItemText(child, c + 1, Shown(texts[c]));
    }
    m_results.EndUpdate();
}

// Copies the selection into a vector, so callers can walk it while their own work changes what is
// selected.
std::vector<HTREEITEM> CImageDataCorrectionDlg::SelectedRows()
{
    std::vector<HTREEITEM> rows;
    for (HTREEITEM row = m_results.GetFirstSelectedItem(); row; row = m_results.GetNextSelectedItem(row))
        rows.push_back(row);
    return rows;
}

void CImageDataCorrectionDlg::ExpandSelectedItems()
{
    // The loop needs the copied selection: each ExpandStudy or ExpandSeries selects only its own
    // row. After several rows are opened, the last one opened is the one left selected.
    for (HTREEITEM row : SelectedRows()) {
        const CKoDicomQueryRetrieveResults_BaseEntry* result = ResultOf(row);
        if (result && result->IsStudy())
            ExpandStudy(row);
        else if (result && result->IsSeries())
            ExpandSeries(row);
    }
}

// Correct is enabled only if every selected row has a result; one heading row among them disables
// it. The kind of the first row alone picks the tooltip, even in a mixed selection.
void CImageDataCorrectionDlg::UpdateButtons()
{
    const std::vector<HTREEITEM> rows = SelectedRows();
    const CKoDicomQueryRetrieveResults_BaseEntry* first = rows.empty() ? nullptr : ResultOf(rows.front());
    BOOL valid = first != nullptr;
    for (HTREEITEM row : rows)
        if (!ResultOf(row))
            valid = FALSE;
    const char* tip = "A valid image has not been selected from the list.";
    // valid implies that first is not null, so the tests below may use it. The last branch also
    // catches an entry that is no study, series or image.
    if (valid && first->IsStudy())
        tip = "Select this option to correct the selected studies, series and/or images.";
    else if (valid && first->IsSeries())
        tip = "Select this option to correct the selected series and/or images.";
    else if (valid && first->IsImage())
        tip = "Select this option to correct the selected images.";
    else
        valid = FALSE;
    m_correctTip = OSPTranslate(tip);
    m_correct.EnableWindow(valid);
    m_correct.GetWidget()->setToolTip(QString::fromUtf8((OSPTranslate("Correct") + ": " + m_correctTip).GetString()));
    // Combine needs just two rows here; whether they yield images, and of one patient, is checked
    // in OnCombineSelectedItems.
    m_combine.EnableWindow(rows.size() > 1);
}

// Retrieves the images behind one row and appends those the list lacks. FALSE means no usable
// entry or no server reached; TRUE may still mean that nothing was added. Callers ignore the
// answer, go on with the other rows and check the total count at the end.
BOOL CImageDataCorrectionDlg::LoadItemImages(CKoDicomImageWrapperList& list,
                                             const CKoDicomQueryRetrieveResults_BaseEntry* result)
{
    if (!result)
        return FALSE;
    // Only the identifiers down to the row's own level are filled: a study row sets one, a series
    // row two and an image row all three.
    CString study, series, sop;
    if (const auto* s = dynamic_cast<const QueryStudy*>(result)) {
        study = s->m_studyUid;
    } else if (const auto* r = dynamic_cast<const QuerySeries*>(result)) {
        study = r->m_studyUid;
        series = r->m_seriesUid;
    } else if (const auto* i = dynamic_cast<const QueryImage*>(result)) {
        study = i->m_studyUid;
        series = i->m_seriesUid;
        sop = i->m_sopInstanceUid;
    } else {
        return FALSE;
    }
    CKoDicomImageWrapperList loaded;
    // A negative count means that no server answered. Zero images is not treated as a failure
    // here.
    if (theImageDatabase.RetrieveStudy(study, series, sop, &loaded, FALSE) < 0) {
        OSPMessageBoxWarning(OSPTranslate("Server Communcation Error"), "%s",
                             OSPTranslate("None of the selected DICOM data servers could be contacted.").GetString());
        return FALSE;
    }
    loaded.NormaliseAnatomicCodes(FALSE);
    // A row selected with its parent loads each image once: the first
    // occurrence stays, so no image is changed twice in one run.
    while (loaded.GetCount() > 0) {
        CKoDicomImageWrapper* wrapper = loaded[0];
        // Taken out of loaded first, so that loaded no longer refers to a wrapper that is then
        // deleted or handed to list. Selecting a study of three images together with one of those
        // images gives three entries, not four.
        loaded.Remove(wrapper);
        if (list.FindBySopInstanceUid(GetDicomString(*wrapper, kSopInstanceUid)))
            delete wrapper;
        else
            list.Add(wrapper);
    }
    return TRUE;
}

// Changes the first column only. The entries in m_map keep the values from before the change until
// the next query, and so do the rows' other columns.
void CImageDataCorrectionDlg::MarkSelectedRowsChanged(const std::vector<HTREEITEM>& rows)
{
    for (HTREEITEM row : rows)
        m_results.SetItemText(row, 0, OSPTranslate(kItemChanged));
    m_results.RecalcLayout();
    m_results.GetBodyTree().Invalidate();
}

// Loads the images of all selected rows into the edit dialog, lets the operator change them there
// and writes them back. Nothing is stored before the operator has confirmed the edit and any
// reported problem.
void CImageDataCorrectionDlg::OnCorrectSelectedItem()
{
    CEditImageInformationDlg edit(AfxGetMainWnd() ? AfxGetMainWnd() : this);
    const std::vector<HTREEITEM> rows = SelectedRows();
    if (rows.empty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Selection"), "%s",
                             OSPTranslate("You must select an image object before continuing").GetString());
        return;
    }
    for (HTREEITEM row : rows)
        if (const CKoDicomQueryRetrieveResults_BaseEntry* result = ResultOf(row))
            LoadItemImages(edit.m_images, result);
    // Covers both rows without images and rows whose retrieval failed; the latter have already
    // shown their own warning.
    if (edit.m_images.GetCount() == 0) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Process Images"), "%s",
                             OSPTranslate("No images were returned from the query").GetString());
        return;
    }
    ResolveImageFilePaths(edit.m_images);
    edit.m_rights = m_rights;
    // Optional hook that receives the fully prepared dialog, images and rights included, just
    // before it is shown.
    if (m_beforeEdit)
        m_beforeEdit(edit);
    // An OK without any change stops here too, so unchanged images are not stored again and the
    // rows are not marked.
    if (edit.DoModal() != IDOK || !edit.m_changed)
        return;
    CString problems;
    // Compares the edited images with what the queries put into m_map. The question appears only
    // when the check fails and also gives a text; answering No drops the edits together with the
    // dialog object.
    if (!CheckAllResultConsistency(edit.m_images, &m_map, problems, "\n") && !problems.IsEmpty()) {
        if (!OSPMessageBoxYesNo(OSPTranslate("Edit Image(s)"),
                                OSPTranslate("Please note that a potential problem was detected with the information "
                                             "you edited with regards to other images in the study/series.  Did you "
                                             "still want to continue with making these modifications?\n\nThe "
                                             "potential problem(s) detected are:\n%s"),
                                problems.GetString()))
            return;
    }
    // One run of stores under one note, as a merge writes its images back.
    ImageStoreBatch run;
    for (INT_PTR i = 0; i < edit.m_images.GetCount(); ++i)
        qm::import_export::WriteCorrectedImage(edit.m_images[i], &run);
    // Closes the run after the last image, since every store above was made under it.
    run.Finish();
    MarkSelectedRowsChanged(rows);
}

// Shows the items as a popup menu at the cursor and returns the chosen ID. An ID of 0 marks a
// separator, and TrackPopupMenu also returns 0 when the menu is dismissed, so 0 can never be a
// real choice.
UINT CImageDataCorrectionDlg::ChooseFromMenu(const std::vector<std::pair<UINT, CString>>& items)
{
    // When set, the callback answers in place of the menu. It sees the IDs without separators, and
    // its answer is passed on unchecked, so it should be one of those offered.
    if (m_menuChoice) {
        std::vector<UINT> offered;
        for (const auto& item : items)
            if (item.first != 0)
                offered.push_back(item.first);
        return m_menuChoice(offered);
    }
    CMenu menu;
    menu.CreatePopupMenu();
    for (const auto& item : items) {
        if (item.first == 0)
            menu.AppendMenu(MF_SEPARATOR, 0, "");
        else
            menu.AppendMenu(MF_STRING, item.first, item.second);
    }
    CPoint at;
    GetCursorPos(&at);
    return static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, at.x, at.y, this));
}

// Merges the images of the selected rows into one study or one series. The questions come before
// the retrieval, so declining costs no loading, and every early exit goes through stop to clear
// the status text.
void CImageDataCorrectionDlg::OnCombineSelectedItems()
{
    CWaitCursor wait;
    m_status.SetWindowText(OSPTranslate("Combining"));
    const std::vector<HTREEITEM> rows = SelectedRows();
    const CString studyText = OSPTranslate("Merge the selected items into the same, oldest study.");
    const CString seriesText = OSPTranslate("Merge the selected items into the same, oldest series.");
    std::vector<std::pair<UINT, CString>> items;
    // A single row lies within one study already, so for it only the series merge is offered.
    if (rows.size() != 1) {
        items.push_back({kMergeStudy, studyText});
        items.push_back({0, ""});
    }
    items.push_back({kMergeSeries, seriesText});
    const UINT choice = ChooseFromMenu(items);
    auto stop = [this] { m_status.SetWindowText(""); };
    if (choice != kMergeStudy && choice != kMergeSeries)
        return stop();
    const CString word = OSPTranslate(choice == kMergeStudy ? "study" : "series");
    if (!OSPMessageBoxYesNo(OSPTranslate("Merge Items"),
                            OSPTranslate("Are you sure you want to merge the selected entries into the same, oldest "
                                         "%s?"),
                            word.GetString()))
        return stop();
    // The series merge asks a second time, because it puts the entries into one series and not
    // just into one study.
    if (choice == kMergeSeries &&
        !OSPMessageBoxYesNo(OSPTranslate("Merge Items"),
                            OSPTranslate("Are you ABSOLUTELY sure you want to merge the selected entries into the "
                                         "same, oldest %s?  These entries will be combined into a single Series (if "
                                         "possible)!"),
                            word.GetString()))
        return stop();
    if (rows.empty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Selection"), "%s",
                             OSPTranslate("You must select an image object before continuing").GetString());
        return stop();
    }
    CKoDicomImageWrapperList images;
    for (HTREEITEM row : rows)
        if (const CKoDicomQueryRetrieveResults_BaseEntry* result = ResultOf(row))
            LoadItemImages(images, result);
    if (images.GetCount() == 0) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Process Images"), "%s",
                             OSPTranslate("You must selected two or more entries before continuing.").GetString());
        return stop();
    }
    ResolveImageFilePaths(images);
    // Checked on the retrieved images before any merging starts, so a selection across patients
    // ends with nothing written.
    if (images.HasMultiplePatients(TRUE)) {
        OSPMessageBoxWarning(OSPTranslate("Multiple Patients Selected"), "%s",
                             OSPTranslate("You selected studies from multiple patients.  You may only select entries "
                                          "from the SAME patient in order to use this option")
                                 .GetString());
        return stop();
    }
    if (choice == kMergeStudy)
        qm::import_export::MergeIntoOldestStudy(images);
    else
        qm::import_export::MergeIntoOldestSeries(images);
    MarkSelectedRowsChanged(rows);
    stop();
}

// Offers actions according to the row: copying for any result row, the query dataset when an entry
// is attached, and the stored file for images only.
void CImageDataCorrectionDlg::OnResultContextMenu(HTREEITEM row, int column)
{
    if (!row || m_results.IsCellItem(row))
        return;
    const CKoDicomQueryRetrieveResults_BaseEntry* result = ResultOf(row);
    std::vector<std::pair<UINT, CString>> items = {
        {kCopyColumn, OSPTranslate("Copy the column's text to the clipboard")},
        {kCopyRow, OSPTranslate("Copy the entire row's text to the clipboard")}};
    // The cases below use result without testing it. That holds because the two view commands are
    // offered only when the entry exists and, for the file, is an image.
    if (result) {
        items.push_back({0, ""});
        items.push_back({kViewQueryItem, OSPTranslate("View query item's DICOM tags and elements")});
        if (result->IsImage())
            items.push_back({kViewFile, OSPTranslate("View associated file's DICOM tags and elements")});
    }
    switch (ChooseFromMenu(items)) {
    case kCopyColumn:
        OSPCopyTextToClipboard(m_results.GetItemText(row, column), TRUE);
        break;
    case kCopyRow: {
        CString text;
        // Opened series and image rows have their own column count; a count of 0 falls back to the
        // sixteen study columns.
        const int columns = m_results.GetColumnCount(row) > 0 ? m_results.GetColumnCount(row) : 16;
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                text += ", ";
            text += m_results.GetItemText(row, c);
        }
        OSPCopyTextToClipboard(text, TRUE);
        break;
    }
    case kViewQueryItem: {
        CDICOMInformationDlg view(this);
        // Shows what the query returned, which may hold far fewer elements than the file that
        // kViewFile retrieves.
        view.dataset = result->m_dataset;
        view.DoModal();
        break;
    }
    case kViewFile: {
        const auto* image = dynamic_cast<const QueryImage*>(result);
        CKoDicomImageWrapperList loaded;
        const LONG count = theImageDatabase.RetrieveStudy(image->m_studyUid, image->m_seriesUid,
                                                          image->m_sopInstanceUid, &loaded, FALSE);
        if (count < 0) {
            OSPMessageBoxWarning(OSPTranslate("Server Communcation Error"), "%s",
                                 OSPTranslate("None of the selected DICOM data servers could be contacted.").GetString());
        } else if (loaded.GetCount() == 0) {
            OSPMessageBoxWarning(OSPTranslate("Open Image Error"), "%s",
                                 OSPTranslate("The selected image could not be loaded from any of the data sources.")
                                     .GetString());
        } else {
            CDICOMInformationDlg view(this);
            // The dialog runs while loaded is still in scope, so the image it was filled from
            // exists for as long as it is open.
            view.dataset = *loaded[0];
            view.DoModal();
        }
        break;
    }
    default:
        break;
    }
}

BOOL CImageDataCorrectionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The high word of wParam is the notification code and the low word the control ID. Clicks
    // without a case here, Done among them, fall through to the base class.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_QUERY:
            OnQuery();
            return TRUE;
        case IDC_CLEAR:
            OnClearQuery();
            return TRUE;
        case IDC_CORRECT:
            OnCorrectSelectedItem();
            return TRUE;
        case IDC_COMBINE:
            OnCombineSelectedItems();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Handles the tree's own notifications, which carry the row in wParam; for other messages row has
// no meaning and is not used.
LRESULT CImageDataCorrectionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto row = reinterpret_cast<HTREEITEM>(wParam);
    switch (message) {
    case OCTRLP_TVN_SELCHANGED:
    case OCTRLP_TVN_PRESSED:
        UpdateButtons();
        return 0;
    case OCTRLP_TVN_DBLCLK: {
        UpdateButtons();
        const std::vector<HTREEITEM> rows = SelectedRows();
        // The first selected row decides what a double click does: an image opens the correction
        // for the whole selection, anything else expands the selected rows. A heading row has no
        // result and so leads to expanding, where it is skipped.
        const CKoDicomQueryRetrieveResults_BaseEntry* first = rows.empty() ? nullptr : ResultOf(rows.front());
        if (first && first->IsImage())
            OnCorrectSelectedItem();
        else
            ExpandSelectedItems();
        return 0;
    }
    case OCTRLP_TVN_RCLICK:
        OnResultContextMenu(row, 0);
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}
