/*
 * Collects patient and order details, queries worklist servers for matching orders and starts a
 * capture from either the typed fields or a chosen order. BuildWorklistQuery turns the field list
 * into a dataset for both ways; RunWorklistQuery keeps the answers in m_answers, and ShowResults
 * makes one row per answer. The rows store the addresses of those answers, so any change to
 * m_answers must be followed by a rebuild of the rows. Both ways to capture fill the current study
 * context and meet in ProceedToCapture, which makes the last checks and changes the page.
 */
#include "pages/page_worklist.h"

#include <algorithm>

#include "capture/required_worklist_fields.h"
#include "capture/worklist_server_list.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/tooth_progression.h"
#include "databases/patient_mru_list.h"
#include "databases/permissions.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/dicom_communication_log.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/person_names.h"
#include "dicom_client/client_logging.h"
#include "dicom_client/row_copy_menu.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "dicom_client/service_runners.h"
#include "pages/field_list.h"
#include "pages/image_bar_manager.h"
#include "pages/pending_capture_choice.h"
#include "pages/query_keys.h"
#include "pages/search_field_button_tips.h"
#include "pages/tool_tip_answer.h"
#include "pages/worklist_result_cells.h"
#include "platform/ui/system_metrics.h"
#include "shell/application_command_line.h"
#include "shell/main_pages.h"
#include "shell/patient_conflict_dlg.h"
#include "shell/patient_id_rules.h"
#include "shell/quillmoss_dlg.h"
#include "utility/last_error.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/string_requirements.h"
#include "utility/translator.h"

