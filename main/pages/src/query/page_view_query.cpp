/*
 * Runs the image query page: the search fields become a DICOM identifier, the chosen sources are
 * asked, and the answers appear as a tree of patients, studies, series and images. m_studyMap
 * holds the answers, m_patients groups its studies, and tree rows carry plain pointers to both, so
 * rows must go before the entries they point to. Lower levels that a query did not bring are asked
 * for when a row is double-clicked. Selected rows are retrieved through RetrieveEntry, either into
 * m_stampList for thumbnails or into the dialog's image list, which ViewRetrievedImages stores
 * locally and shows.
 */
#include "pages/page_view_query.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Ko/Path.h"
#include "configuration/data_sources.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "databases/audit_trail_interface.h"
#include "databases/image_database.h"
#include "databases/image_store_batch.h"
#include "databases/mounted_image_databases.h"
#include "databases/patient_mru_list.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_communication_log.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/person_names.h"
#include "dicom_client/client_logging.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "import_export_interface/image_retrieval.h"
#include "pages/field_list.h"
#include "pages/image_bar_manager.h"
#include "pages/pages_image_store.h"
#include "pages/search_field_button_tips.h"
#include "pages/keyboard_area.h"
#include "pages/query_keys.h"
#include "pages/query_result_cells.h"
#include "pages/query_page_settings.h"
#include "pages/query_sources.h"
#include "pages/retrieved_copies.h"
#include "pages/retrieved_images_settings.h"
#include "pages/thumbnail_captions.h"
#include "pages/threaded_image_extraction.h"
#include "pages/tool_tip_answer.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_metrics.h"
#include "utility_ui/clipboard.h"
#include "shell/application_command_line.h"
#include "shell/quillmoss_dlg.h"
#include "utility/date_time_text.h"
#include "utility/id_masker.h"
#include "utility_ui/image_list.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

using qm::pages::GetQueryPageSettings;
using qm::pages::AreQueryStampsGrouped;
using qm::pages::GetQueryColumnMask;
using qm::pages::GetQuerySortState;
using qm::pages::GetQuerySplitter;
using qm::pages::IsQueryKeyboardShown;
using qm::pages::SetQueryColumnMask;
using qm::pages::SetQueryKeyboardShown;
using qm::pages::SetQuerySortState;
using qm::pages::SetQuerySplitter;
using qm::pages::SetQueryStampsGrouped;

namespace {

// DICOM tags are written as group and element in one number: 0x0020000D is (0020,000D), the Study
// Instance UID.
constexpr uint32_t kStudyUid = 0x0020000D;
constexpr uint32_t kSeriesUid = 0x0020000E;
constexpr uint32_t kSopUid = 0x00080018;
// Read from a retrieved dataset to learn the server it came from, so that the to-store queue can
// drop the image for that server.
constexpr uint32_t kServerNameTag = 0xC0000001;
// A grouped stamp's second key; its first is the organizer entry's index.
constexpr int32_t kGroupedStamp = 1;
constexpr int kGroupPictureSide = 255;
constexpr int kColumnWidth = 100;

using Entry = CKoDicomQueryRetrieveResults_BaseEntry;
using SeriesEntry = CKoDicomQueryRetrieveResults_SeriesEntry;

CString All(const Ko::Dicom::Dataset& dataset, uint32_t tag) { return GetDicomString(dataset, tag, TRUE, "; "); }

BOOL IsVeterinaryDiscipline() { return theConfiguration.m_discipline == 2 || theConfiguration.m_discipline == 3; }

// Going through uintptr_t gives a 64-bit value whatever the pointer size, which InsertRow can
// split into two halves and EntryOf can turn back.
ULONGLONG PointerData(const void* pointer) { return static_cast<ULONGLONG>(reinterpret_cast<uintptr_t>(pointer)); }

// A DATE has the day in its whole part and the time in its fraction, so 45000.25 and 45000.75 both
// give 45000 and compare as the same day.
DATE DayOf(DATE date) { return std::floor(date); }

}  // namespace

CPageViewQuery::CPageViewQuery(CQuillmossKRMDlg& dialog)
    : CPropertyPage(IDD, "View Images Query"),
      m_dialog(dialog),
      m_stamps(1, 1, 2, TRUE, 128),
      m_identifier(nullptr),
      m_stampList(std::make_unique<CKoDicomImageWrapperList>()),
      m_stampGroups(qm::printing::NewLayoutOrganizer())
{
    SetTemplateCaption(OSPTranslate("View Images Query"));
}

CPageViewQuery::~CPageViewQuery()
{
    if (m_stampList)
        m_stampList->DeleteAll();
    // The patients hold pointers to studies in the map, so they are freed before the map is
    // cleared, as in ClearQuery.
    FreePatients(m_patients);
    ClearQueryResultsMap(&m_studyMap);
}

// The rectangles are starting places. LayoutControls later reads the sizes back from the windows
// and moves them, so the widths and heights given to the buttons here do last. Controls made
// without WS_VISIBLE stay hidden until OnSetActive or LayoutControls shows them.
void CPageViewQuery::CreateControls()
{
    const CRect none(0, 0, 10, 10);
    const DWORD visible = WS_CHILD | WS_VISIBLE;
    m_title.Create("Query for an image series", visible, CRect(5, 5, 600, 30), this, IDC_TITLE);
    m_specification.Create("Query Specification", visible, CRect(5, 34, 420, 54), this, IDC_SPECIFICATION);
    m_fieldList.Create(CRect(5, 58, 560, 300), this, IDC_FIELD_LIST, visible | WS_VSCROLL);
    m_clear.Create("", visible | WS_TABSTOP | BS_PUSHBUTTON, CRect(570, 58, 602, 90), this, IDC_CLEAR);
    m_recent.Create("", visible | WS_TABSTOP | BS_PUSHBUTTON, CRect(606, 58, 638, 90), this, IDC_RECENT);
    m_allowEntry.Create(OSPTranslate("Allow Data Entry"), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON,
                        CRect(642, 58, 820, 90), this, IDC_ALLOW_DATA_ENTRY);
    m_query.Create(OSPTranslate("Query For Images"), visible | WS_TABSTOP, CRect(570, 96, 820, 146), this, IDC_QUERY);
    m_mode.Create(WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(570, 150, 820, 250), this, IDC_MODE);
    m_queryAll.Create(OSPTranslate("Query For Images From All Sources"), WS_CHILD | WS_TABSTOP,
                      CRect(570, 180, 820, 230), this, IDC_QUERY_ALL);
    m_results.Create(visible | WS_TABSTOP | WS_BORDER, CRect(5, 310, 600, 600), this, IDC_RESULTS);
    m_stamps.Create(WS_CHILD, none, this, IDC_STAMPS);
    m_showStamps.Create(OSPTranslate("Show Thumbnails"), visible | BS_PUSHBUTTON, CRect(0, 0, 130, 26), this,
                        IDC_SHOW_STAMPS);
    m_groupStamps.Create(OSPTranslate("Group Images"), WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 130, 26), this,
                         IDC_GROUP_STAMPS);
    m_displayStudies.Create(OSPTranslate("Display Selected Studies"), WS_CHILD, CRect(0, 0, 250, 48), this,
                            IDC_DISPLAY_STUDIES);
    m_view.Create(OSPTranslate("View Selected Item"), visible | WS_TABSTOP, CRect(0, 0, 200, 48), this, IDC_VIEW);
    m_burnExport.Create(OSPTranslate("Image Storage And Transfer"), WS_CHILD, CRect(0, 0, 200, 48), this,
                        IDC_BURN_EXPORT);
    m_goBack.Create(OSPTranslate("Go Back"), visible | WS_TABSTOP, CRect(0, 0, 150, 48), this, IDC_GO_BACK);
    m_correctData.Create("", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 48, 48), this, IDC_DATA_CORRECTION);
    // The icon's text is asked for when the tip shows.
    if (m_toolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) {
        m_toolTip.AddTool(&m_correctData);
        m_toolTip.AddTool(&m_clear);
        m_toolTip.AddTool(&m_recent);
        m_toolTip.Activate(TRUE);
    }
    m_keyboardArea.Create(this);
    // Set last, because a size message can arrive while the controls are still being made.
    // LayoutControls and UpdateCommandButtons do nothing before this.
    m_controlsMade = TRUE;
}

BOOL CPageViewQuery::PreTranslateMessage(MSG* msg)
{
    // The tool tip control learns of mouse movement over its tools from the messages relayed here;
    // normal handling follows in any case.
    if (msg && m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(msg);
    return CPropertyPage::PreTranslateMessage(msg);
}

CString CPageViewQuery::DataCorrectionToolTip(HWND window) const
{
    // The empty text for any other window, or with tips turned off, makes OnNotify go on to the
    // tips of the search field buttons.
    if (!theConfiguration.m_allowToolTips || window != m_correctData.GetSafeHwnd())
        return CString();
    return OSPTranslate("Clicking on this icon will perform a data correction on the selected patients, studies, "
                        "series and/or images.");
}

BOOL CPageViewQuery::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || header->code != TTN_NEEDTEXT || header->hwndFrom != m_toolTip.GetSafeHwnd())
        return CPropertyPage::OnNotify(wParam, lParam, result);
    // Tools added by window are identified by their window handle, so idFrom is a handle here and
    // not a control ID.
    const HWND tool = reinterpret_cast<HWND>(header->idFrom);
    CString text = DataCorrectionToolTip(tool);
    if (text.IsEmpty())
        text = qm::pages::SearchFieldButtonTip(tool, m_clear, m_recent);
    // m_toolTipText is a member, so text kept in it is still there after this handler has
    // returned.
    qm::pages::AnswerToolTipText(m_toolTip, lParam, text, m_toolTipText, result);
    return TRUE;
}

BOOL CPageViewQuery::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    FieldListInitQuery(&m_fieldList);
    StyleTitleStaticText(&m_title, FALSE, TRUE, FALSE);
    StyleTitleStaticText(&m_specification, FALSE, TRUE, FALSE);
    m_query.SetBitmap(139, OSP_NO_COLOR);
    m_query.SetHelpText(
        OSPTranslate("Queries the selected data servers for patients matching the specified information."));
    m_queryAll.SetBitmap(139, OSP_NO_COLOR);
    m_queryAll.SetHelpText(OSPTranslate(
        "Queries the selected data servers AND additional databases for patients matching the specified information."));
    m_displayStudies.SetBitmap(1177, OSP_NO_COLOR);
    m_displayStudies.SetHelpText(OSPTranslate("Open the studies that contain the selected image(s)"));
    m_view.SetBitmap(1177, OSP_NO_COLOR);
    m_burnExport.SetBitmap(203, OSP_NO_COLOR);
    m_goBack.SetBitmap(137, OSP_NO_COLOR);
    m_goBack.SetHelpText(OSPTranslate("Go back to the main screen"));
    m_clear.SetBitmap(202, OSP_NO_COLOR);
    m_recent.SetBitmap(316, OSP_NO_COLOR);
    m_showStamps.SetBitmap(309, 0xFF00FF);
    m_groupStamps.SetBitmap(310, 0xFF00FF);
    m_correctData.SetBitmap(204, OSP_NO_COLOR);
    m_allowEntry.SetBitmap(24037, OSP_NO_COLOR);
    CreateExtensionPopup();
    m_keyboardArea.Style();
    if (OSPCreateImageList(&m_icons, 13018, 16, 0, 0xFF00FF))
        m_results.SetImageList(&m_icons);
    m_stamps.SetMultipleSelection(TRUE);
    m_stamps.SetNotifyWindow(this);
    m_stamps.SetNotifyMessage(kStampMessage);
    // The callback is a plain function pointer, made by the plus sign from a lambda that captures
    // nothing, so the page has to come in as the context value. The two keys are those the stamp
    // was added with: the position in m_stampList and 0 for a single image, or the position in
    // m_stampGroups and kGroupedStamp for a group.
    if (theConfiguration.m_thumbnailInfoPopups)
        m_stamps.SetToolTipCallbackEx(
            +[](uintptr_t context, COIPThumbnailCtrl*, int, int32_t key1, int32_t key2, CString* text) -> BOOL {
                auto* page = reinterpret_cast<CPageViewQuery*>(context);
                if (!page || !text)
                    return FALSE;
                // A grouped stamp tells its series.
                if (key2 == kGroupedStamp) {
                    COLPLayoutOrganizerEntry* entry =
                        page->m_stampGroups ? page->m_stampGroups->GetEntryAt(key1) : nullptr;
                    if (!entry)
                        return FALSE;
                    *text = entry->Description;
                    return !text->IsEmpty();
                }
                CKoDicomImageWrapperList* list = page->m_stampList.get();
                // A key outside the present list gives no tip rather than a read past its end.
                if (!list || key1 < 0 || key1 >= list->GetCount())
                    return FALSE;
                return FormatImageToolTip(list, list->GetAt(key1), *text);
            },
            reinterpret_cast<uintptr_t>(this));
    // Grouping needs a layout organizer for the grouped stamps; without one
    // every image keeps its own stamp.
    m_groupStamps.SetWindowText(
        OSPTranslate(AreQueryStampsGrouped() && m_stampGroups ? "Ungroup Images" : "Group Images"));
    // The columns come before the rows, since AddPatientRows decides by m_veterinaryColumns
    // whether there are species and breed cells to write.
    SetupPatientColumns();
    FillResults();
    LayoutControls();
    return TRUE;
}

// ------------------------------------------------------------ lifecycle

BOOL CPageViewQuery::OnSetActive()
{
    // A query still waiting for a handed-over patient is dropped here. Further down the timer
    // starts again only if m_bridgedPending is set.
    m_timer.Stop();
    // Back from the capture screen without saving: a waiting bridge learns
    // that the capture it asked for will not come.
    if (m_dialog.IsPreviousPage(kPageViewImages))
        theCommandLine.SetResult("The user cancelled the operation");
    // A new query replaces the list the image bar borrows.
    GetImageBarManager().Close();
    theDataSources.ReloadIfChanged();
    theDicomServers().ReloadIfChanged();
    m_specification.SetWindowText(theConfiguration.m_autoProceedWithImageDisplay
                                      ? OSPTranslate("Query Specification (Auto View Enabled)")
                                      : OSPTranslate("Query Specification"));
    const BOOL advanced = theConfiguration.m_advancedIdQuerying != 0;
    m_mode.ResetContent();
    // The order of these texts matters: the position chosen in the box is itself stored as the
    // query mode, and BuildPatientKeys compares that number with its constants for the ID modes.
    for (const char* text : {"Query normally", "Query only using Patient IDs", "Query ignoring Patient IDs"})
        m_mode.AddString(OSPTranslate(text));
    m_mode.SetCurSel(GetQueryPageSettings().queryMode);
    m_mode.ShowWindow(advanced ? SW_SHOW : SW_HIDE);
    SetupPatientColumns();
    // The interface preferences may have changed since the page was last shown.
    ApplyListControlFont(&m_results);
    m_keyboardArea.Style();
    const BOOL additional =
        theConfiguration.m_enableMultipleDatabases != 0 && theConfiguration.m_enableMultipleDatabaseSearch != 0;
    // Databases that are already mounted are left alone, so coming back to the page does not mount
    // them again.
    if (additional && !HasMountedImageDatabases())
        MountImageDatabases(theConfiguration.m_additionalDatabaseFolders);
    m_burnExport.ShowWindow(HasExtensionButton() && m_extensions ? SW_SHOW : SW_HIDE);
    m_correctData.ShowWindow(theConfiguration.m_displayDataCorrection ? SW_SHOW : SW_HIDE);
    m_queryAll.ShowWindow(additional && !theConfiguration.m_queryAllDatabases ? SW_SHOW : SW_HIDE);
    // Without a snapshot the next RefreshStamps builds the thumbnails even if the same rows are
    // selected as before.
    m_hasSnapshot = FALSE;
    m_snapshot.clear();
    m_stampList->ClearSelection();
    m_stamps.ClearSelection();
    m_dialog.GetCurrentImages().DeleteAll();
    UpdateCommandButtons();
    // ClearAll empties the search fields together with the results. The second setting clears just
    // the results and thumbnails, and the fields keep what was typed.
    if (theConfiguration.m_autoClearImageQuery) {
        ClearAll();
    } else if (theConfiguration.m_autoClearQueryResults) {
        ClearQuery();
        FillResults();
        ClearStamps();
    }
    m_fieldList.SetFocus();
    FieldListRefresh(&m_fieldList, TRUE);
    // Coming from the start page, a new query starts on the dental set.
    if (theConfiguration.m_queryModalityRestrictionPage && m_dialog.IsPreviousPage(kPageMain))
        FieldListSetModality(&m_fieldList, nullptr);
    // Runs after the buttons above were shown or hidden, because the layout depends on which of
    // them are visible.
    LayoutControls();
    // A patient handed over on the command line arrives here, through the
    // main dialog, as the page's own fields (the ID alone where only the ID
    // is queried with).
    theCommandLine.ApplyPatientToPage(
        IDD, theConfiguration.m_autoImageQueryOnBridge && theConfiguration.m_bridgedQueryIdOnly);
    EnableDataEntry(!theConfiguration.m_preventManualEntryView, TRUE);
    if (m_bridgedPending) {
        if (theConfiguration.m_autoImageQueryOnBridge &&
            (!theConfiguration.m_bridgedQueryIdOnly || !FieldListGetPatientID(&m_fieldList).IsEmpty())) {
            // The query is started by OnTimer a quarter of a second later, not from inside the
            // activation, so the page can finish coming up first. Where only the ID is queried
            // with, an empty ID starts no query.
            m_timer.Start(this, 250);
        } else {
            // No query runs for the handed-over patient: the answers of the
            // last query, another patient's, must not stand beside its fields.
            ClearQuery();
            FillResults();
            ClearStamps();
        }
    }
    // Cleared whichever way it went, so returning to the page later does not repeat the query for
    // the same patient.
    m_bridgedPending = FALSE;
    return CPropertyPage::OnSetActive();
}

BOOL CPageViewQuery::OnKillActive()
{
    m_timer.Stop();
    FieldListDeactivate(&m_fieldList);
    m_hasSnapshot = FALSE;
    m_snapshot.clear();
    m_stampList->ClearSelection();
    m_stamps.ClearSelection();
    return CPropertyPage::OnKillActive();
}

BOOL CPageViewQuery::DestroyWindow()
{
    m_timer.Stop();
    FieldListDeactivate(&m_fieldList);
    // Thumbnails and rows are removed while their windows still exist. ClearQuery then frees the
    // entries the rows pointed to.
    ClearStamps();
    ClearQuery();
    return CPropertyPage::DestroyWindow();
}

void CPageViewQuery::SetBridgedPatient(const char* firstName, const char* lastName, const char* patientId,
                                       DATE birthDate, const char* sex, const char* species, const char* breed)
{
    // Where only the ID is queried with, the other fields are emptied, so name or birth date
    // cannot narrow the search. The flag set at the end is read by the next OnSetActive, which
    // decides whether a query starts.
    if (theConfiguration.m_autoImageQueryOnBridge && theConfiguration.m_bridgedQueryIdOnly)
        FieldListSetPatient(&m_fieldList, "", "", patientId, 0, "", "", "");
    else
        FieldListSetPatient(&m_fieldList, firstName, lastName, patientId, birthDate, sex, species, breed);
    m_bridgedPending = TRUE;
}

void CPageViewQuery::SelectProgressionLayout(const char* text) { FieldListSelectCaptureChoice(&m_fieldList, text); }

void CPageViewQuery::OnTimer(UINT_PTR id)
{
    if (m_timer.IsTimerID(id)) {
        // Stopped first, so one start of the timer gives one query, even if the query takes longer
        // than the interval.
        m_timer.Stop();
        RunQuery(TRUE, FALSE);
        return;
    }
    CPropertyPage::OnTimer(id);
}

// ------------------------------------------------------------ layout

void CPageViewQuery::OnSize(UINT type, int cx, int cy)
{
    CPropertyPage::OnSize(type, cx, cy);
    LayoutControls();
}