namespace {

// DICOM tags with the group in the high word and the element in the low word: 0x00100020 is
// (0010,0020), the Patient ID.
constexpr uint32_t kPatientName = 0x00100010;
constexpr uint32_t kPatientId = 0x00100020;
constexpr uint32_t kBirthDate = 0x00100030;
constexpr uint32_t kSex = 0x00100040;
constexpr uint32_t kOtherIds = 0x00101000;
constexpr uint32_t kPageWorklistModality = 0x00080060;
constexpr uint32_t kAccession = 0x00080050;
constexpr uint32_t kRequestedDescription = 0x00321060;
constexpr uint32_t kStudyDescription = 0x00081030;
constexpr uint32_t kStudyId = 0x00200010;
constexpr uint32_t kPageWorklistStudyUid = 0x0020000D;
constexpr uint32_t kStepStartDate = 0x00400002;
constexpr uint32_t kStationAe = 0x00400001;
constexpr uint32_t kReferringDoctor = 0x00080090;
constexpr uint32_t kBranchOfService = 0x00101081;
constexpr uint32_t kResponsiblePerson = 0x00102297;
constexpr uint32_t kResponsibleRole = 0x00102298;
constexpr int64_t kPageWorklistStudyDateField = 0x2;
// The bits of the automatic wildcards setting.
constexpr int32_t kPageWorklistNameFront = 1, kNameEnd = 2, kIdFront = 4, kIdEnd = 8;
constexpr int kPageWorklistColumnWidth = 100;
// The communication window while the servers are asked.
constexpr DWORD kShowCommunication = 4;

BOOL PageWorklistIsVeterinary() { return theConfiguration.m_discipline == 2 || theConfiguration.m_discipline == 3; }

// The result list's sort state: column in the low word, 0x10000000 in the
// high word for a descending sort. Kept in the configuration, so the next
// start sorts the orders the way the operator last did.
uint64_t WorklistResultSort() { return static_cast<uint64_t>(theConfiguration.m_worklistColumnOrder); }

void SetWorklistResultSort(uint64_t sort)
{
    theConfiguration.Change([sort](CProgramConfigurationFields& f) { f.m_worklistColumnOrder = static_cast<int64_t>(sort); });
}

// Widens a pointer to 64 bits so that ShowResults can store it in a row as two 32-bit halves on
// any build. AnswerOf turns it back.
ULONGLONG PageWorklistPointerData(const void* pointer) { return static_cast<ULONGLONG>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace

CPageWorklist::CPageWorklist(CQuillmossKRMDlg& dialog)
    : CPropertyPage(IDD, "Capture Image - Worklist Specification"), m_dialog(dialog)
{
    SetTemplateCaption(OSPTranslate("Capture Image - Worklist Specification"));
}

CPageWorklist::~CPageWorklist() = default;

void CPageWorklist::CreateControls()
{
    const DWORD visible = WS_CHILD | WS_VISIBLE;
    m_title.Create("Capture a new image or image series.", visible, CRect(5, 5, 600, 30), this, IDC_TITLE);
    m_specification.Create("Worklist Specification", visible, CRect(5, 34, 420, 54), this, IDC_SPECIFICATION);
    m_fieldList.Create(CRect(5, 58, 560, 300), this, IDC_FIELD_LIST, visible | WS_VSCROLL | WS_CLIPCHILDREN);
    m_clear.Create("", visible | WS_TABSTOP | BS_PUSHBUTTON, CRect(570, 58, 602, 90), this, IDC_CLEAR);
    m_recent.Create("", visible | WS_TABSTOP | BS_PUSHBUTTON, CRect(606, 58, 638, 90), this, IDC_RECENT);
    m_allowEntry.Create(OSPTranslate("Allow Data Entry"), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON,
                        CRect(642, 58, 820, 90), this, IDC_ALLOW_ENTRY);
    m_query.Create(OSPTranslate("Query For Orders"), visible | WS_TABSTOP, CRect(570, 96, 820, 146), this, IDC_QUERY);
    m_capture.Create(OSPTranslate("Capture Images"), visible | WS_TABSTOP, CRect(570, 151, 820, 201), this,
                     IDC_CAPTURE);
    m_storageLabel.Create("Optional storage servers to receive the images", WS_CHILD, CRect(830, 58, 1100, 78), this,
                          IDC_STORAGE_LABEL);
    m_storage.Create(WS_CHILD | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, CRect(830, 80, 1100, 200), this,
                     IDC_STORAGE);
    m_results.Create(visible | WS_TABSTOP | WS_BORDER, CRect(5, 310, 600, 600), this, IDC_RESULTS);
    m_continue.Create(OSPTranslate("Continue Using Selected Entry"), visible | WS_TABSTOP, CRect(0, 0, 300, 48), this,
                      IDC_CONTINUE);
    m_goBack.Create(OSPTranslate("Go Back"), visible | WS_TABSTOP, CRect(0, 0, 150, 48), this, IDC_GO_BACK);
    m_keyboardTab.Create(OSPTranslate("KEYBOARD"), WS_CHILD, CRect(0, 0, 120, 22), this, IDC_KEYBOARD_TAB);
    // The keyboard and its tab are created hidden. LayoutControls decides from the configuration
    // whether they show and where.
    m_keyboard.CreateEx(0, "", "", WS_CHILD, CRect(0, 0, 10, 10), this, IDC_KEYBOARD);
    // Balloon tips; their texts are asked for when they show.
    if (m_toolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON)) {
        m_toolTip.AddTool(&m_clear);
        m_toolTip.AddTool(&m_recent);
        m_toolTip.Activate(TRUE);
    }
    // Size messages can arrive while the controls are still being made. LayoutControls does
    // nothing until this flag is set, because it measures and moves nearly all of them.
    m_controlsMade = TRUE;
}

BOOL CPageWorklist::PreTranslateMessage(MSG* msg)
{
    // The tool tip sees mouse messages only if they are relayed to it, and this must happen before
    // normal dispatch.
    if (msg && m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(msg);
    return CPropertyPage::PreTranslateMessage(msg);
}

BOOL CPageWorklist::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    FieldListInitWorklist(&m_fieldList);
    // The list's first place is kept in page coordinates. LayoutControls fits its height from this
    // fixed top and height, not from the result of an earlier layout.
    m_fieldList.GetWindowRect(m_designedList);
    ScreenToClient(m_designedList);
    StyleTitleStaticText(&m_title, FALSE, TRUE, FALSE);
    StyleTitleStaticText(&m_specification, FALSE, TRUE, FALSE);
    StyleTitleStaticText(&m_storageLabel, FALSE, TRUE, FALSE);
    StyleColorTab(&m_keyboardTab);
    StyleOnScreenKeyboard(&m_keyboard);
    m_clear.SetBitmap(202, OSP_NO_COLOR);
    m_recent.SetBitmap(316, OSP_NO_COLOR);
    m_allowEntry.SetBitmap(24037, OSP_NO_COLOR);
    m_query.SetBitmap(139, OSP_NO_COLOR);
    m_query.SetHelpText(
        OSPTranslate("Queries the selected worklist servers for patients matching the specified information."));
    m_capture.SetBitmap(140, OSP_NO_COLOR);
    m_capture.SetHelpText(OSPTranslate("Continues on to image capture using the specified information as the "
                                       "worklist information without querying from a worklist server."));
    m_continue.SetBitmap(141, OSP_NO_COLOR);
    m_continue.SetHelpText(OSPTranslate("Continues on to image capture using the selected DICOM worklist entry."));
    m_goBack.SetBitmap(137, OSP_NO_COLOR);
    m_goBack.SetHelpText(OSPTranslate("Go back to the main screen"));
    // Stays disabled until OnResultClicked finds a selected row that has an answer.
    m_continue.EnableWindow(FALSE);
    if (OSPCreateImageList(&m_icons, 13018, 16, 0, 0xFF00FF))
        m_results.SetImageList(&m_icons);
    SetupResultColumns();
    OSPListSetCheckBoxes(&m_storage);
    m_storage.InsertColumn(0, OSPTranslate("Server"));
    LayoutControls();
    return TRUE;
}

// ------------------------------------------------------------ lifecycle

BOOL CPageWorklist::OnSetActive()
{
    // Runs at each display of the page, not just the first. It stops a waiting automatic capture,
    // takes up changed settings and server lists, closes the previous patient and only then
    // applies what the command line brings. Clearing the fields after that would lose the patient
    // just handed over.
    m_autoCapture.Stop();
    // Back from the capture screen without saving: a waiting bridge learns
    // that the capture it asked for will not come.
    if (m_dialog.IsPreviousPage(kPageViewImages))
        theCommandLine.SetResult("The user cancelled the operation");
    SetupResultColumns();
    qm::capture::theWorklistServerList().ReloadIfChanged();
    theDicomServers().ReloadIfChanged();
    // The interface preferences may have changed since the page was last shown.
    ApplyListControlFont(&m_results);
    StyleOnScreenKeyboardOptions(&m_keyboard);
    FillStorageServers();
    CloseOpenPatient();
    // The answers are dropped just before ShowResults, which deletes the rows that pointed at
    // them. With the setting off, the earlier results are shown again.
    if (theConfiguration.m_autoClearQueryResults)
        m_answers.clear();
    ShowResults();
    if (theConfiguration.m_autoClearWorklistQuery)
        ClearAll();
    m_fieldList.SetFocus();
    FieldListRefresh(&m_fieldList, FALSE);
    LayoutControls();
    // A patient and a capture handed over on the command line arrive here,
    // through the main dialog, as the page's own fields.
    theCommandLine.ApplyPatientToPage(IDD, FALSE);
    // SetPatientData raises this flag. It is read after the command line has been applied and
    // cleared at once, so one handover leads to at most one automatic query and a later visit to
    // the page does not repeat it.
    const BOOL bridged = m_bridgedPending;
    m_bridgedPending = FALSE;
    EnableDataEntry(!theConfiguration.m_preventManualEntryCapture, TRUE);
    theCommandLine.ApplyProgressionToPage(IDD);
    // A requested capture takes precedence over the automatic query. It starts through a timer,
    // not directly, so this activation can finish before OnCaptureImages changes the page.
    if (m_captureRequested) {
        m_captureRequested = FALSE;
        m_autoCapture.Start(this, kAutoCaptureDelay);
    } else if (theConfiguration.m_autoWorklistQueryOnBridge && bridged) {
        RunWorklistQuery(TRUE);
    }
    return CPropertyPage::OnSetActive();
}

BOOL CPageWorklist::OnKillActive()
{
    // A capture still waiting on the timer must not start after the user has left the page.
    m_autoCapture.Stop();
    FieldListDeactivate(&m_fieldList);
    // A sort made by the column captions alone tells the page nothing; the
    // list still knows it when the page is left.
    if (m_results.GetSafeHwnd() && m_results.GetChildItem(TVI_ROOT))
        SetWorklistResultSort(m_results.GetSortState(TVI_ROOT));
    return CPropertyPage::OnKillActive();
}

BOOL CPageWorklist::DestroyWindow()
{
    m_autoCapture.Stop();
    FieldListDeactivate(&m_fieldList);
    // The rows go before the answers, since each row stores the address of an element of
    // m_answers.
    if (m_results.GetSafeHwnd())
        m_results.DeleteAllItems();
    m_answers.clear();
    return CPropertyPage::DestroyWindow();
}

// The order matters: the image bar is closed while the images it borrows still exist. After that
// the images, the study context and the pending capture choice are emptied, so nothing of the last
// patient reaches the next capture.
void CPageWorklist::CloseOpenPatient()
{
    // The bar borrows the open image list.
    GetImageBarManager().Close();
    m_dialog.GetCurrentImages().DeleteAll();
    theCurrentStudyContext().Reset();
    qm::pages::ClearPendingCaptureChoice();
}

// Rebuilds the list of optional storage servers at each activation. The item data tells the rows
// apart: 1 is a real server and 0 the placeholder text, which ProceedToCapture must not take for a
// server name.
void CPageWorklist::FillStorageServers()
{
    m_dialog.GetCaptureStorageServers().clear();
    const BOOL shown = theConfiguration.m_displayOptionalServerList != 0;
    m_storageLabel.ShowWindow(shown ? SW_SHOW : SW_HIDE);
    m_storage.ShowWindow(shown ? SW_SHOW : SW_HIDE);
    m_storage.DeleteAllItems();
    // The servers the image forwarding preferences chose to offer for newly acquired images.
    const CStringArray& names = theConfiguration.m_imageMenuServers;
    int added = 0;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        const CKoDicomServerEntry* server = theDicomServers().FindByName(names[i]);
        // FindByName may be less strict than this page needs, so the name is compared again.
        // Entries that are unknown or do not store images are passed over.
        if (!server || !server->IsStorageServer() || server->m_name != names[i])
            continue;
        const int row = m_storage.InsertItem(m_storage.GetItemCount(), server->m_name);
        m_storage.SetItemData(row, 1);
        ++added;
    }
    if (added == 0) {
        const int row = m_storage.InsertItem(0, OSPTranslate("<No Data Storage Servers Specified>"));
        m_storage.SetItemData(row, 0);
    }
    OSPListAutoSizeColumns(&m_storage, 40, 0);
}