// Works from the sizes the windows have at the moment, so it can run again at any time. The field
// list is placed first, then the keyboard area and the bottom row; the tree and the thumbnails get
// the space between. Later steps measure the controls that earlier steps have moved, so the order
// has to stay.
void CPageViewQuery::LayoutControls()
{
    if (!m_controlsMade || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(client);
    if (client.IsRectEmpty())
        return;
    auto placeOf = [this](CWnd& control) {
        CRect rect;
        control.GetWindowRect(rect);
        ScreenToClient(rect);
        return rect;
    };
    // A quarter of the page height, but not under 240: a page 1200 high gives 300, one 800 high
    // gives 240.
    const int queryHeight = std::max(client.Height() / 4, 240);
    CRect list = placeOf(m_fieldList);
    const CRect queryButton = placeOf(m_query);
    // The field list ends 10 pixels left of the Query button, yet stays at least 100 wide on a
    // narrow page.
    const int right = std::max(queryButton.left - 10, list.left + 100);
    m_fieldList.MoveWindow(list.left, list.top, right - list.left, list.Height());
    // The height asked for reaches down to the lowest control in the column on the right: the
    // button for all sources when it is shown, otherwise the mode box.
    const CRect minimumBottom = m_queryAll.IsWindowVisible() ? placeOf(m_queryAll) : placeOf(m_mode);
    FitControlHeight(this, &m_fieldList, minimumBottom.bottom - list.top, queryHeight);
    list = placeOf(m_fieldList);
    CRect title = placeOf(m_title);
    m_title.MoveWindow(title.left, title.top, client.right - 5 - title.left, title.Height());

    // The keyboard area takes the bottom; the bottom row stands on it.
    const int base = m_keyboardArea.Arrange(client, IsQueryKeyboardShown());
    // Moves a control along the bottom row without changing its size and returns its new place, so
    // the next one can start from its right edge.
    auto bottomRow = [&](CWnd& control, int left) {
        const CRect rect = placeOf(control);
        control.MoveWindow(left, base - 5 - rect.Height(), rect.Width(), rect.Height());
        return placeOf(control);
    };
    const CRect back = placeOf(m_goBack);
    m_goBack.MoveWindow(client.right - 5 - back.Width(), base - 5 - back.Height(), back.Width(), back.Height());
    const CRect goBack = placeOf(m_goBack);
    const CRect view = bottomRow(m_view, client.left + 5);
    const CRect burn = bottomRow(m_burnExport, view.right + 5);
    // When the storage button is hidden its place is not kept free, and the correction button
    // moves up beside View.
    bottomRow(m_correctData, (m_burnExport.IsWindowVisible() ? burn.right : view.right) + 5);

    const int top = list.bottom + 5;
    int treeRight = client.right - 5;
    const CRect showButton = placeOf(m_showStamps);
    if (m_stampsShown) {
        CRect splitter = GetQuerySplitter();
        int splitLeft = splitter.IsRectEmpty() ? client.Width() / 2 : splitter.left;
        // The divider stays in the right half and leaves at least 110 pixels for the thumbnails.
        // On a page 1000 wide, a saved position of 300 becomes 500 and one of 950 becomes 890. An
        // empty saved rectangle means the middle.
        splitLeft = std::max(client.Width() / 2, std::min(splitLeft, client.right - 110));
        const CRect display = placeOf(m_displayStudies);
        m_displayStudies.MoveWindow(splitLeft + 2, goBack.top - 5 - display.Height(), client.right - 5 - splitLeft - 2,
                                    display.Height());
        const CRect displayed = placeOf(m_displayStudies);
        const int stampsTop = top + showButton.Height() + 5;
        // The thumbnails fill what is left between the row of small buttons above and the button
        // for the selected studies below, which was placed just before. On a very low page they
        // keep a height of 10.
        m_stamps.MoveWindow(splitLeft + 2, stampsTop, client.right - 5 - splitLeft - 2,
                            std::max(10, displayed.top - 2 - stampsTop));
        CRect stampRect = placeOf(m_stamps);
        // One cell for each 128 pixels, and at least one each way: a window of 500 by 300 gets 3
        // columns and 2 rows.
        m_stamps.SetGrid(std::max(1, stampRect.Width() / 128), std::max(1, stampRect.Height() / 128));
        m_showStamps.MoveWindow(splitLeft + 2, stampsTop - 5 - showButton.Height(), showButton.Width(),
                                showButton.Height());
        m_groupStamps.MoveWindow(splitLeft + 2 + showButton.Width() + 3, stampsTop - 5 - showButton.Height(),
                                 showButton.Width(), showButton.Height());
        m_showStamps.SetWindowText(OSPTranslate("Hide Thumbnails"));
        m_groupStamps.ShowWindow(m_stampGroups ? SW_SHOW : SW_HIDE);
        m_stamps.ShowWindow(SW_SHOW);
        m_displayStudies.ShowWindow(SW_SHOW);
        treeRight = splitLeft - 2;
    } else {
        m_stamps.ShowWindow(SW_HIDE);
        m_displayStudies.ShowWindow(SW_HIDE);
        m_groupStamps.ShowWindow(SW_HIDE);
        // With the thumbnails hidden, their button goes to the right edge at the foot of the field
        // list, and the tree below takes the full width.
        m_showStamps.MoveWindow(client.right - 5 - showButton.Width(), list.bottom - showButton.Height(),
                                showButton.Width(), showButton.Height());
        m_showStamps.SetWindowText(OSPTranslate("Show Thumbnails"));
    }
    const int treeTop = m_stampsShown ? top : top;
    m_results.MoveWindow(client.left + 5, treeTop, std::max(10, treeRight - client.left - 5),
                         std::max(10, goBack.top - 5 - treeTop));
    Invalidate(FALSE);
}

// ------------------------------------------------------------ commands and messages

BOOL CPageViewQuery::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    case IDC_GO_BACK: m_dialog.ShowPage(129); return TRUE;
    case IDC_QUERY: RunQuery(TRUE, FALSE); return TRUE;
    case IDC_QUERY_ALL: RunQuery(TRUE, TRUE); return TRUE;
    case IDC_CLEAR: ClearAll(); return TRUE;
    case IDC_RECENT: ChooseRecentPatient(); return TRUE;
    case IDC_VIEW: ViewSelectedItems(); return TRUE;
    case IDC_DISPLAY_STUDIES: DisplaySelectedStudies(); return TRUE;
    case IDC_SHOW_STAMPS: ToggleStamps(); return TRUE;
    case IDC_GROUP_STAMPS: ToggleGrouping(); return TRUE;
    case IDC_BURN_EXPORT: OpenExtensions(); return TRUE;
    case IDC_DATA_CORRECTION: CorrectData(); return TRUE;
    case IDC_ALLOW_DATA_ENTRY: AllowDataEntry(); return TRUE;
    case CPageKeyboardArea::IDC_TAB:
        // The state is switched in the page settings, and LayoutControls reads it from there to
        // open or close the keyboard.
        SetQueryKeyboardShown(!IsQueryKeyboardShown());
        LayoutControls();
        return TRUE;
    case IDC_MODE:
        if (code == CBN_SELCHANGE) {
            const int mode = m_mode.GetCurSel();
            // GetCurSel gives -1 when nothing is chosen. That and any other value outside 0 to 2
            // is stored as 0, the normal query.
            GetQueryPageSettings().queryMode = mode < 0 || mode > 2 ? 0 : mode;
        }
        return TRUE;
    default: break;
    }
    // Commands not known above are offered to the plug-ins, which take those in their own ID
    // range; the rest go to the base class.
    if (RunExtension(id))
        return TRUE;
    return CPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CPageViewQuery::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The second test is for the time before the tree has a window: a null lParam would then equal
    // the null handle and look like a message from the tree.
    const bool fromTree = reinterpret_cast<HWND>(lParam) == m_results.GetSafeHwnd() && m_results.GetSafeHwnd();
    switch (message) {
    // The posted form of a query is not interactive, so having no source selected ends it without
    // a message.
    case kRunQueryMessage: RunQuery(FALSE, FALSE); return 0;
    case kStampMessage:
        if (wParam == kStampDoubleClicked)
            OpenStampStudy(static_cast<int>(lParam));
        return 0;
    case OCTRLP_TVN_PRESSED:
        if (fromTree)
            OnTreeClick(reinterpret_cast<HTREEITEM>(wParam));
        return 0;
    case OCTRLP_TVN_DBLCLK:
        if (fromTree)
            OnTreeDoubleClick(reinterpret_cast<HTREEITEM>(wParam));
        return 0;
    case OCTRLP_TVN_RCLICK:
        if (fromTree)
            CopyFromResults(reinterpret_cast<HTREEITEM>(wParam));
        return 0;
    case OCTRLP_TVN_COLUMNSHOWN:
        if (fromTree)
            OnColumnsChanged(reinterpret_cast<HTREEITEM>(wParam));
        return 0;
    case OCTRLP_TVN_SELCHANGED:
    case OCTRLP_TVN_RELEASED:
        if (fromTree)
            OnSelectionChanged();
        return 0;
    default: break;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

// ------------------------------------------------------------ running a query

qm::pages::QueryCriteria CPageViewQuery::ReadCriteria(BOOL& stop)
{
    // Everything is read afresh from the fields on each call. The birth date is left out, and stop
    // comes back FALSE.
    qm::pages::QueryCriteria criteria;
    stop = FALSE;
    criteria.patientId = FieldListGetPatientID(&m_fieldList);
    criteria.firstName = FieldListGetFirstName(&m_fieldList);
    criteria.lastName = FieldListGetLastName(&m_fieldList);
    criteria.sex = FieldListGetSex(&m_fieldList);
    criteria.otherPatientIds = FieldListGetOtherPatientIDs(&m_fieldList);
    criteria.species = FieldListGetSpecies(&m_fieldList);
    criteria.breed = FieldListGetBreed(&m_fieldList);
    criteria.responsiblePerson = FieldListGetResponsiblePerson(&m_fieldList);
    criteria.responsibleRole = FieldListGetResponsibleRole(&m_fieldList);
    criteria.accession = FieldListGetAccession(&m_fieldList);
    criteria.studyId = FieldListGetStudyID(&m_fieldList);
    criteria.studyDescription = FieldListGetStudyDescription(&m_fieldList);
    criteria.studyInstanceUid = FieldListGetStudyInstanceUID(&m_fieldList);
    FieldListGetStudyDate(&m_fieldList, criteria.studyDateFrom, criteria.studyDateTo);
    criteria.modalities = FieldListGetModality(&m_fieldList);
    criteria.imageUid = FieldListGetImageUID(&m_fieldList);
    criteria.referringDoctor = FieldListGetReferringDoctor(&m_fieldList);
    criteria.teeth = FieldListGetTeeth(&m_fieldList);
    return criteria;
}

BOOL CPageViewQuery::BuildPatientKeys()
{
    // The mode box is asked if it exists, otherwise the stored setting counts. A value outside 0
    // to 2 becomes 0, and the corrected value is stored again.
    int mode = m_mode.GetSafeHwnd() ? m_mode.GetCurSel() : GetQueryPageSettings().queryMode;
    if (mode < 0 || mode > 2)
        mode = 0;
    GetQueryPageSettings().queryMode = mode;
    const qm::pages::QueryKeyOptions options = qm::pages::ReadQueryKeyOptions(mode);
    BOOL stop = FALSE;
    qm::pages::QueryCriteria criteria = ReadCriteria(stop);
    // The ID modes count only when the advanced modes are on, so a mode left over in the settings
    // has no effect without them.
    const BOOL ignoringIds = options.advancedModes && mode == qm::pages::QueryIgnoringPatientIDs;
    const BOOL onlyIds = options.advancedModes && mode == qm::pages::QueryOnlyPatientIDs;
    // The birth date is read (and checked, with its messages) only when it is sent.
    if (!onlyIds)
        criteria.birthDate = FieldListGetBirthDate(&m_fieldList);
    // The ID is dropped from this copy of the criteria; the field on the page keeps its text.
    if (ignoringIds)
        criteria.patientId.Empty();
    // FALSE makes RunQuery stop before any source is asked.
    return qm::pages::BuildPatientKeys(m_identifier, criteria, options);
}

BOOL CPageViewQuery::BuildStudyKeys()
{
    BOOL stop = FALSE;
    qm::pages::BuildStudyKeys(m_identifier, ReadCriteria(stop));
    return TRUE;
}

void CPageViewQuery::ClearQuery()
{
    if (!!m_identifier)
        m_identifier.Clear();
    // The order keeps pointers valid: the rows point to patients, studies, series and images, and
    // the patients point to studies in the map. So the rows go first, then the patients, then the
    // map.
    if (m_results.GetSafeHwnd())
        m_results.DeleteAllItems();
    FreePatients(m_patients);
    ClearQueryResultsMap(&m_studyMap);
}

// Clears the old answers, builds the keys, asks the sources and fills the tree. With interactive
// FALSE a missing source is not reported; the other messages appear either way. allSources goes on
// to the run options. The early returns before the sources are asked leave an empty tree, so
// answers of an earlier query do not stay beside the new search fields.
void CPageViewQuery::RunQuery(BOOL interactive, BOOL allSources)
{
    CWaitCursor wait;
    COSPStatusIndicator status(OSPTranslate("Querying database"), 1);
    ClearStamps();
    ClearQuery();
    m_identifier = qm::pages::NewStudyQueryIdentifier();
    // The map is empty at this point, so this shows an empty tree with its buttons off before the
    // query starts.
    FillResults();
    if (!BuildPatientKeys() || !BuildStudyKeys())
        return;
    // Asked after both sets of keys are in the identifier, since a search by study alone would
    // otherwise look blank.
    if (theConfiguration.m_allowQueryWarnings && qm::pages::IsBlankQueryIdentifier(m_identifier) &&
        !OSPMessageBoxYesNo(OSPTranslate("Blank Query Specified"), "%s",
                            OSPTranslate("You are about to query for everything from the target server/database.  "
                                         "This operation may take an extremely long time to complete.\n\nAre you "
                                         "sure that you want to do a general query?")
                                .GetString()))
        return;
    const qm::pages::QuerySourceSelection sources = qm::pages::SelectQuerySources();
    // One source is enough: the local database without servers is a valid choice, and so is the
    // reverse.
    if (!sources.local && sources.servers.empty()) {
        if (interactive)
            OSPMessageBoxWarning(OSPTranslate("No Data Sources Or DICOM Data Server Selected"), "%s",
                                 OSPTranslate("You must select at least one data source or DICOM data server before "
                                              "you can query for image information.")
                                     .GetString());
        return;
    }
    const BOOL answered = qm::pages::QueryAllSources(m_identifier, sources, qm::pages::ReadQueryRunOptions(allSources),
                                                     m_studyMap, &theDicomCommunicationLog(), nullptr);
    if (!answered) {
        OSPMessageBoxWarning(OSPTranslate("Data Source Communcation Error"), "%s",
                             OSPTranslate("None of the selected data sources or DICOM servers could be contacted.")
                                 .GetString());
        return;
    }
    if (HasNotAllRecordsMarker(&m_studyMap, TRUE))
        OSPMessageBoxInfo(OSPTranslate("Not All Records Were Returned"), "%s",
                          OSPTranslate("Please refine your search criteria and then resubmit your query.  Note that "
                                       "due to record count restriction settings on one or more of the target "
                                       "servers, not all records were returned.")
                              .GetString());
    LogResults(theDicomCommunicationLog(), 0, "Query Returned", &m_studyMap);
    FillResults();
    if (!theConfiguration.m_autoProceedWithImageDisplay)
        return;
    if (m_patients.size() == 1) {
        int studies = 0, series = 0, images = 0;
        GetPatientCounts(m_patients[0].get(), studies, series, images);
        // The limit itself still passes without a question: with a cutoff of 5, five studies open
        // at once and six are asked about. Answering no leaves the results on the page.
        if (studies > theConfiguration.m_autoDisplayStudyCutoff &&
            !OSPMessageBoxYesNo(OSPTranslate("Too Many Studies Found"),
                                OSPTranslateFormat("Please note that too many studies were returned for this patient "
                                                   "to automatically view all images based on your current "
                                                   "preferences (%lu studies were found).  Did you want to "
                                                   "automatically proceed to view all of these studies?"),
                                static_cast<unsigned long>(studies)))
            return;
        // ViewSelectedItems works from the tree's selection, which FillResults has just cleared,
        // so the patient's row has to be selected first.
        if (HTREEITEM row = FindRow(m_patients[0].get()))
            m_results.SelectOnly(row);
        ViewSelectedItems();
    } else if (m_patients.size() > 1 && theConfiguration.m_warnMultipleMatches) {
        OSPMessageBoxInfo(OSPTranslate("Multiple Patient Matched"), "%s",
                          OSPTranslate("Please note that multiple patients matched your query.  For this reason, you "
                                       "will not automatically be taken to the View Images screen.  Please refine "
                                       "your search or select the patient you wish to view.")
                              .GetString());
    }
}

// Empties the search fields as well as the answers, and sets the modality again afterwards where
// that setting is on, because clearing the fields comes first.
void CPageViewQuery::ClearAll()
{
    FieldListClear(&m_fieldList, TRUE);
    if (theConfiguration.m_queryModalityRestrictionPage)
        FieldListSetModality(&m_fieldList, nullptr);
    ClearQuery();
    FillResults();
    ClearStamps();
}

void CPageViewQuery::ChooseRecentPatient()
{
    CRect button;
    m_recent.GetWindowRect(button);
    CString id, name, otherIds, sex, species, breed;
    DATE birthDate = 0;
    // The menu opens just below the button. If no patient is chosen, the fields stay as they are.
    if (!thePatientMRUList.ShowMenu(CPoint(button.left, button.bottom + 1), this, id, name, birthDate, otherIds, sex,
                                    species, breed))
        return;
    CString given, family;
    // The list keeps the name as one text, while the page has separate fields for given and family
    // name.
    SplitPersonNameGivenFamily(name, given, family);
    FieldListSetPatientAndOtherIDs(&m_fieldList, given, family, id, birthDate, sex, species, breed, otherIds);
    if (theConfiguration.m_queryAutoProgress || theConfiguration.m_proceedImmediatelyWithScan)
        RunQuery(FALSE, FALSE);
}

// ------------------------------------------------------------ deferred queries

QueryStudy* CPageViewQuery::StudyOfSeries(const SeriesEntry* series)
{
    // A series knows its study by UID, so the study is looked up in the map. The result is null
    // for no series or an unknown study, and callers have to test for it.
    return series ? FindStudy(&m_studyMap, series->m_studyUid) : nullptr;
}

void CPageViewQuery::ExpandSelected()
{
    NormaliseSelection();
    // SelectedRows returns a list of its own, so the loop goes on correctly although adding rows
    // clears the tree's selection. Patient rows are passed over, because their studies came with
    // the main query.
    for (HTREEITEM row : SelectedRows()) {
        Entry* entry = EntryOf(row);
        if (!entry)
            continue;
        if (entry->IsStudy())
            QuerySeries(row, static_cast<QueryStudy*>(entry));
        else if (entry->IsSeries())
            QueryImages(row, static_cast<SeriesEntry*>(entry));
    }
}

void CPageViewQuery::QuerySeries(HTREEITEM item, QueryStudy* study)
{
    // A row that already has children counts as answered, which keeps a second double-click from
    // asking the servers again and adding the rows twice.
    if (!item || !study || !study->m_dataset || m_results.ItemHasChildren(item))
        return;
    CWaitCursor wait;
    COSPStatusIndicator status(OSPTranslate("Querying database"), 1);
    const tagOSPTeethSelection teeth = FieldListGetTeeth(&m_fieldList);
    const qm::pages::DeferredQueryOutcome outcome = qm::pages::QueryStudySeries(
        *study, m_studyMap, &teeth, theConfiguration.m_useFastDatabaseSearching != 0, &theDicomCommunicationLog());
    // The warning appears when the study's first source is a DICOM server and neither the local
    // nor an additional database also holds it. Other failures end without a message.
    if (outcome == qm::pages::DeferredQueryOutcome::Failed && study->GetFirstServer() &&
        (study->GetFirstServer()->id & qm::pages::kDicomServerSource) &&
        !study->HasServerInMask(qm::pages::kLocalDatabaseSource | qm::pages::kAdditionalDatabaseSource)) {
        OSPMessageBoxWarning(OSPTranslate("Server Communcation Error"), "%s",
                             OSPTranslate("None of the selected DICOM data servers could be contacted.").GetString());
        return;
    }
    if (outcome != qm::pages::DeferredQueryOutcome::Answered)
        return;
    // The tree is updated as one step around the inserts, not after each new row.
    m_results.BeginUpdate();
    AddSeriesRows(item, study, TRUE);
    m_results.EndUpdate();
}

void CPageViewQuery::QueryImages(HTREEITEM item, SeriesEntry* series)
{
    // The study is needed for the query besides the series. A series whose study is no longer in
    // the map is not asked for.
    QueryStudy* study = StudyOfSeries(series);
    if (!item || !series || !series->m_dataset || !study || m_results.ItemHasChildren(item))
        return;
    CWaitCursor wait;
    COSPStatusIndicator status(OSPTranslate("Querying database"), 1);
    const tagOSPTeethSelection teeth = FieldListGetTeeth(&m_fieldList);
    // A server's answers become rows while it looks for the next ones, each
    // row measured as it comes, so that little is left when the last answer
    // has come; the tree is shown once, at the end.
    size_t shown = 0;
    size_t answers = 0;
    // The shared counter shown says how many images already have a row. If the first call finds 3
    // images, rows 0 to 2 are made; if the next finds 5, only rows 3 and 4 are added. The column
    // header is made with the first rows.
    const auto imagesAdded = [&](size_t taken) {
        answers = taken;
        if (shown == 0 && !series->m_images.empty())
            AddImageHeader(item);
        AppendImageRows(item, series, shown, TRUE);
    };
    // Begins before the query and not after it, because the callback inserts rows while the query
    // is still running.
    m_results.BeginUpdate();
    const qm::pages::DeferredQueryOutcome outcome =
        qm::pages::QuerySeriesImages(*study, *series, m_studyMap, &teeth,
                                     theConfiguration.m_useFastDatabaseSearching != 0, &theDicomCommunicationLog(),
                                     imagesAdded);
    if (outcome == qm::pages::DeferredQueryOutcome::Answered) {
        // No rows were made along the way, so the header and all rows are built now in one go.
        if (shown == 0) {
            AddImageRows(item, series, TRUE);
        } else {
            // An answer that added to an image already shown changed its cells.
            if (answers != series->m_images.size())
                RewriteImageCells(item);
            // Adds rows for images that came after the last callback. If there were none, shown
            // already equals the number of images and the loop inside does nothing. Sorting and
            // opening follow once all rows are in.
            AppendImageRows(item, series, shown, FALSE);
            FinishImageRows(item, TRUE);
        }
    } else if (shown > 0) {
        // Rows from an unfinished query are removed. As the series then has no children, another
        // double-click can ask again.
        m_results.DeleteChildren(item);
    }
    m_results.EndUpdate();
    // Tested after EndUpdate, so the tree is no longer held in its update while the message box
    // waits for the user.
    if (outcome == qm::pages::DeferredQueryOutcome::Failed && series->GetFirstServer() &&
        !series->HasServerInMask(qm::pages::kLocalDatabaseSource | qm::pages::kAdditionalDatabaseSource)) {
        OSPMessageBoxWarning(OSPTranslate("Server Communcation Error"), "%s",
                             OSPTranslate("None of the selected DICOM data servers could be contacted.").GetString());
    }
}

// ------------------------------------------------------------ the result tree

void CPageViewQuery::SetupPatientColumns()
{
    const int veterinary = IsVeterinaryDiscipline() ? 1 : 0;
    // The columns are rebuilt only when the kind of discipline has changed, since ResetColumns
    // would otherwise throw away the present ones on each activation.
    if (veterinary == m_veterinaryColumns || !m_results.GetSafeHwnd())
        return;
    m_results.ResetColumns();
    m_results.SetStyle(OCTRLP_TVVS_HEADER | OCTRLP_TVVS_SORTHEADER, 0, 0, 0);
    m_veterinaryColumns = veterinary;
    std::vector<const char*> captions{"Patient ID", "Name", "Gender", "Birthdate", "Other IDs", "Patient Comments"};
    // The two extra columns go at the end, so the first six keep their numbers in both
    // arrangements.
    if (veterinary) {
        captions.push_back("Species");
        captions.push_back("Breed");
    }
    for (size_t i = 0; i < captions.size(); ++i)
        m_results.InsertHeaderColumn(static_cast<int>(i), OSPTranslate(captions[i]), kColumnWidth);
    const uint64_t mask = GetQueryColumnMask(0);
    // The saved mask has 64 bits and is handed over as its lower and upper 32.
    m_results.SetColumnVisibility(static_cast<DWORD>(mask), static_cast<DWORD>(mask >> 32), TVI_ROOT);
    m_results.SetStyle(OCTRLP_TVS_HASBUTTONS | OCTRLP_TVS_LINESATROOT | OCTRLP_TVS_FULLROWSELECT |
                           OCTRLP_TVS_COLUMNLINES | OCTRLP_TVS_ALTERNATEROWS | OCTRLP_TVS_RANGEREPLACES |
                           OCTRLP_TVS_FITONEXPAND | OCTRLP_TVS_GRIDLINES,
                       0, 0, 0);
}

HTREEITEM CPageViewQuery::InsertRow(HTREEITEM parent, Entry* entry, int icon)
{
    HTREEITEM row = m_results.InsertItem("", parent, TVI_LAST);
    if (!row)
        return nullptr;
    // The row stores a plain pointer in two halves and does not own the entry. Whoever frees an
    // entry has to remove its row first. If the row cannot be made the result is null, and the
    // callers skip that entry.
    const ULONGLONG data = PointerData(entry);
    m_results.SetItemData(row, static_cast<DWORD>(data), static_cast<DWORD>(data >> 32));
    m_results.SetItemImage(row, icon, icon, icon);
    return row;
}

Entry* CPageViewQuery::EntryOf(HTREEITEM item)
{
    // Header cells are items of the tree too but stand for no entry, so they give null like a
    // missing item does. Callers rely on this to pass over them.
    if (!item || !m_results.GetSafeHwnd() || m_results.IsCellItem(item))
        return nullptr;
    return reinterpret_cast<Entry*>(static_cast<uintptr_t>(m_results.GetItemData(item)));
}

HTREEITEM CPageViewQuery::FindRow(const Entry* entry)
{
    // Walks the tree from its first row until the pointer matches, so the cost grows with the
    // number of rows.
    for (HTREEITEM row = m_results.GetChildItem(TVI_ROOT); row; row = m_results.GetFollowingItem(row))
        if (!m_results.IsCellItem(row) && EntryOf(row) == entry)
            return row;
    return nullptr;
}

int CPageViewQuery::LevelOf(HTREEITEM item)
{
    // The numbers 0 to 3 are the same ones under which sort states and column masks are stored. An
    // item without an entry gives -1, so adding 1 for a header below it leads to level 0.
    Entry* entry = EntryOf(item);
    if (!entry)
        return -1;
    if (entry->IsPatient())
        return 0;
    if (entry->IsStudy())
        return 1;
    if (entry->IsSeries())
        return 2;
    return 3;
}

void CPageViewQuery::ApplyLevelSort(HTREEITEM parent, int level)
{
    // The column is in the lower 32 bits and the second argument of SetSortState in the upper
    // ones: 0x0000000100000002 means column 2 with the value 1. A state of 0 means none was saved,
    // and the rows keep the order they were added in.
    const uint64_t state = GetQuerySortState(level);
    if (state == 0)
        return;
    // Patients are sorted through the root's header. The deeper levels have a header cell under
    // the parent row, so that cell must exist before this is called.
    HTREEITEM header = level == 0 ? TVI_ROOT : m_results.GetCellItem(parent);
    if (header)
        m_results.SetSortState(static_cast<int>(state & 0xFFFFFFFFu), static_cast<UINT>(state >> 32), header);
}

void CPageViewQuery::FillResults()
{
    if (!m_results.GetSafeHwnd())
        return;
    COSPStatusIndicator status(OSPTranslate("Filling in results"), 1);
    CWaitCursor wait;
    // The rows go before the patients they point to are freed. The study map is left alone, since
    // the new patients are built from it.
    m_results.DeleteAllItems();
    m_results.BeginUpdate();
    FreePatients(m_patients);
    if (!m_studyMap.m_studies.empty()) {
        BuildPatients(m_patients, &m_studyMap);
        AddPatientRows(TVI_ROOT);
    }
    // Patients by their ID text, whatever the saved sort of the patient header.
    m_results.SortChildren(TVI_ROOT, TRUE, 0, nullptr);
    // With nothing selected, the button update below turns View and Burn/Export off.
    m_results.SelectOnly(nullptr);
    m_results.EndUpdate();
    UpdateCommandButtons();
}

void CPageViewQuery::AddPatientRows(HTREEITEM parent)
{
    const BOOL veterinary = m_veterinaryColumns == 1;
    for (const std::unique_ptr<QueryPatient>& patient : m_patients) {
        const BOOL plainSpecies = patient->m_species.IsEmpty() || patient->m_species == "L-85B00";
        HTREEITEM row = InsertRow(parent, patient.get(), plainSpecies ? 4 : 5);
        if (!row)
            continue;
        const std::vector<CString> cells = qm::pages::QueryPatientCells(*patient, veterinary);
        for (size_t column = 0; column < cells.size(); ++column)
            m_results.SetItemText(row, static_cast<int>(column), cells[column]);
        // Levels the answers already contain are added at once; the remaining ones come later
        // through a double-click.
        if (!patient->m_studies.empty())
            AddStudyRows(row, patient.get(), FALSE);
    }
    ApplyLevelSort(parent, 0);
    // A single patient is opened so that its studies can be seen at once. Several patients stay
    // closed.
    if (m_patients.size() == 1)
        if (HTREEITEM only = m_results.GetChildItem(parent))
            m_results.Expand(only, FALSE);
}

void CPageViewQuery::AddStudyRows(HTREEITEM patientItem, QueryPatient* patient, BOOL expand)
{
    if (!patient || !patient->IsPatient())
        return;
    HTREEITEM header = m_results.InsertCell(patientItem, 0, 0);
    // The order of the captions has to match the order of the texts from QueryStudyCells, since
    // cells are written by position alone.
    const char* captions[] = {"Study Date",       "Modalities",         "Accession Number", "Study ID",
                              "Referring Doctor", "Study Description", "Study Instance UID", "From Server"};
    for (int i = 0; i < 8; ++i)
        m_results.InsertColumn(i, header, OSPTranslate(captions[i]), kColumnWidth);
    const uint64_t mask = GetQueryColumnMask(1);
    m_results.SetColumnVisibility(static_cast<DWORD>(mask), static_cast<DWORD>(mask >> 32), header);
    for (QueryStudy* study : patient->m_studies) {
        if (!study || !study->IsStudy())
            continue;
        // The icon tells a study held in the local or an additional database from one known only
        // from servers.
        const BOOL local = study->HasServerByName("<Local Database>") || study->HasServerByName("<Local Database Ex>");
        HTREEITEM row = InsertRow(patientItem, study, local ? 1 : 0);
        if (!row)
            continue;
        const std::vector<CString> cells = qm::pages::QueryStudyCells(*study);
        for (size_t column = 0; column < cells.size(); ++column)
            m_results.SetItemText(row, static_cast<int>(column), cells[column]);
        if (!study->m_series.empty())
            AddSeriesRows(row, study, expand);
    }
    ApplyLevelSort(patientItem, 1);
    if (expand)
        m_results.Expand(patientItem, FALSE);
    m_results.SelectOnly(nullptr);
}

void CPageViewQuery::AddSeriesRows(HTREEITEM studyItem, QueryStudy* study, BOOL expand)
{
    if (!study || study->m_series.empty())
        return;
    // An existing header is used again, so calling this twice for one study does not give it two
    // sets of headings.
    HTREEITEM header = m_results.GetCellItem(studyItem);
    if (!header) {
        header = m_results.InsertCell(studyItem, 0, 0);
        // These follow the order of QuerySeriesCells, which fills the columns by number.
        const char* captions[] = {"Series Number", "Date", "Modality", "Body Part", "Description",
                                  "Series Instance UID"};
        for (int i = 0; i < 6; ++i)
            m_results.InsertColumn(i, header, OSPTranslate(captions[i]), kColumnWidth);
        const uint64_t mask = GetQueryColumnMask(2);
        m_results.SetColumnVisibility(static_cast<DWORD>(mask), static_cast<DWORD>(mask >> 32), header);
    }
    for (const std::unique_ptr<SeriesEntry>& series : study->m_series) {
        HTREEITEM row = InsertRow(studyItem, series.get(), 2);
        if (!row)
            continue;
        const std::vector<CString> cells = qm::pages::QuerySeriesCells(*series);
        for (size_t column = 0; column < cells.size(); ++column)
            m_results.SetItemText(row, static_cast<int>(column), cells[column]);
        // expand is handed down, so images that are already known open together with their series.
        if (!series->m_images.empty())
            AddImageRows(row, series.get(), expand);
    }
    ApplyLevelSort(studyItem, 2);
    if (expand)
        m_results.Expand(studyItem, FALSE);
    m_results.SelectOnly(nullptr);
}

void CPageViewQuery::AddImageRows(HTREEITEM seriesItem, SeriesEntry* series, BOOL expand)
{
    if (!series || series->m_images.empty())
        return;
    // The same three steps that QueryImages takes one by one while answers arrive, here run
    // together for images that are already complete.
    AddImageHeader(seriesItem);
    size_t shown = 0;
    AppendImageRows(seriesItem, series, shown, FALSE);
    FinishImageRows(seriesItem, expand);
}

void CPageViewQuery::AddImageHeader(HTREEITEM seriesItem)
{
    // QueryImages may come here after rows exist, so a header that is already there is kept.
    if (m_results.GetCellItem(seriesItem))
        return;
    HTREEITEM header = m_results.InsertCell(seriesItem, 0, 0);
    const char* captions[] = {"Image Instance Number", "Type",     "Acquisition Date",
                              "Acquisition Number",    "Comments", "SOP Instance UID"};
    for (int i = 0; i < 6; ++i)
        m_results.InsertColumn(i, header, OSPTranslate(captions[i]), kColumnWidth);
    const uint64_t mask = GetQueryColumnMask(3);
    m_results.SetColumnVisibility(static_cast<DWORD>(mask), static_cast<DWORD>(mask >> 32), header);
}

void CPageViewQuery::AppendImageRows(HTREEITEM seriesItem, SeriesEntry* series, size_t& shown, BOOL measure)
{
    COCTRLPTreeCtrl& body = m_results.GetBodyTree();
    // shown is both the starting point and the result. It also counts an image whose row could not
    // be inserted, so it remains a position in m_images and such an image is not tried again.
    for (; shown < series->m_images.size(); ++shown) {
        QueryImage* image = series->m_images[shown].get();
        HTREEITEM row = InsertRow(seriesItem, image, 3);
        if (!row)
            continue;
        const std::vector<CString> cells = qm::pages::QueryImageCells(*image);
        for (size_t column = 0; column < cells.size(); ++column)
            m_results.SetItemText(row, static_cast<int>(column), cells[column]);
        // The fit of the columns on expanding measures every row it has
        // not measured yet; measured now, the text waits for no one.
        if (measure)
            body.MeasureItem(body.Find(row));
    }
}

void CPageViewQuery::RewriteImageCells(HTREEITEM seriesItem)
{
    // Only the texts are written again; rows, order and entry pointers stay. Items that are not
    // images, such as the header, are passed over.
    for (HTREEITEM row = m_results.GetChildItem(seriesItem); row; row = m_results.GetNextSiblingItem(row)) {
        Entry* entry = EntryOf(row);
        if (!entry || !entry->IsImage())
            continue;
        const std::vector<CString> cells = qm::pages::QueryImageCells(*static_cast<QueryImage*>(entry));
        for (size_t column = 0; column < cells.size(); ++column)
            m_results.SetItemText(row, static_cast<int>(column), cells[column]);
    }
}

void CPageViewQuery::FinishImageRows(HTREEITEM seriesItem, BOOL expand)
{
    // Sorted after the last row is in, because the rows were added in the order the answers came.
    ApplyLevelSort(seriesItem, 3);
    if (expand)
        m_results.Expand(seriesItem, FALSE);
    m_results.SelectOnly(nullptr);
}

void CPageViewQuery::NormaliseSelection()
{
    if (m_results.GetSafeHwnd())
        m_results.DeselectNestedItems(TVI_ROOT);
}

std::vector<HTREEITEM> CPageViewQuery::SelectedRows()
{
    // Returns the rows as a separate list without header cells, so callers can change the
    // selection or add rows while they go through it.
    std::vector<HTREEITEM> rows;
    for (HTREEITEM row = m_results.GetFirstSelectedItem(); row; row = m_results.GetNextSelectedItem(row))
        if (!m_results.IsCellItem(row))
            rows.push_back(row);
    return rows;
}

void CPageViewQuery::CountSelectedByLevel(int& patients, int& studies, int& series, int& images)
{
    patients = studies = series = images = 0;
    for (HTREEITEM row : SelectedRows()) {
        Entry* entry = EntryOf(row);
        if (!entry)
            continue;
        if (entry->IsPatient())
            ++patients;
        else if (entry->IsStudy())
            ++studies;
        else if (entry->IsSeries())
            ++series;
        else if (entry->IsImage())
            ++images;
    }
}

void CPageViewQuery::SetViewButtons(const char* view, const char* viewHelp, const char* burn, const char* burnHelp,
                                    BOOL enable)
{
    // A null text gives an empty caption. Both buttons share the one enable flag, since they work
    // on the same selection.
    m_viewCaption = view ? OSPTranslate(view) : CString();
    m_viewHelp = viewHelp ? OSPTranslate(viewHelp) : CString();
    m_burnExportCaption = burn ? OSPTranslate(burn) : CString();
    m_view.SetWindowText(m_viewCaption);
    m_view.SetHelpText(m_viewHelp);
    m_burnExport.SetWindowText(m_burnExportCaption);
    m_burnExport.SetHelpText(burnHelp ? OSPTranslate(burnHelp) : CString());
    m_view.EnableWindow(enable);
    m_burnExport.EnableWindow(enable);
}

void CPageViewQuery::UpdateCommandButtons()
{
    if (!m_controlsMade || !m_results.GetSafeHwnd())
        return;
    const std::vector<HTREEITEM> rows = SelectedRows();
    // The first selected row decides whether there is anything to act on. If it has no entry, both
    // buttons get their general captions and are turned off.
    if (rows.empty() || !EntryOf(rows.front())) {
        const char* none = "A valid study, series or image has not been selected from the list.";
        SetViewButtons("View", none, "Burn/Export", none, FALSE);
        return;
    }
    int patients = 0, studies = 0, series = 0, images = 0;
    CountSelectedByLevel(patients, studies, series, images);
    struct Rule {
        const char* view;
        const char* burn;
        const char* what;
    } rule{nullptr, nullptr, nullptr};
    // The highest level selected decides the wording: one patient together with three images reads
    // "View Patient". One series and several share the same text.
    if (patients == 1)
        rule = {"View Patient", "Burn/Export Patient", "patient"};
    else if (patients >= 2)
        rule = {"View Patients", "Burn/Export Patients", "patients"};
    else if (studies == 1)
        rule = {"View Study", "Burn/Export Study", "study"};
    else if (studies >= 2)
        rule = {"View Studies", "Burn/Export Studies", "studies"};
    else if (series >= 1)
        rule = {"View Series", "Burn/Export Series", "series"};
    else if (images == 1)
        rule = {"View Image", "Burn/Export Image", "image"};
    else if (images >= 2)
        rule = {"View Images", "Burn/Export Images", "images"};
    if (!rule.view) {
        SetViewButtons("", "", "", "", FALSE);
        return;
    }
    CString viewHelp, burnHelp;
    viewHelp.Format("Select this option to view all the images for the selected %s.", rule.what);
    burnHelp.Format("Select this option to burn/export all the images for the selected %s.", rule.what);
    SetViewButtons(rule.view, viewHelp, rule.burn, burnHelp, TRUE);
}

void CPageViewQuery::OnTreeClick(HTREEITEM item)
{
    UpdateCommandButtons();
    if (item && m_results.IsCellItem(item)) {
        // A header belongs to the level below its owner: the header under a patient, level 0, is
        // that of the studies, level 1. The sort state is stored for that level and applied to its
        // headers when rows are added later.
        HTREEITEM owner = m_results.GetParentItem(item);
        const int level = owner ? LevelOf(owner) + 1 : 0;
        if (level >= 0 && level <= 3)
            SetQuerySortState(level, m_results.GetSortState(item));
    }
}

void CPageViewQuery::OnColumnsChanged(HTREEITEM item)
{
    // Anything that is not a header cell is taken as the root's header, so the mask is stored for
    // the patients. A level that cannot be worked out also becomes 0.
    HTREEITEM header = item && m_results.IsCellItem(item) ? item : TVI_ROOT;
    HTREEITEM owner = header == TVI_ROOT ? nullptr : m_results.GetParentItem(header);
    int level = owner ? LevelOf(owner) + 1 : 0;
    if (level < 0 || level > 3)
        level = 0;
    SetQueryColumnMask(level, m_results.GetColumnVisibility(header));
}

void CPageViewQuery::OnTreeDoubleClick(HTREEITEM)
{
    UpdateCommandButtons();
    tagOCTRLPTreeHitInfo hit;
    // Where in the row the double-click landed decides what it does: in one zone it views the
    // selection, elsewhere it asks for the next level.
    if (m_results.GetColumnInfo(&hit) && (hit.zone & 2)) {
        ViewSelectedItems();
        return;
    }
    ExpandSelected();
}

void CPageViewQuery::CopyFromResults(HTREEITEM item)
{
    if (!item)
        return;
    // The column of the click that opened the menu.
    tagOCTRLPTreeHitInfo hit;
    m_results.GetColumnInfo(&hit);
    enum : UINT { kCopyColumn = 1, kCopyRow = 2 };
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    menu.AppendMenu(MF_STRING, kCopyColumn, OSPTranslate("Copy the column's text to the clipboard"));
    menu.AppendMenu(MF_STRING, kCopyRow, OSPTranslate("Copy the entire row's text to the clipboard"));
    CPoint at;
    GetCursorPos(&at);
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it. Closing the
    // menu without a choice gives 0, and then the clipboard is not touched.
    const UINT command = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, this);
    CString text;
    if (command == kCopyColumn) {
        text = m_results.GetItemText(item, hit.column);
    } else if (command == kCopyRow) {
        // As many columns as the row's level has.
        COCTRLPTreeCtrl& body = m_results.GetBodyTree();
        // The number of columns differs by level: a study row has 8 and an image row 6. The texts
        // are joined with a comma and a blank, empty ones included.
        const int columns = body.GetColumnCount(body.GetCellItem(item));
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                text += ", ";
            text += m_results.GetItemText(item, column);
        }
    } else {
        return;
    }
    OSPCopyTextToClipboard(text, TRUE);
}

void CPageViewQuery::OnSelectionChanged()
{
    // Runs for both the selection change and the mouse release, so one click can lead here twice.
    // The snapshot in RefreshStamps keeps the second call from retrieving the same images again.
    UpdateCommandButtons();
    RefreshStamps();
}

// ------------------------------------------------------------ retrieval and View

const _KoDICOMServerIdentifier* CPageViewQuery::ChooseRetrievalSource(const Entry* result)
{
    if (!result)
        return nullptr;
    // With option 0 a copy in the local or an additional database is preferred, which saves a
    // transfer. Any other value asks a DICOM server first and falls back to the databases. The
    // result is null when the entry names none of these sources.
    if (theConfiguration.m_databasePageOption == 0) {
        if (const _KoDICOMServerIdentifier* local = result->GetServerRecordByName("<Local Database>"))
            return local;
        if (const _KoDICOMServerIdentifier* additional = result->GetServerRecordByName("<Local Database Ex>"))
            return additional;
    }
    if (const _KoDICOMServerIdentifier* server = result->GetServerByMask(qm::pages::kDicomServerSource))
        return server;
    if (const _KoDICOMServerIdentifier* local = result->GetServerRecordByName("<Local Database>"))
        return local;
    return result->GetServerRecordByName("<Local Database Ex>");
}