void CPageWorklist::SetPatientData(const char* firstName, const char* lastName, const char* patientId, DATE birthDate,
                                   const char* sex, const char* species, const char* breed)
{
    FieldListSetPatient(&m_fieldList, firstName, lastName, patientId, birthDate, sex, species, breed);
    // Tells OnSetActive that the patient came from outside, which is what permits the automatic
    // query.
    m_bridgedPending = TRUE;
}

void CPageWorklist::SetCaptureSelection(const char* text) { FieldListSelectCaptureChoice(&m_fieldList, text); }

void CPageWorklist::EnableDataEntry(BOOL dataEntryAllowed, BOOL enable)
{
    FieldListEnable(&m_fieldList, dataEntryAllowed, enable);
    // The button that unlocks data entry shows unless entry is already allowed and the fields are
    // enabled.
    m_allowEntry.ShowWindow(dataEntryAllowed && enable ? SW_HIDE : SW_SHOW);
}

void CPageWorklist::OnTimer(UINT_PTR id)
{
    if (m_autoCapture.IsTimerID(id)) {
        // Stopped before the capture, so the timer fires once. OnCaptureImages can open message
        // boxes, which keep handling messages, and a running timer would call it again from inside
        // them.
        m_autoCapture.Stop();
        OnCaptureImages();
        return;
    }
    CPropertyPage::OnTimer(id);
}

// ------------------------------------------------------------ layout

void CPageWorklist::OnSize(UINT type, int cx, int cy)
{
    CPropertyPage::OnSize(type, cx, cy);
    LayoutControls();
}