// The UIDs a result restricts a retrieval to: a study its own, a series its
// study's and its own, an image all three. An empty UID reads as "any", so a
// result missing one of its level (or a patient) gives FALSE.
static BOOL ResultUids(const Entry* result, CString& studyUid, CString& seriesUid, CString& sopUid)
{
    // Emptied first, so a level that does not apply, such as the series of a study, stays empty
    // and does not restrict the retrieval.
    studyUid.Empty();
    seriesUid.Empty();
    sopUid.Empty();
    if (!result || !result->m_dataset)
        return FALSE;
    if (result->IsStudy()) {
        studyUid = static_cast<const QueryStudy*>(result)->m_studyUid;
    } else if (result->IsSeries()) {
        const auto* series = static_cast<const SeriesEntry*>(result);
        studyUid = series->m_studyUid;
        seriesUid = series->m_seriesUid;
        if (seriesUid.IsEmpty())
            return FALSE;
    } else if (result->IsImage()) {
        const auto* image = static_cast<const QueryImage*>(result);
        studyUid = image->m_studyUid;
        seriesUid = image->m_seriesUid;
        sopUid = image->m_sopInstanceUid;
        if (seriesUid.IsEmpty() || sopUid.IsEmpty())
            return FALSE;
    } else {
        return FALSE;
    }
    // Without a study UID nothing would limit the retrieval to this result, so it is refused at
    // each level.
    return !studyUid.IsEmpty();
}

// Adds the images of one study, series or image to target without removing what is there, so
// callers can collect several results in one list. A result that lacks its UIDs or a source adds
// nothing. The caller handles a patient study by study, since ResultUids refuses it.
void CPageViewQuery::RetrieveEntry(Entry* result, CKoDicomImageWrapperList& target, BOOL light)
{
    CString studyUid, seriesUid, sopUid;
    if (!ResultUids(result, studyUid, seriesUid, sopUid))
        return;
    const _KoDICOMServerIdentifier* source = ChooseRetrievalSource(result);
    if (!source || source->name.IsEmpty())
        return;
    const CString name = source->name, detail = source->aeTitle;
    // Marks where the new images begin: if target held 4, the loop further down starts at index 4
    // and the earlier ones keep their source.
    const INT_PTR before = target.GetCount();
    // Configured servers are looked up first. The two fixed names for the databases are tried only
    // when no server has that name.
    if (const CKoDicomServerEntry* server = theDicomServers().FindByName(name)) {
        if (theConfiguration.m_enableProxyRetrieval && theConfiguration.UseProxyForServer(name)) {
            RetrieveThroughProxyServer(studyUid, seriesUid, sopUid, target, *server, light);
        } else {
            RetrieveFromDICOMServer(studyUid, seriesUid, sopUid, FieldListGetDownloadModalities(&m_fieldList),
                                    target, *server, light, TRUE, FALSE, TRUE);
        }
    } else if (name.CompareNoCase("<Local Database>") == 0) {
        if (!RetrieveFromLocalDatabase(studyUid, seriesUid, sopUid, target, light))
            OSPMessageBoxWarning(OSPTranslate("Server Communcation Error"), "%s",
                                 OSPTranslate("None of the selected DICOM data servers could be contacted.").GetString());
    } else if (name.CompareNoCase("<Local Database Ex>") == 0) {
        if (!RetrieveFromAdditionalDatabases(detail, studyUid, seriesUid, sopUid, target, light))
            OSPMessageBoxWarning(OSPTranslate("Server Communcation Error"), "%s",
                                 OSPTranslate("None of the selected DICOM data servers could be contacted.").GetString());
    } else {
        return;
    }
    for (INT_PTR i = before; i < target.GetCount(); ++i) {
        CKoDicomImageWrapper* wrapper = target[i];
        // A source that the retrieval has already entered is kept; only images with neither value
        // get the name and detail used here.
        if (wrapper && wrapper->sourceName.IsEmpty() && wrapper->sourceDetail.IsEmpty()) {
            wrapper->sourceName = name;
            wrapper->sourceDetail = detail;
        }
    }
    target.NormaliseAnatomicCodes(FALSE);
}

void CPageViewQuery::RetrievePatient(QueryPatient* patient, CKoDicomImageWrapperList& target, BOOL light)
{
    if (!patient)
        return;
    // The studies are retrieved one by one, and each chooses its own source, so one patient's
    // images may come from several places.
    for (QueryStudy* study : patient->m_studies)
        RetrieveEntry(study, target, light);
}

BOOL CPageViewQuery::ConfirmMultipleSelection()
{
    // TRUE means go on. There is no question when warnings are off, when nothing is selected, or
    // when a selected row has no entry.
    if (!theConfiguration.m_allowQueryWarnings)
        return TRUE;
    const std::vector<HTREEITEM> rows = SelectedRows();
    if (rows.empty())
        return TRUE;
    int studies = 0, series = 0;
    for (HTREEITEM row : rows) {
        Entry* entry = EntryOf(row);
        if (!entry)
            return TRUE;
        if (entry->IsPatient()) {
            // Only what has been queried so far can be counted. A patient with two studies counts
            // 2 even if no series is known yet, while one study with three known series asks
            // because of the series. Single images count for nothing.
            for (QueryStudy* study : static_cast<QueryPatient*>(entry)->m_studies) {
                ++studies;
                series += static_cast<int>(study->m_series.size());
            }
        } else if (entry->IsStudy()) {
            ++studies;
            series += static_cast<int>(static_cast<QueryStudy*>(entry)->m_series.size());
        } else if (entry->IsSeries()) {
            ++series;
        }
    }
    if (studies <= 1 && series <= 1)
        return TRUE;
    return OSPMessageBoxYesNo(OSPTranslate("Multiple Image Selection Warning"), "%s",
                              OSPTranslate("You are about to query for multiple series/studies.  This operation may "
                                           "take an extremely long time to complete.\n\nAre you sure that you want "
                                           "to continue with this operation?")
                                  .GetString());
}

void CPageViewQuery::ViewSelectedItems()
{
    CWaitCursor wait;
    CKoDicomImageWrapperList& images = m_dialog.GetCurrentImages();
    // The last viewing's images are dropped before the question below, so answering no leaves the
    // list empty.
    images.DeleteAll();
    NormaliseSelection();
    if (!ConfirmMultipleSelection())
        return;
    const BOOL light = theConfiguration.m_useImageStamps != 0;
    for (HTREEITEM row : SelectedRows()) {
        Entry* entry = EntryOf(row);
        if (!entry)
            continue;
        if (entry->IsPatient())
            RetrievePatient(static_cast<QueryPatient*>(entry), images, light);
        else
            RetrieveEntry(entry, images, light);
    }
    // Called even if nothing was retrieved, since it is the place that reports an empty list.
    ViewRetrievedImages();
}