// Places the controls from the current client size in dependent steps: the buttons first, then the
// field list, the keyboard from the bottom up, the lower buttons above it, and the results in the
// space between. Later steps read the places set by earlier ones, so the order must stay. It is
// called on size changes, on activation and when the keyboard is toggled.
void CPageWorklist::LayoutControls()
{
    if (!m_controlsMade || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(client);
    if (client.IsRectEmpty())
        return;
    // Gives a control's rectangle in page coordinates. GetWindowRect answers in screen
    // coordinates, while MoveWindow on a child expects those of its parent.
    auto placeOf = [this](CWnd& control) {
        CRect rect;
        control.GetWindowRect(rect);
        ScreenToClient(rect);
        return rect;
    };
    // The query button is shown or hidden but not moved here, so its place is a fixed anchor. When
    // it is hidden, the capture button takes that place; otherwise it goes five pixels below, at
    // 151 for a query button that ends at 146.
    const CRect queryPlace = placeOf(m_query);
    const BOOL queryShown = theConfiguration.m_displayQueryForOrders != 0;
    m_query.ShowWindow(queryShown ? SW_SHOW : SW_HIDE);
    if (queryShown)
        m_capture.MoveWindow(queryPlace.left, queryPlace.bottom + 5, queryPlace.Width(), queryPlace.Height());
    else
        m_capture.MoveWindow(queryPlace);
    const CRect capture = placeOf(m_capture);
    CRect list = placeOf(m_fieldList);
    // The list may grow to a quarter of the page height, but its limit is never below its first
    // height. Its place is read again after the call, because the results start under its new
    // bottom edge.
    const int maximum = std::max(client.Height() / 4, m_designedList.Height());
    FitControlHeight(this, &m_fieldList, capture.bottom - m_designedList.top, maximum);
    list = placeOf(m_fieldList);
    const CRect title = placeOf(m_title);
    m_title.MoveWindow(title.left, title.top, client.right - 5 - title.left, title.Height());

    // The keyboard takes the lowest quarter when its area is open, with its
    // tab right above it; closed, the tab stands at the bottom margin.
    int bottom = client.bottom;
    const BOOL keyboards = theConfiguration.m_showOnScreenKeyboards != 0;
    const BOOL keyboardShown = keyboards && IsKeyboardAreaOpen();
    const CRect tab = placeOf(m_keyboardTab);
    if (keyboardShown) {
        // With a page 800 high and a tab 22 high, the keyboard starts at 600 and the tab at 578. A
        // Go Back button 48 high then stands at 525, and the results end at 520.
        const int keyboardTop = client.bottom - client.Height() / 4;
        m_keyboard.MoveWindow(client.left, keyboardTop, client.Width(), client.bottom - keyboardTop);
        m_keyboardTab.MoveWindow(client.left + 5, keyboardTop - tab.Height(), tab.Width(), tab.Height());
        bottom = keyboardTop - tab.Height();
    } else if (keyboards) {
        m_keyboardTab.MoveWindow(client.left + 5, client.bottom - 5 - tab.Height(), tab.Width(), tab.Height());
        bottom = client.bottom - 5 - tab.Height();
    }
    m_keyboard.ShowWindow(keyboardShown ? SW_SHOW : SW_HIDE);
    m_keyboardTab.ShowWindow(keyboards ? SW_SHOW : SW_HIDE);
    const CRect back = placeOf(m_goBack);
    m_goBack.MoveWindow(client.right - 5 - back.Width(), bottom - 5 - back.Height(), back.Width(), back.Height());
    const CRect goBack = placeOf(m_goBack);
    const CRect cont = placeOf(m_continue);
    m_continue.MoveWindow(client.left + 5, goBack.top, cont.Width(), cont.Height());
    const int top = list.bottom + 5;
    // The lower bound of 10 keeps width and height positive when the page is too small for
    // everything.
    m_results.MoveWindow(client.left + 5, top, std::max(10, client.right - 10), std::max(10, goBack.top - 5 - top));

    // The storage column is as wide as the field list where there is room, but never overlaps the
    // query button. With a right edge of 1200, a list 555 wide and a button ending at 820, the
    // choice is between 640 and 825, so it starts at 825 and is 370 wide.
    const int storageLeft = std::max(client.right - 5 - list.Width(), queryPlace.right + 5);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_storageLabel, &m_storage}) {
        const CRect rect = placeOf(*control);
        control->MoveWindow(storageLeft, rect.top, std::max(10, client.right - 5 - storageLeft), rect.Height());
    }
    Invalidate(FALSE);
}

// The keyboard area stays as the operator left it, also after a restart.
BOOL CPageWorklist::IsKeyboardAreaOpen() const { return theConfiguration.m_worklistPageSwitch != 0; }

void CPageWorklist::ToggleKeyboardArea()
{
    // The state is held only in the configuration. It must be written before LayoutControls, which
    // reads it back to place the keyboard.
    const BOOL open = !IsKeyboardAreaOpen();
    theConfiguration.Change([open](CProgramConfigurationFields& f) { f.m_worklistPageSwitch = open ? 1 : 0; });
    LayoutControls();
}

void CPageWorklist::KeyboardTab::OnLButtonDown(UINT flags, CPoint point)
{
    COCTRLPColorTab::OnLButtonDown(flags, point);
    if (auto* page = dynamic_cast<CPageWorklist*>(GetParent()))
        page->ToggleKeyboardArea();
}

void CPageWorklist::OnResultRightClicked(HTREEITEM row)
{
    // Only whole rows offer the copy menu; empty space and items that belong to a cell do not.
    if (!row || m_results.IsCellItem(row))
        return;
    std::vector<CString> cells;
    // The items share the header's columns.
    const int columns = m_results.GetColumnCount(TVI_ROOT);
    for (int column = 0; column < columns; ++column)
        cells.push_back(m_results.GetItemText(row, column));
    POINT at{};
    GetCursorPos(&at);
    ShowRowCopyMenu(this, at, cells, m_results.GetBodyTree().GetLastHitInfo().column);
}

// ------------------------------------------------------------ commands

BOOL CPageWorklist::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_GO_BACK: m_dialog.ShowPage(129); return TRUE;
    case IDC_QUERY: RunWorklistQuery(TRUE); return TRUE;
    case IDC_CAPTURE: OnCaptureImages(); return TRUE;
    case IDC_CONTINUE: OnContinueWithSelectedEntry(); return TRUE;
    case IDC_CLEAR: ClearAll(); return TRUE;
    case IDC_RECENT: ChooseRecentPatient(); return TRUE;
    case IDC_ALLOW_ENTRY: OnAllowDataEntry(); return TRUE;
    default: break;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CPageWorklist::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The tools were added by window, so idFrom holds the handle of the button under the pointer,
    // not a control id. That is how the right text is found.
    if (header && header->code == TTN_NEEDTEXT && header->hwndFrom == m_toolTip.GetSafeHwnd()) {
        qm::pages::AnswerToolTipText(
            m_toolTip, lParam,
            qm::pages::SearchFieldButtonTip(reinterpret_cast<HWND>(header->idFrom), m_clear, m_recent), m_toolTipText,
            result);
        return TRUE;
    }
    return CPropertyPage::OnNotify(wParam, lParam, result);
}

LRESULT CPageWorklist::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For the tree's messages lParam carries the window that sent them. Messages from another
    // sender do nothing here, yet they are still answered with 0 and do not reach the base class.
    const bool fromTree = m_results.GetSafeHwnd() && reinterpret_cast<HWND>(lParam) == m_results.GetSafeHwnd();
    switch (message) {
    case kAccessionScannedMessage: RunWorklistQuery(FALSE); return 0;
    // Press, selection change and release all refresh the sort state and the Continue button, so
    // that keyboard and mouse selection have the same effect.
    case OCTRLP_TVN_PRESSED:
    case OCTRLP_TVN_SELCHANGED:
    case OCTRLP_TVN_RELEASED:
        if (fromTree)
            OnResultClicked();
        return 0;
    case OCTRLP_TVN_DBLCLK:
        if (fromTree)
            OnContinueWithSelectedEntry();
        return 0;
    case OCTRLP_TVN_RCLICK:
        if (fromTree)
            OnResultRightClicked(reinterpret_cast<HTREEITEM>(wParam));
        return 0;
    case OCTRLP_TVN_COLUMNSHOWN:
        if (fromTree) {
            // The columns the operator shows or hides are kept as a 64-bit mask.
            // SetupResultColumns applies it again when it builds the header.
            const ULONGLONG mask = m_results.GetColumnVisibility(TVI_ROOT);
            theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_worklistColumnMask = static_cast<int64_t>(mask); });
        }
        return 0;
    default: break;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

void CPageWorklist::OnResultClicked()
{
    // A click on a column caption can change the sort without any other message, so the state is
    // saved with each click. ShowResults uses it for the next set of answers.
    SetWorklistResultSort(m_results.GetSortState(TVI_ROOT));
    m_continue.EnableWindow(SelectedRow() != nullptr);
}

// Returns the first selected item that is a whole row and still has a live answer. Cell items and
// rows without an answer are passed over, and null means there is nothing to continue with.
HTREEITEM CPageWorklist::SelectedRow()
{
    for (HTREEITEM row = m_results.GetFirstSelectedItem(); row; row = m_results.GetNextSelectedItem(row))
        if (!m_results.IsCellItem(row) && AnswerOf(row))
            return row;
    return nullptr;
}

const Ko::Dicom::Dataset* CPageWorklist::AnswerOf(HTREEITEM row)
{
    if (!row || m_results.IsCellItem(row))
        return nullptr;
    const auto* answer = reinterpret_cast<const Ko::Dicom::Dataset*>(static_cast<uintptr_t>(m_results.GetItemData(row)));
    // The address stored in the row is only compared with the answers now held and is not read
    // through. A row left from an earlier query gives null instead of a pointer to a dataset that
    // no longer exists.
    for (const Ko::Dicom::Dataset& held : m_answers)
        if (&held == answer)
            return answer;
    return nullptr;
}

void CPageWorklist::ClearAll()
{
    FieldListClear(&m_fieldList, FALSE);
    // Emptying the answers leaves the rows with addresses that no longer count, so they are
    // rebuilt directly afterwards.
    m_answers.clear();
    ShowResults();
}

void CPageWorklist::ChooseRecentPatient()
{
    CRect button;
    m_recent.GetWindowRect(button);
    CString id, name, otherIds, sex, species, breed;
    DATE birthDate = 0;
    // The menu opens just under the button. If the user closes it without a choice, the fields
    // stay as they are.
    if (!thePatientMRUList.ShowMenu(CPoint(button.left, button.bottom + 1), this, id, name, birthDate, otherIds, sex,
                                    species, breed))
        return;
    CString given, family;
    SplitPersonNameGivenFamily(name, given, family);
    FieldListSetPatientAndOtherIDs(&m_fieldList, given, family, id, birthDate, sex, species, breed, otherIds);
    // This query was not asked for by a button, so it passes FALSE and raises no message when no
    // server is selected.
    if (theConfiguration.m_autoQueryOnAccession)
        RunWorklistQuery(FALSE);
}

void CPageWorklist::OnAllowDataEntry()
{
    BOOL granted = FALSE;
    // The permission check comes first, and the override code is asked for only when no permission
    // is needed. With neither setting on, entry is unlocked at once. A refusal changes nothing.
    if (theConfiguration.m_manualEntryNeedsPermission)
        granted = CheckPermission(TRUE, KRM_PERM_MANUAL_DATA_ENTRY, TRUE);
    else if (theConfiguration.m_requireOverrideCode)
        granted = CheckOverrideCode(OSPTranslate("Allow data entry"));
    else
        granted = TRUE;
    if (granted)
        EnableDataEntry(TRUE, TRUE);
}

// ------------------------------------------------------------ results

void CPageWorklist::SetupResultColumns()
{
    // The columns are rebuilt only when the site changes between human and veterinary use, because
    // m_speciesColumns remembers which set is in place. Both sets number their columns from 0 with
    // the same titles, and the veterinary one has its own count. ShowResults uses the same member
    // to know how many cells to fill.
    const int veterinary = PageWorklistIsVeterinary() ? 1 : 0;
    if (veterinary == m_speciesColumns || !m_results.GetSafeHwnd())
        return;
    m_results.DeleteAllItems();
    m_results.ResetColumns();
    m_results.SetStyle(OCTRLP_TVVS_HEADER | OCTRLP_TVVS_SORTHEADER, 0, 0, 0);
    const int count = veterinary ? qm::pages::kWorklistColumnCount : qm::pages::kWorklistHumanColumnCount;
    for (int i = 0; i < count; ++i)
        m_results.InsertHeaderColumn(i, OSPTranslate(qm::pages::WorklistColumnTitle(i)), kPageWorklistColumnWidth);
    // The stored mask goes in as two halves: 0x100000003 becomes 3 in the low part and 1 in the
    // high part.
    const auto mask = static_cast<uint64_t>(theConfiguration.m_worklistColumnMask);
    m_results.SetColumnVisibility(static_cast<DWORD>(mask), static_cast<DWORD>(mask >> 32), TVI_ROOT);
    m_results.SetStyle(OCTRLP_TVS_LINESATROOT | OCTRLP_TVS_FULLROWSELECT | OCTRLP_TVS_COLUMNLINES |
                           OCTRLP_TVS_ALTERNATEROWS | OCTRLP_TVS_GRIDLINES,
                       0, 0, 0);
    m_speciesColumns = veterinary;
}