BOOL CPageViewQuery::HasRemoteOnlySelection(BOOL onlyRemote)
{
    // With onlyRemote set, a result counts if a DICOM server has it and no local or additional
    // database does. Without it, having a DICOM server is enough.
    const auto remote = [onlyRemote](const Entry* result) {
        if (!result)
            return false;
        if (onlyRemote && result->HasServerInMask(qm::pages::kLocalDatabaseSource | qm::pages::kAdditionalDatabaseSource))
            return false;
        return result->HasServerInMask(qm::pages::kDicomServerSource) != FALSE;
    };
    for (HTREEITEM row : SelectedRows()) {
        Entry* entry = EntryOf(row);
        if (!entry)
            continue;
        if (entry->IsPatient()) {
            // One study that meets the test is enough for the whole patient.
            for (QueryStudy* study : static_cast<QueryPatient*>(entry)->m_studies)
                if (remote(study))
                    return TRUE;
        } else if (remote(entry)) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CPageViewQuery::CollectSelectedLocalFiles()
{
    // The files and patients stay in these members after the call, because the plug-in is chosen
    // from the pop-up later. They are emptied first so that files from an earlier selection are
    // not included.
    m_localFiles.RemoveAll();
    m_localFilePatients.DeleteAll();
    NormaliseSelection();
    BOOL pull = FALSE;
    if (HasRemoteOnlySelection(TRUE)) {
        const int answer = OSPMessageBoxYesNoCancel(
            OSPTranslate("Non-Local Images Selected"), "%s",
            OSPTranslate("Please note that at least one non-local image was selected.  Before this image can be "
                         "processed, it must be stored locally.  Did you want to pull all remote files locally when "
                         "processing these images?")
                .GetString());
        // Cancel ends the whole operation. No goes on with the files that are already local and
        // passes over the remote ones; Yes retrieves and stores those first.
        if (answer == IDCANCEL)
            return FALSE;
        pull = answer == IDYES;
    }
    for (HTREEITEM row : SelectedRows()) {
        Entry* entry = EntryOf(row);
        if (!entry)
            continue;
        if (entry->IsPatient())
            CollectPatientLocalFiles(static_cast<QueryPatient*>(entry), pull);
        else
            CollectLocalFiles(entry, pull);
    }
    return TRUE;
}

void CPageViewQuery::CollectPatientLocalFiles(QueryPatient* patient, BOOL pull)
{
    if (!patient)
        return;
    for (QueryStudy* study : patient->m_studies)
        CollectLocalFiles(study, pull);
}

void CPageViewQuery::CollectLocalFiles(Entry* result, BOOL pull)
{
    if (!result || !result->m_dataset)
        return;
    // Added before the sources are looked at, so the patient is known for the audit trail even if
    // no file turns up.
    m_localFilePatients.AddFromDataset(result->m_dataset);
    CString studyUid, seriesUid, sopUid;
    if (!ResultUids(result, studyUid, seriesUid, sopUid))
        return;
    // Files in the local database are listed first, then those in an additional one. In both cases
    // the method ends there, so nothing is retrieved for a result that is already held.
    if (result->GetServerRecordByName("<Local Database>")) {
        ListImageFilesFromLocalDatabase(studyUid, seriesUid, sopUid, m_localFiles);
        return;
    }
    if (result->GetServerRecordByName("<Local Database Ex>")) {
        const _KoDICOMServerIdentifier* additional = result->GetServerByMask(qm::pages::kAdditionalDatabaseSource);
        ListImageFilesFromAdditionalDatabase(additional ? additional->aeTitle.GetString() : "", studyUid, seriesUid,
                                             sopUid, m_localFiles);
        return;
    }
    const _KoDICOMServerIdentifier* first = result->GetFirstServer();
    // What is left exists only on servers, and it is fetched only if the user agreed.
    if (!pull || !first)
        return;
    COSPStatusIndicator status(OSPTranslate("Retrieving images"));
    const CKoDicomServerEntry* server = theDicomServers().FindByName(first->name);
    if (!server)
        return;
    CKoDicomImageWrapperList retrieved;
    // The images are retrieved in full and not in the light form, because they are stored as
    // files. The modality text is empty here, whereas RetrieveEntry passes on the one from the
    // search fields.
    if (!RetrieveFromDICOMServer(studyUid, seriesUid, sopUid, "", retrieved, *server, FALSE, TRUE, FALSE, TRUE)) {
        // On failure the images that did arrive are dropped as well, so none of this result's
        // files go into the operation.
        retrieved.DeleteAll();
        OSPMessageBoxWarning(OSPTranslate("Could Not Retrieve Remote Image"), "%s",
                             OSPTranslate("Error!  A remote image could not be retrieved from a remote server.")
                                 .GetString());
        return;
    }
    retrieved.NormaliseAnatomicCodes(FALSE);
    const ImageStoreContext& store = qm::pages::PagesImageStore();
    const BOOL keep = store.settings.m_keepRetrievedImages != 0;
    const BOOL addToStore = store.settings.m_addRetrievedToStore != 0;
    status.Restart(OSPTranslate("Retrieving images"), static_cast<int32_t>(retrieved.GetCount()));
    ImageStoreBatch batch;
    for (INT_PTR i = 0; i < retrieved.GetCount(); ++i) {
        status.SetPosition(static_cast<int32_t>(i));
        CKoDicomImageWrapper* wrapper = retrieved[i];
        if (!wrapper || !*wrapper)
            continue;
        // Without its UID an image can be neither looked up nor given a file path, so it is left
        // out.
        const CString uid = GetDicomString(*wrapper, kSopUid);
        if (uid.IsEmpty())
            continue;
        // An image the database already holds is not stored again; it goes straight on to the
        // patient update and the file path.
        if (!theImageDatabase.FindImage(uid, nullptr)) {
            // Raised when retrieved images are not to be kept. It covers one pass of the loop, and
            // it is asked again below to decide on forwarding and on listing the copy as
            // temporary.
            qm::pages::RetrievedCopiesMark mark(!keep);
            ImageStoreRequest request;
            request.dataset = *wrapper;
            request.origin = ImageOrigin::Retrieval;
            request.batch = &batch;
            // A copy pulled only for this operation is never forwarded either.
            if (mark.IsRaised() || !addToStore)
                request.forwarding = ImageForwarding::Never;
            const ImageStoreResult result = theImageDatabase.StoreImage(store, request);
            if (!result.Stored()) {
                OSPMessageBoxInfo(OSPTranslate("Unable To Store Image Warning"), "%s", result.message.GetString());
                continue;
            }
            // The server the image came from already has it, so its entry for that server in the
            // to-store queue is removed.
            const CString from = GetDicomString(*wrapper, kServerNameTag);
            if (!from.IsEmpty())
                theToStoreDatabase.DeleteImageForServer(uid, from);
            // The dialog is told which images are here only for now. Those stored for keeping are
            // not in its list.
            if (mark.IsRaised())
                m_dialog.AddTemporaryRetrievedImage(uid);
        }
        thePatientsDatabase.AddOrUpdateFromDataset(*wrapper);
        const CString path = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid);
        // A path counts only if the file is really there, so the operations get no names of
        // missing files.
        if (!path.IsEmpty() && std::filesystem::exists(path.GetString()))
            m_localFiles.Add(path);
    }
    retrieved.DeleteAll();
}

BOOL CPageViewQuery::ViewRetrievedImages()
{
    CKoDicomImageWrapperList& images = m_dialog.GetCurrentImages();
    // The page stays open after the message, and FALSE tells the caller that nothing is shown.
    if (images.GetCount() == 0) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Process Images"), "%s",
                             OSPTranslate("No images were returned from the query").GetString());
        return FALSE;
    }
    images.NormaliseAnatomicCodes(FALSE);
    {
        // The block has a purpose: the status display and the batch of stores end with it, so the
        // copies are finished before the audit entry is written and the page changes.
        COSPStatusIndicator status(OSPTranslate("Making local image copies ..."), 1);
        const ImageStoreContext& store = qm::pages::PagesImageStore();
        const BOOL keep = store.settings.m_keepRetrievedImages != 0;
        const BOOL addToStore = store.settings.m_addRetrievedToStore != 0;
        const INT_PTR count = images.GetCount();
        BOOL held = FALSE;
        // The copies are one run of stores, under one note, that shares its
        // flushes: every copy, kept or only viewed, is on the disk with its
        // entry once the run ends, before the page shows them.
        ImageStoreBatch batch(TRUE);
        for (INT_PTR i = 0; i < count; ++i) {
            status.SetPosition(static_cast<float>(i) / static_cast<float>(count));
            CKoDicomImageWrapper* wrapper = images[i];
            if (!wrapper || !*wrapper)
                continue;
            const CString uid = GetDicomString(*wrapper, kSopUid);
            _KRMImageRecord record{};
            const BOOL found = !uid.IsEmpty() && theImageDatabase.FindImage(uid, &record);
            const DATE content = GetDicomDateTime(*wrapper, 0x00080023, 0);
            // Held images are used unless the answer's content date is a later day. With a stored
            // day of 45000, an answer of 45001 is stored again, while one from later on the same
            // day is not. An answer without a content date counts as not newer.
            const BOOL local = found && !(content != 0 && DayOf(content) > DayOf(record.entry.contentDateTime));
            if (local) {
                thePatientsDatabase.AddOrUpdateFromDataset(*wrapper);
                const CString path = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid);
                // If the expected file is missing, the image keeps the file name it came with.
                if (!path.IsEmpty() && std::filesystem::exists(path.GetString()))
                    wrapper->fileName = path;
                continue;
            }
            // An image without a UID cannot be stored, but it stays in the list and is shown as it
            // was received.
            if (uid.IsEmpty())
                continue;
            // Here a copy is temporary unless it is both kept and added to the store, so either
            // setting being off raises the mark.
            qm::pages::RetrievedCopiesMark mark(!keep || !addToStore);
            ImageStoreRequest request;
            request.dataset = *wrapper;
            request.origin = ImageOrigin::Retrieval;
            request.batch = &batch;
            // A copy kept only while it is viewed is never forwarded: queued,
            // it would outlive the viewing, and send on images that came from
            // a server.
            if (!keep || !addToStore)
                request.forwarding = ImageForwarding::Never;
            const ImageStoreResult result = theImageDatabase.StoreImage(store, request);
            if (!result.Stored()) {
                // A failed store costs only the local copy: the image stays in the list as
                // received, and the loop goes on with the next one.
                OSPMessageBoxInfo(OSPTranslate("Unable To Store Image Warning"), "%s", result.message.GetString());
                continue;
            }
            wrapper->fileName = result.path;
            // The page holds every image it shows: once its local copy is
            // written, a received image is held as that file's dataset (its
            // values read from the file's pages as they are wanted), and the
            // bytes that came over the network, with the buffers they came
            // in, go. The file holds this dataset: the store wrote it.
            if (const Ko::Dicom::Dataset stored{Ko::Path(result.path.GetString())}; !!stored) {
                // Assigned through the base class, so only the dataset is replaced and the wrapper
                // keeps its file name and source. If the stored file cannot be read, this step is
                // skipped and the received dataset stays.
                static_cast<Ko::Dicom::Dataset&>(*wrapper) = stored;
                held = TRUE;
            }
            const CString server = GetDicomString(*wrapper, kServerNameTag);
            if (!server.IsEmpty())
                theToStoreDatabase.DeleteImageForServer(uid, server);
            // An image the database held before this View is the clinic's,
            // stored again here only because the answer was a later version:
            // leaving the patient must never delete it.
            if (mark.IsRaised() && !found)
                m_dialog.AddTemporaryRetrievedImage(uid);
        }
        // The datasets let go above were received on the network's
        // threads, whose heaps keep freed memory for their own later use:
        // given back now, before the page decodes every image it shows.
        if (held)
            malloc_trim(0);
    }
    theAuditTrail.RecordImageListEvent(1, &images, OSPTranslate("Images viewed"));
    // An entry in the list of recent patients needs one clear patient, so it is made only when all
    // images belong to the same one; the first image can then speak for the rest. The list is
    // known not to be empty, because that case returned at the top.
    if (!images.HasMultiplePatients(FALSE)) {
        CKoDicomImageWrapper* first = images[0];
        // The tags are the patient's ID, name, birth date, other IDs and sex.
        thePatientMRUList.Add(GetDicomString(*first, 0x00100020), GetDicomString(*first, 0x00100010),
                              GetDicomDateTime(*first, 0x00100030, 0), All(*first, 0x00101000),
                              GetDicomString(*first, 0x00100040), images.GetFirstSpecies(), images.GetFirstBreed(),
                              FALSE);
    }
    // Set before the page is changed, so the image page already finds the viewing mode when it
    // opens.
    m_dialog.SetViewingMode(TRUE);
    m_dialog.ShowPage(156);
    return TRUE;
}

// ------------------------------------------------------------ stamps