// Rebuilds all rows from m_answers and restores the last sort. It must run after each change to
// m_answers, also when a query fails, because the rows hold addresses into that vector.
void CPageWorklist::ShowResults()
{
    if (!m_results.GetSafeHwnd())
        return;
    m_results.BeginUpdate();
    m_results.DeleteAllItems();
    const int count = m_speciesColumns == 1 ? qm::pages::kWorklistColumnCount : qm::pages::kWorklistHumanColumnCount;
    for (const Ko::Dicom::Dataset& answer : m_answers) {
        HTREEITEM row = m_results.InsertItem("", TVI_ROOT, TVI_LAST);
        if (!row)
            continue;
        const ULONGLONG data = PageWorklistPointerData(&answer);
        m_results.SetItemData(row, static_cast<DWORD>(data), static_cast<DWORD>(data >> 32));
        for (int column = 0; column < count; ++column)
            m_results.SetItemText(row, column, qm::pages::WorklistCellText(answer, column));
    }
    const uint64_t sort = WorklistResultSort();
    // The stored value is taken apart again: 0x1000000000000003 means column 3, descending. Zero
    // leaves the rows in the order in which the answers arrived.
    if (sort != 0) {
        const int column = static_cast<int>(sort & 0xFFFFFFFFu);
        const BOOL descending = ((sort >> 32) & 0x10000000u) != 0;
        m_results.SetSortState(column, descending ? 0x10000000u : 0, TVI_ROOT);
        m_results.SortChildren(TVI_ROOT, !descending, column, nullptr);
    }
    m_results.FitColumnWidths(TVI_ROOT, -1, FALSE, FALSE, TRUE);
    m_results.EndUpdate();
    // Nothing is selected among the new rows, so Continue waits for the next click.
    m_continue.EnableWindow(FALSE);
}

// ------------------------------------------------------------ the query

namespace {

// The species and breed of a veterinary site and the branch of service,
// where kept; false after the message when a required one is blank.
bool AddSpeciesAndServiceKeys(const Ko::Dicom::Dataset& dataset, COCTRLPScrollableOptionsList* list,
                              bool allowMissingRequired, bool& marked)
{
    if (PageWorklistIsVeterinary()) {
        const CString species = FieldListGetSpecies(list);
        SetPatientSpecies(dataset, species);
        if (!species.IsEmpty())
            marked = true;
        // A missing species stops only the way to capture. A query passes allowMissingRequired and
        // may leave it blank.
        if (species.IsEmpty() && !allowMissingRequired && theConfiguration.m_requireSpecies) {
            OSPMessageBoxInfo(OSPTranslate("Blank Species Specified"), "%s",
                              OSPTranslate("You are required to select a species before you may continue to acquire "
                                           "images.").GetString());
            return false;
        }
        const CString breed = FieldListGetBreed(list);
        if (!breed.IsEmpty()) {
            SetPatientBreed(dataset, breed);
            marked = true;
        }
    }
    if (theConfiguration.m_enableBranchOfService) {
        CString branch = FieldListGetBranchOfService(list);
        branch.Trim();
        SetDicomString(dataset, kBranchOfService, branch, TRUE);
        if (!branch.IsEmpty())
            marked = true;
        if (branch.IsEmpty() && !allowMissingRequired && theConfiguration.m_requireBranchOfService) {
            OSPMessageBoxInfo(OSPTranslate("Blank Branch Of Service Specified"), "%s",
                              OSPTranslate("You are required to specify a branch of service before you may continue "
                                           "to acquire images.").GetString());
            return false;
        }
    }
    return true;
}

}  // namespace

// Fills the dataset from the field list for two purposes. With forQuery the ID and the name get
// the configured wildcards; without it the values stay literal, since they will describe the
// captured images. False means that the caller must stop, and the dataset may then be partly
// filled.
bool CPageWorklist::BuildWorklistQuery(const Ko::Dicom::Dataset& dataset, bool forQuery, bool allowMissingRequired)
{
    COCTRLPScrollableOptionsList* list = &m_fieldList;
    bool marked = false;
    // Blank fields add no key. Each key that is added sets marked, which later decides whether the
    // query has any criterion at all.
    auto set = [&](uint32_t tag, const CString& text) {
        if (text.IsEmpty())
            return;
        SetDicomString(dataset, tag, text, TRUE);
        marked = true;
    };
    // For fields that can hold several values, separated by semicolons in the text.
    auto setList = [&](uint32_t tag, const CString& text) {
        if (text.IsEmpty())
            return;
        SetDicomStringList(dataset, tag, text, TRUE, ";");
        marked = true;
    };
    const int32_t wildcards = theConfiguration.m_autoWildcards;

    CString id = FieldListGetPatientID(list);
    // The rules are checked on the ID as typed. After the next steps it may carry a prefix and
    // wildcards, which the rules for a typed ID need not allow.
    if (theConfiguration.m_restrictWorklistIds && !id.IsEmpty() &&
        !OSPCheckStringRequirements(id, &theConfiguration.m_worklistIdRequirements)) {
        CString text;
        text.Format(OSPTranslate("An invalid ID number was specified: %s").GetString(), OSPLastError.GetString());
        OSPMessageBoxWarning(OSPTranslate("Invalid ID Number Specified"), "%s", text.GetString());
        return false;
    }
    // The prefix is applied before the wildcards, so that these stand around the complete ID and
    // not inside it.
    if (theConfiguration.m_prefixWorklist && IsPatientIDPrefixRuleDefined() && !id.IsEmpty())
        id = ApplyPatientIDPrefix(id);
    // The setting is a sum of bits: 12 puts wildcards at both ends of the ID, while 9 means the
    // front of the name and the end of the ID.
    if (forQuery)
        id = qm::pages::ApplyWildcards(id, (wildcards & kIdFront) != 0, (wildcards & kIdEnd) != 0);
    set(kPatientId, id);

    CString given = FieldListGetFirstName(list);
    CString family = FieldListGetLastName(list);
    CString name;
    if (forQuery) {
        given = qm::pages::ApplyWildcards(given, (wildcards & kPageWorklistNameFront) != 0, (wildcards & kNameEnd) != 0);
        family = qm::pages::ApplyWildcards(family, (wildcards & kPageWorklistNameFront) != 0, (wildcards & kNameEnd) != 0);
        name = qm::pages::BuildQueryPatientName(family, given);
    } else {
        // DICOM puts the family name first and separates the parts with a caret. Two blank fields
        // give a lone caret, which the next test turns into no name, so it does not count as a
        // criterion.
        name.Format("%s^%s", family.GetString(), given.GetString());
    }
    if (name == "^")
        name.Empty();
    set(kPatientName, name);

    const DATE birth = FieldListGetBirthDate(list);
    // An invalid date ends the work, while zero means that the field is blank and adds no key.
    if (birth == kInvalidBirthDate)
        return false;
    if (birth != 0) {
        SetDicomDate(dataset, kBirthDate, COleDateTime(birth), TRUE);
        marked = true;
    }
    set(kSex, FieldListGetSex(list));
    setList(kOtherIds, FieldListGetOtherPatientIDs(list));
    setList(kPageWorklistModality, FieldListGetCaptureChoice(list));
    set(kAccession, FieldListGetAccession(list));
    // The same text goes into both the requested procedure description and the study description;
    // the second is split at semicolons.
    const CString description = FieldListGetStudyDescription(list);
    set(kRequestedDescription, description);
    setList(kStudyDescription, description);
    set(kStudyId, FieldListGetStudyID(list));
    set(kPageWorklistStudyUid, FieldListGetStudyInstanceUID(list));

    if (theConfiguration.m_fieldPageMask & kPageWorklistStudyDateField) {
        DATE from = 0, to = 0;
        FieldListGetStudyDate(list, from, to);
        // Two different dates make a range. Equal dates, or an end date alone, make a single date.
        // A start date alone also takes the range path, with 0 as its end.
        if (from != 0 && from != to) {
            SetDicomDateRange(dataset, kStepStartDate, from, to, TRUE);
            marked = true;
        } else if (from != 0 || to != 0) {
            SetDicomDate(dataset, kStepStartDate, COleDateTime(from != 0 ? from : to), TRUE);
            marked = true;
        }
    }
    set(kStationAe, FieldListGetScheduledStationAE(list));
    set(kReferringDoctor, FieldListGetReferringDoctor(list));

    if (!AddSpeciesAndServiceKeys(dataset, list, allowMissingRequired, marked))
        return false;
    set(kResponsiblePerson, FieldListGetResponsiblePerson(list));
    set(kResponsibleRole, FieldListGetResponsibleRole(list));

    // This test must come last, because every field above may set marked. Answering No returns
    // false like any other failed check.
    if (theConfiguration.m_allowQueryWarnings && !marked &&
        !OSPMessageBoxYesNo(OSPTranslate("Blank Query Specified"), "%s",
                            OSPTranslate("You are about to query for everything from the target worklist server.  "
                                         "This operation may take an extremely long time to complete.\n\nAre you sure "
                                         "that you want to do a general worklist query?").GetString()))
        return false;
    return true;
}

// Asks each selected server in turn and shows the combined answers. The old answers are cleared at
// the start, so each early return must call ShowResults first, or rows would remain for answers
// that are gone. reportNoServer is FALSE for queries started by the program itself, which stay
// quiet when no server is selected.
void CPageWorklist::RunWorklistQuery(BOOL reportNoServer)
{
    Ko::Dicom::Dataset identifier;
    m_answers.clear();
    if (!BuildWorklistQuery(identifier, true, true)) {
        ShowResults();
        return;
    }
    // These keys are added after BuildWorklistQuery has tested for a blank query, so they do not
    // count as criteria given by the user.
    qm::pages::AddWorklistReturnKeys(identifier);
    std::vector<CKoDicomServerEntry*> servers;
    qm::capture::theWorklistServerList().GetSelectedServers(servers);
    if (servers.empty()) {
        if (reportNoServer)
            OSPMessageBoxWarning(OSPTranslate("No DICOM Worklist Server Selected"), "%s",
                                 OSPTranslate("You must select at least one DICOM worklist server before you can query "
                                              "for worklist information.").GetString());
        ShowResults();
        return;
    }
    if (!qm::capture::CheckWorklistQueryFields(identifier)) {
        ShowResults();
        return;
    }
    std::vector<Ko::Dicom::Dataset> answers;
    bool reached = false;
    for (CKoDicomServerEntry* server : servers) {
        const int outcome = DicomFindWorklist(server, identifier, answers, &theDicomCommunicationLog(), GetSafeHwnd(),
                                              kShowCommunication);
        // One server that responds is enough. The answers of all servers collect in one vector, so
        // a single failure among several raises no message from this page.
        if (outcome == 1 || !answers.empty())
            reached = true;
    }
    if (!reached) {
        OSPMessageBoxWarning(OSPTranslate("Server Communcation Error"), "%s",
                             OSPTranslate("None of the selected DICOM worklist servers could be contacted.").GetString());
        ShowResults();
        return;
    }
    // Marker entries are not orders: they say that a server held records back. They are kept out
    // of the rows and lead to one message, however many servers sent one. m_answers must be
    // complete before ShowResults runs, since a vector that grows can move its elements and change
    // their addresses.
    bool cut = false;
    for (Ko::Dicom::Dataset& answer : answers) {
        if (qm::pages::IsWorklistMarkerEntry(answer))
            cut = true;
        else
            m_answers.push_back(answer);
    }
    if (cut)
        OSPMessageBoxInfo(OSPTranslate("Not All Records Were Returned"), "%s",
                          OSPTranslate("Please refine your search criteria and then resubmit your query.  Please note "
                                       "that due to record count restriction settings on one or more of the target "
                                       "servers, not all records were returned.").GetString());
    ShowResults();
}

// ------------------------------------------------------------ on to capture