void CPageViewQuery::ToggleStamps()
{
    m_stampsShown = !m_stampsShown;
    // The divider is saved from where the thumbnails stand now, before the layout hides them.
    // Thumbnails that begin at 502 give a strip from 500 to 502, and LayoutControls puts them 2
    // pixels right of 500 again, so the position does not drift.
    if (!m_stampsShown) {
        CRect splitter;
        m_stamps.GetWindowRect(splitter);
        ScreenToClient(splitter);
        SetQuerySplitter(CRect(splitter.left - 2, splitter.top, splitter.left, splitter.bottom));
    }
    LayoutControls();
    // The layout has already shown and sized the thumbnail window by now. When hiding, the
    // snapshot is dropped too, so opening again with the same selection builds the thumbnails
    // afresh.
    if (m_stampsShown) {
        RefreshStamps();
    } else {
        m_hasSnapshot = FALSE;
        m_snapshot.clear();
        ClearStamps();
    }
}

BOOL CPageViewQuery::TakeSelectionSnapshot()
{
    std::vector<HTREEITEM> rows = SelectedRows();
    // Sorted by handle so that the comparison depends on which rows are selected and not on their
    // order in the tree.
    std::sort(rows.begin(), rows.end());
    // The flag separates having no snapshot from having one of an empty selection. FALSE tells the
    // caller that nothing has changed.
    if (m_hasSnapshot && rows == m_snapshot)
        return FALSE;
    m_snapshot = rows;
    m_hasSnapshot = TRUE;
    return TRUE;
}

void CPageViewQuery::RefreshStamps()
{
    if (!m_stampsShown)
        return;
    CWaitCursor wait;
    // Nested rows are dropped before the snapshot is taken, so selecting a series under an already
    // selected study does not count as a change.
    NormaliseSelection();
    if (!TakeSelectionSnapshot())
        return;
    ClearStamps();
    // The snapshot is already taken here, so answering no is remembered: the question does not
    // come back until other rows are selected.
    if (!ConfirmMultipleSelection())
        return;
    for (HTREEITEM row : SelectedRows()) {
        Entry* entry = EntryOf(row);
        if (!entry)
            continue;
        // Thumbnails are built from the light form of the images, whatever the setting for viewing
        // says.
        if (entry->IsPatient())
            RetrievePatient(static_cast<QueryPatient*>(entry), *m_stampList, TRUE);
        else
            RetrieveEntry(entry, *m_stampList, TRUE);
    }
    BuildStamps();
}

void CPageViewQuery::BuildStamps()
{
    COSPStatusIndicator status(OSPTranslate("Processing stamps"), 1);
    CWaitCursor wait;
    CKoDicomImageWrapperList& list = *m_stampList;
    const BOOL grouping = AreQueryStampsGrouped() && m_stampGroups;
    list.ClearSelection();
    list.MarkSameTeethSeries();
    // Must come before the stamps are made: each single stamp stores its image's position in this
    // list as a key, and sorting afterwards would make the keys point to other images.
    list.Sort(grouping ? WrapperSortDescendingTeethReversed : WrapperSortDescending);
    const BOOL several = ListHoldsSeveralPatients(&list);
    // Loading is held back while stamps are added and released once at the end.
    m_stamps.SuspendLoading(TRUE);
    // The groups must be laid out before the loop, because PlaceImage puts each picture into a
    // group made there.
    if (grouping)
        BuildStampGroups();
    ExtractImagesThreaded(&list, FALSE);
    const INT_PTR count = list.GetCount();
    for (INT_PTR i = 0; i < count; ++i) {
        status.SetPosition(static_cast<float>(i) / static_cast<float>(count));
        CKoDicomImageWrapper* wrapper = list[i];
        tagOSPTeethSelection teeth;
        BOOL normal = TRUE;
        const CString caption = FormatThumbnailCaption(wrapper, several, &teeth, &normal);
        wrapper->LoadImages(nullptr);
        // BuildStampGroups has the same test, and the two have to agree; otherwise a group would
        // have a place for an image that is skipped here.
        if (!normal && !(theConfiguration.m_showGhostedAndRetakes != 0))
            continue;
        CArray<COIPImage*> shared;
        wrapper->CollectThumbnails(&shared, FALSE);
        if (shared.GetSize() == 0)
            continue;
        // A single-frame image joins its series' grouped stamp.
        if (grouping && wrapper->GetFrameCount() < 2) {
            const CString series = GetDicomString(*wrapper, kSeriesUid);
            // The group gets a copy named after the image's UID, while the thumbnails in shared
            // are left as they are. If the copy finds no place it is deleted, and the image goes
            // on to a stamp of its own.
            if (COIPImage* copy = shared[0]->Clone(TRUE)) {
                copy->SetName(GetDicomString(*wrapper, kSopUid));
                if (m_stampGroups->PlaceImage(series, copy, TRUE, caption, nullptr, 0, 0, teeth.adultTeeth,
                                              teeth.deciduousTeeth, FALSE)) {
                    // Remembers the study for each series, since a grouped stamp knows only its
                    // series when it is opened.
                    m_groupStudies[series] = GetDicomString(*wrapper, kStudyUid);
                    continue;
                }
                delete copy;
            }
        }
        std::vector<COIPImage*> pictures(shared.begin(), shared.end());
        // Images with several frames, images that could not be placed in a group, and all images
        // when grouping is off come here. The first key is the position in the list, and the
        // second key 0 tells it from a grouped stamp.
        m_stamps.AppendImages(&pictures, caption, static_cast<int32_t>(i), 0, FALSE, FALSE);
    }
    // Only now do the groups hold their pictures; drawn earlier, they would be empty and skipped.
    if (grouping)
        AddStampGroups();
    m_stamps.SuspendLoading(FALSE);
    Invalidate(FALSE);
}

void CPageViewQuery::BuildStampGroups()
{
    m_groupStudies.clear();
    if (!m_stampGroups)
        return;
    // The first of two passes over the images. It collects size, teeth and date for each series
    // without pictures, so the layout can be worked out from the whole series; BuildStamps then
    // places the pictures in it.
    m_stampGroups->RemoveAll();
    CKoDicomImageWrapperList& list = *m_stampList;
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        CKoDicomImageWrapper* wrapper = list[i];
        if (!wrapper || !*wrapper)
            continue;
        tagOSPTeethSelection teeth;
        BOOL normal = TRUE;
        FormatThumbnailCaption(wrapper, FALSE, &teeth, &normal);
        if (!normal && !(theConfiguration.m_showGhostedAndRetakes != 0))
            continue;
        // The date and time are those of the series, not of the single image, so all images of a
        // series give the group the same place in time.
        const DATE date = GetDicomDateTime(*wrapper, 0x00080021, 0x00080031);
        const CString text = qm::pages::StampGroupCaption(*wrapper);
        // Compares rows with columns: 1600 rows by 1200 columns is portrait, and a square image is
        // not.
        const BOOL portrait = GetDicomInt64(*wrapper, 0x00280010) > GetDicomInt64(*wrapper, 0x00280011);
        m_stampGroups->AddImage(GetDicomString(*wrapper, kSeriesUid), date, text, portrait, nullptr, 0, 0,
                                teeth.adultTeeth, teeth.deciduousTeeth);
    }
    // Sorted before the layout is built and before any stamp is made, because the position of a
    // group becomes the first key of its stamp.
    m_stampGroups->SortByDate(FALSE);
    m_stampGroups->BuildAll(TRUE, TRUE, 4, TRUE);
}

void CPageViewQuery::AddStampGroups()
{
    if (!m_stampGroups)
        return;
    for (int i = 0; i < m_stampGroups->GetEntryCount(); ++i) {
        COLPLayoutOrganizerEntry* entry = m_stampGroups->GetEntryAt(i);
        // A group may have received no picture, for instance when its series has only images with
        // several frames. It gets no stamp, but the index still counts it, so the keys remain
        // positions in the organizer.
        if (!entry || entry->Tracker.GetTotalImageCount() == 0)
            continue;
        std::unique_ptr<COIPImage> picture(entry->RenderImage(kGroupPictureSide, kGroupPictureSide, 0x000000));
        if (picture)
            m_stamps.AppendImage(picture.get(), "", i, kGroupedStamp, TRUE, FALSE);
    }
}

void CPageViewQuery::ToggleGrouping()
{
    if (!m_stampGroups)
        return;
    SetQueryStampsGrouped(!AreQueryStampsGrouped());
    // The rows are the same as before, so without dropping the snapshot RefreshStamps would return
    // at once and the old arrangement would stay.
    m_hasSnapshot = FALSE;
    m_snapshot.clear();
    RefreshStamps();
    m_groupStamps.SetWindowText(OSPTranslate(AreQueryStampsGrouped() ? "Ungroup Images" : "Group Images"));
}

void CPageViewQuery::ClearStamps()
{
    // The stamps go before the images and groups that their keys refer to, so no stamp is left
    // pointing into an emptied list.
    if (m_stamps.GetSafeHwnd()) {
        m_stamps.SuspendLoading(TRUE);
        m_stamps.RemoveAll();
        m_stamps.SuspendLoading(FALSE);
    }
    if (m_stampList)
        m_stampList->DeleteAll();
    if (m_stampGroups)
        m_stampGroups->RemoveAll();
    m_groupStudies.clear();
}

CString CPageViewQuery::StampStudyUid(int entryIndex)
{
    // The starting values name no image, so if the call fills in nothing, the range test below
    // gives an empty UID.
    int32_t key1 = -1, key2 = 0;
    m_stamps.GetEntryKeys(entryIndex, -1, 0, &key1, &key2);
    if (key2 == kGroupedStamp) {
        COLPLayoutOrganizerEntry* entry = m_stampGroups ? m_stampGroups->GetEntryAt(key1) : nullptr;
        // A grouped stamp leads to its study in steps: its key gives the group, the group's key is
        // the series UID, and m_groupStudies gives the study for that series.
        const auto found = entry ? m_groupStudies.find(entry->Key) : m_groupStudies.end();
        return found != m_groupStudies.end() ? found->second : CString();
    }
    if (key1 < 0 || key1 >= m_stampList->GetCount())
        return CString();
    return GetDicomString(*m_stampList->GetAt(key1), kStudyUid);
}

void CPageViewQuery::RetrieveStudyForView(const CString& studyUid)
{
    // The whole study is retrieved, even if the stamp stood for a single image or series. A study
    // that is not among the results adds nothing.
    if (QueryStudy* study = FindStudy(&m_studyMap, studyUid))
        RetrieveEntry(study, m_dialog.GetCurrentImages(), theConfiguration.m_useImageStamps != 0);
}

void CPageViewQuery::OpenStampStudy(int entryIndex)
{
    const CString uid = StampStudyUid(entryIndex);
    // Tested before the current images are deleted, so a stamp without a known study changes
    // nothing.
    if (uid.IsEmpty() || !FindStudy(&m_studyMap, uid))
        return;
    m_dialog.GetCurrentImages().DeleteAll();
    RetrieveStudyForView(uid);
    ViewRetrievedImages();
}

void CPageViewQuery::DisplaySelectedStudies()
{
    if (m_stamps.GetSelectedCount() == 0) {
        OSPMessageBoxInfo(OSPTranslate("Display Selected Images"), "%s",
                          OSPTranslate("You must first select at least one image before you can display an images")
                              .GetString());
        return;
    }
    m_dialog.GetCurrentImages().DeleteAll();
    // Several stamps often belong to one study. Five selected stamps from two studies lead to two
    // retrievals, and no image is in the list twice on that account.
    std::vector<CString> handled;
    for (int i = 0; i < m_stamps.GetEntryCount(); ++i) {
        if (!m_stamps.IsSelected(i))
            continue;
        const CString uid = StampStudyUid(i);
        if (uid.IsEmpty() || std::find(handled.begin(), handled.end(), uid) != handled.end())
            continue;
        if (!FindStudy(&m_studyMap, uid))
            continue;
        RetrieveStudyForView(uid);
        handled.push_back(uid);
    }
    // All studies are collected first and shown together, and an empty list is reported there.
    ViewRetrievedImages();
}