void CPageWorklist::OnCaptureImages()
{
    // Works without a server: the typed fields themselves become the study. Both arguments are
    // false, so there are no wildcards and the required species and branch must be filled in. The
    // study context is started only after both checks have passed.
    Ko::Dicom::Dataset typed;
    if (!BuildWorklistQuery(typed, false, false))
        return;
    if (!qm::capture::CheckManualWorklistFields(typed))
        return;
    theCurrentStudyContext().StartFromDataset(typed);
    ProceedToCapture();
}

void CPageWorklist::OnContinueWithSelectedEntry()
{
    if (m_answers.empty())
        return;
    // AnswerOf is asked again, so the dataset used is one that m_answers holds at this moment.
    // With no usable selection nothing happens, also on a double click.
    const Ko::Dicom::Dataset* answer = AnswerOf(SelectedRow());
    if (!answer)
        return;
    CCurrentStudyContext& context = theCurrentStudyContext();
    context.StartFromDataset(*answer);
    // Refers to the dataset inside the context, not to the answer in the list. Species and breed
    // added below therefore go along into the capture.
    const Ko::Dicom::Dataset& chosen = context;
    const uint64_t manual = static_cast<uint64_t>(theConfiguration.m_worklistManualEntryFields);
    // Two settings can demand a species: the general one, which applies at veterinary sites only,
    // and a bit among the manual entry fields, which applies at any site.
    const bool speciesRequired =
        (PageWorklistIsVeterinary() && theConfiguration.m_requireSpecies) || (manual & qm::capture::kRequireSpecies) != 0;
    // A species that the order already carries is kept. Only when it is missing does the page's
    // field supply it, and the user is stopped if that is blank too. The breed from the field is
    // added here only together with the species.
    if (speciesRequired && !FindPatientSpeciesEntry(chosen)) {
        const CString species = FieldListGetSpecies(&m_fieldList);
        if (species.IsEmpty()) {
            OSPMessageBoxInfo(OSPTranslate("Blank Species Specified"), "%s",
                              OSPTranslate("You are required to select a species before you may continue to acquire "
                                           "images.  Please select a species from the Species drop-down list before "
                                           "continuing with this worklist entry.").GetString());
            return;
        }
        SetPatientSpecies(chosen, species);
        const CString breed = FieldListGetBreed(&m_fieldList);
        if (!breed.IsEmpty())
            SetPatientBreed(chosen, breed);
    }
    // The order's own breed counts here, and so does one added in the step above. Only a breed
    // still missing is taken from the field.
    if ((manual & qm::capture::kRequireBreed) && !FindPatientBreedEntry(chosen)) {
        const CString breed = FieldListGetBreed(&m_fieldList);
        if (breed.IsEmpty()) {
            OSPMessageBoxInfo(OSPTranslate("Blank Breed Specified"), "%s",
                              OSPTranslate("You are required to select a breed before you may continue to acquire "
                                           "images.  Please select a breed from the Breed drop-down list before "
                                           "continuing with this worklist entry.").GetString());
            return;
        }
        SetPatientBreed(chosen, breed);
    }
    ProceedToCapture();
}

// Common end of both ways into capture; the study context must already be filled. It records the
// chosen options, completes the patient data, and closes the old images only after the user can no
// longer stop.
void CPageWorklist::ProceedToCapture()
{
    FieldListGetCaptureChoice(&m_fieldList);
    if (COSPToothProgression* progression = qm::pages::GetPendingCaptureChoice().progression)
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_toothProgressions.Add(progression->name); });
    std::vector<CString>& storage = m_dialog.GetCaptureStorageServers();
    storage.clear();
    // Only checked rows that name a real server are taken. The item data of 0 keeps out the
    // placeholder row, even if its box is checked.
    for (int i = 0; i < m_storage.GetItemCount(); ++i)
        if (m_storage.GetItemData(i) != 0 && m_storage.GetCheck(i))
            storage.push_back(m_storage.GetItemText(i, 0));
    const Ko::Dicom::Dataset& dataset = theCurrentStudyContext();
    // The prefix is written into the study before the conflict check and the list of recent
    // patients, so both work with the ID that the images will carry.
    if (theConfiguration.m_prefixWhenCapturing && IsPatientIDPrefixRuleDefined())
        SetDicomString(dataset, kPatientId, ApplyPatientIDPrefix(GetDicomString(dataset, kPatientId)), TRUE);
    // A typed or ordered patient that looks like another stored one is shown
    // to the operator, who may stop here.
    if (theConfiguration.m_checkNewPatientConflicts &&
        !CheckPatientConflicts(GetDicomString(dataset, kPatientId), GetDicomString(dataset, kOtherIds, TRUE, "\\"),
                               GetDicomString(dataset, kPatientName), GetDicomDate(dataset, kBirthDate),
                               GetDicomString(dataset, kSex)))
        return;
    // The role goes with a responsible person only: an answer that returned
    // the key empty would otherwise make every captured image invalid.
    if (GetDicomString(dataset, kResponsiblePerson).IsEmpty())
        dataset.Remove(kResponsibleRole);
    const CString id = GetDicomString(dataset, kPatientId);
    const CString name = GetDicomString(dataset, kPatientName);
    // A recent entry needs both an ID and a name. The values are read from the study, so an order
    // chosen from a server is remembered in the same way as typed data.
    if (!id.IsEmpty() && !name.IsEmpty())
        thePatientMRUList.Add(id, name, GetDicomDate(dataset, kBirthDate), GetDicomString(dataset, kOtherIds, TRUE, "\\"),
                              GetDicomString(dataset, kSex), GetPatientSpeciesDescription(dataset),
                              GetPatientBreedDescription(dataset), FALSE);
    // The bar closes before the images are deleted because it borrows them, as in
    // CloseOpenPatient. The page change comes last, since it takes control away from this page.
    GetImageBarManager().Close();
    m_dialog.GetCurrentImages().DeleteAll();
    m_dialog.SetViewingMode(FALSE);
    m_dialog.ShowPage(156);
}
