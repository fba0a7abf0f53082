/*
 * Runs the program's main window: it builds the pages and status areas, switches between pages,
 * and decides whether the program may close. The constructor fills the sheet with page objects
 * before a window exists; OnInitDialog then restores settings, creates the sheet's window and
 * installs the message handlers. Closing goes through OnCancel, which asks its questions before it
 * purges anything and ends the dialog, while DestroyWindow saves state and takes down the page
 * windows. The image list is shared state: TakeImages fills it, HasUnsavedImages consults it, and
 * teardown empties it.
 */
#include "shell/quillmoss_dlg.h"

#include <cstring>

#include "configuration/program_configuration.h"
#include "configuration/real_time_filter_lookup.h"
#include "configuration/teeth_selection_settings.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/to_store_queue.h"
#include "dicom_client/background_downloader.h"
#include "dicom_client/background_threads.h"
#include "import_export_interface/forwarded_image_purge_list.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/dc.h"
#include "platform/ui/icon.h"
#include "platform/ui/message_pump.h"
#include "controls/on_the_fly_dialog.h"
#include "shell/main_pages.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/background_set.h"
#include "shell/application_command_line.h"
#include "shell/command_hand_over.h"
#include "shell/quillmoss_app.h"
#include "utility_ui/status_window_display.h"
#include "utility_ui/window_placement.h"
#include "utility_ui/window_translation.h"

namespace {

bool HasHideSwitch() { return theCommandLine.HasMinimizeSwitch() != FALSE; }

// The order here is the order in which the pages are added to the sheet, after the start page.
const UINT kOtherPageIds[] = {kPageWorklist, kPageViewQuery, kPageViewImages, kPageViewImage};

}  // namespace

// Page objects are made here, but no window exists yet, so a factory that receives this dialog
// must not count on its handle or on controls being created.
CQuillmossKRMDlg::CQuillmossKRMDlg(CWnd* parent)
    : CDialog(IDD, parent),
      m_images(std::make_unique<CKoDicomImageWrapperList>()),
      m_downloader(std::make_unique<CBackgroundImageDownloader>())
{
    SetTemplateCaption("RIZadiriv");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    m_pageMain.SetMainDialog(this);
    m_sheet.AddPage(&m_pageMain);
    // 1 stands for a file that holds no icons.
    HICON icon = ExtractIcon(nullptr, "/proc/self/exe", 0);
    if (icon && icon != reinterpret_cast<HICON>(static_cast<intptr_t>(1)))
        m_icon = icon;
    for (UINT id : kOtherPageIds) {
        // An id without a factory, or whose factory returns null, is left out. FindPage then
        // yields null for it and HasPage reports FALSE, so callers can test for a page before
        // using it.
        const qm::shell::MainPageFactory* factory = qm::shell::FindMainPageFactory(id);
        if (!factory)
            continue;
        std::unique_ptr<CPropertyPage> page = (*factory)(*this);
        if (!page)
            continue;
        // The sheet gets a raw pointer while m_otherPages owns the page. Moving the unique_ptr
        // leaves the page at the same address, so the sheet's pointer stays valid even when the
        // vector grows.
        m_sheet.AddPage(page.get());
        m_otherPages.emplace_back(id, std::move(page));
    }
}

// The window has to go while this class is still intact: once the base destructor runs, a virtual
// call no longer reaches the DestroyWindow defined here, and its saving steps would be skipped.
CQuillmossKRMDlg::~CQuillmossKRMDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
    // A download still running ends before the images it serves go.
    m_downloader->Reset();
    // DestroyWindow has already emptied the list if the window ever existed; this call covers a
    // dialog that was constructed but never shown.
    m_images->DeleteAll();
    if (m_icon)
        DestroyIcon(m_icon);
}

void CQuillmossKRMDlg::CreateControls()
{
    // The size is in dialog units until MapDialogRect turns it into pixels. The client area is
    // read after the resize because the controls are laid out from it.
    CRect size(0, 0, 591, 395);
    MapDialogRect(&size);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    CRect client;
    GetClientRect(&client);
    // Both status rows are stacked up from the bottom edge with gaps of 2 pixels. With a client
    // height of 600, the page area ends at 552, the status area covers 554 to 576 and the
    // forwarding row 578 to 600.
    const int statusHeight = 22;
    m_pageArea.Create("", WS_CHILD | BS_GROUPBOX, CRect(0, 0, client.right, client.bottom - 2 * statusHeight - 4), this,
                      IDC_PAGE_AREA);
    m_statusArea.Create("", WS_CHILD | WS_VISIBLE,
                        CRect(0, client.bottom - 2 * statusHeight - 2, client.right, client.bottom - statusHeight - 2),
                        this, IDC_STATUS_AREA);
    m_forwardingStatus.Create("", WS_CHILD | WS_VISIBLE, CRect(0, client.bottom - statusHeight, client.right, client.bottom),
                              this, IDC_FORWARDING_STATUS);
}

// The order matters: the minimum size is measured before the saved placement is applied,
// positioning rules refer to controls that already exist, and the dialog is registered as the main
// window once its sheet has been created.
BOOL CQuillmossKRMDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    if (const COSPBackground* background = OSPGetBackgroundSet().Find(3, 0)) {
        m_statusArea.background.CopyFrom(background);
        m_forwardingStatus.background.CopyFrom(background);
        m_statusArea.background.SetAnchor(OSP_ANCHOR_PARENT);
        m_forwardingStatus.background.SetAnchor(OSP_ANCHOR_PARENT);
    }
    COSPStatusGenericWndStatusDisplayManager& display = COSPStatusGenericWndStatusDisplayManager::Global();
    display.SetStatusWindow(&m_statusArea);
    display.SetMaxVisibleLevels(2);
    SetWindowText("RIZadiriv");
    if (m_icon) {
        SetIcon(m_icon, TRUE);
        SetIcon(m_icon, FALSE);
    }
    // OnSizing uses this as the smallest allowed size. Measured after the placement below, it
    // would become whatever size the window had when last closed.
    GetWindowRect(&m_minimumRect);
    // The start-up filter name, when it names a loaded filter, selects it.
    uint64_t startupFilter = 0;
    // An id of 0 counts as no match even if the lookup succeeds. In that case, or with an unknown
    // name, the stored default filter stays as it was.
    if (!theConfiguration.m_realTimeFilterText.IsEmpty() &&
        FindRealTimeFilterIdByDisplayName(theConfiguration.m_realTimeFilterText, startupFilter) && startupFilter != 0)
        theConfiguration.Change(
            [startupFilter](CProgramConfigurationFields& f) { f.m_defaultRealTimeFilterId = static_cast<int64_t>(startupFilter); });

    m_positions.Add(&m_forwardingStatus, 0xA0001, 3);
    m_positions.Add(&m_statusArea, 0x90001, 3);
    m_positions.Add(&m_statusArea, 0x2, 3, &m_forwardingStatus);
    m_positions.Add(&m_pageArea, 0x70000, 5);
    m_positions.Add(&m_pageArea, 0x8, 2, &m_statusArea);

    WINDOWPLACEMENT placement{};
    // The configuration keeps the placement as raw bytes, written by DestroyWindow in the same
    // form. The array must therefore hold at least sizeof(WINDOWPLACEMENT) bytes.
    std::memcpy(&placement, theConfiguration.m_mainWindowPlacement.data(), sizeof(placement));
    const bool placed = OSPSetWindowPlacement(GetSafeHwnd(), &placement);
    if (!placed)
        OSPShowOnMonitor(GetSafeHwnd(), TRUE);
    // The switch wins over the saved placement, so a window saved as maximized still starts
    // minimized when it is given.
    if (HasHideSwitch())
        ShowWindow(SW_SHOWMINIMIZED);
    else if (placed)
        ShowWindow(SW_SHOW);

    if (theConfiguration.m_enableImageForwarding && theConfiguration.m_continuouslyForwardImages)
        theBackgroundThreads().StoreImages().Start(3);

    // Without a sheet the dialog ends at once and the registrations below are not made. That is
    // one reason why DestroyWindow checks who is registered before it clears anything.
    if (!m_sheet.Create(&m_pageArea, WS_CHILD | WS_VISIBLE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_sheet.HideTabs();
    // The sheet follows the same two rules as the page area, so both keep the same bounds when the
    // window is resized. They are added here because the sheet's window has only just been
    // created.
    m_positions.Add(&m_sheet, 0x70000, 5);
    m_positions.Add(&m_sheet, 0x8, 2, &m_statusArea);
    m_positions.Apply(this);
    InstallMainDialog(this);
    // Workers post their reports to the main window by its handle, which
    // exists only from here on.
    AfxSetMainWnd(this);
    theApp().GetInstanceGuard().SetInstanceWindow(this);

    MapMessage(WM_QM_COMMAND_RECORD, [](WPARAM, LPARAM) -> LRESULT {
        ReceiveCommandLineRecord(theCommandLine);
        return 1;
    });
    // The start page displays the queue state, so the update is skipped while another page is in
    // front.
    MapMessage(kQueuesChangedMessage, [this](WPARAM, LPARAM) -> LRESULT {
        if (IsStartPageCurrent())
            m_pageMain.UpdateForwardingStatus();
        return 1;
    });
    // The message carries no text of its own; the handler fetches the current one. Several
    // messages arriving late or together therefore all show the latest state.
    MapMessage(kForwardingTextMessage, [this](WPARAM, LPARAM) -> LRESULT {
        m_forwardingStatus.SetTextNow(::GetForwardingStatus());
        return 1;
    });
    return TRUE;
}

void CQuillmossKRMDlg::OnOK()
{
    // Enter never closes the main window.
}

// Each early return keeps the program open. The checks run before the purges, so an operator who
// decides to stay has lost no images to a purge started by this attempt.
void CQuillmossKRMDlg::OnCancel()
{
    if (HasUnsavedImages()) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Close"), "%s",
                             OSPTranslate("You cannot close the application at this time for there are currently "
                                          "images that have not been saved.  Please finish capturing and saving the "
                                          "current study before trying to close the application.")
                                 .GetString());
        return;
    }
    CTHREAD_StoreImages& store = theBackgroundThreads().StoreImages();
    if (store.IsRunning() && store.IsStoring()) {
        const std::vector<COCTRLPOnTheFlyDialog::ButtonEntry> buttons = {
            {OSPTranslate("Continue submitting but stop background forwarding as soon as possible"), 100, 0,
             RGB(255, 0, 255)},
            {OSPTranslate("Nothing, do not close the program"), 101, 0, RGB(255, 0, 255)},
        };
        const int chosen = COCTRLPOnTheFlyDialog::ShowButtonChoice(
            this, OSPTranslate("Background Image Forwarding Is Actively Transmitting"),
            OSPTranslate("There are images being actively forwarded in the background.  What did you want to do?"), 0,
            RGB(255, 0, 255), CRect(0, 0, 400, 100), 100, buttons);
        // Choosing 100 requests the stop but leaves the window open, so the operator has to close
        // again later. Any result other than 100 or 101 goes on to the remaining checks.
        if (chosen == 100) {
            store.RequestStop(0);
            return;
        }
        if (chosen == 101)
            return;
    }
    // The question appears only if continuous forwarding is on, its thread is running and at least
    // one record is queued; the conditions are tested in that order, and the message box comes
    // last.
    if (theConfiguration.m_continuouslyForwardImages && store.IsRunning() && theToStoreDatabase.GetRecordCount() > 0 &&
        !OSPMessageBoxYesNo(OSPTranslate("There Are Images To Forward"), "%s",
                            OSPTranslate("There are currently images that are waiting to be transmitted.  Are you "
                                         "sure you want to quit?")
                                .GetString()))
        return;
    if (theBackgroundThreads().IsPatientInfoUpdateRunning() &&
        !OSPMessageBoxYesNo(OSPTranslate("Threads Are Running!!"), "%s",
                            OSPTranslate("Thread(s) are currently running (Update Patient Info).  Are you sure you "
                                         "want to quit the program?!!!  If you quit the program, the running threads "
                                         "will not complete their operation.")
                                .GetString()))
        return;
    // The single-image page keeps its changes only in memory until it is
    // left: closing leaves it the way choosing another page does, so that
    // its save question comes before the program ends.
    if (CPropertyPage* shown = m_sheet.GetSafeHwnd() ? m_sheet.GetActivePage() : nullptr;
        shown && shown == FindPage(kPageViewImage) && shown->GetSafeHwnd() && !shown->OnKillActive())
        return;
    if (theConfiguration.m_autoPurgeAfterForward && IsForwardedImagePurgeListInstalled())
        PurgeForwardedImages(TRUE);
    // Images a deferred purge collected while a patient was open go now.
    if (HasPendingForwardedImagePurge())
        FlushPendingForwardedImagePurge(FALSE);
    EndDialog(IDCANCEL);
}

// Teardown needs a live window handle and happens once: m_tornDown stops a second call, such as
// the one from the destructor, from saving or clearing again. The base call at the end runs in
// either case.
BOOL CQuillmossKRMDlg::DestroyWindow()
{
    if (!m_tornDown && GetSafeHwnd()) {
        m_tornDown = true;
        // Each global registration is cleared only if it still points to this dialog, so a window
        // registered by someone else is left alone.
        if (QMGetMainDialog() == this)
            InstallMainDialog(nullptr);
        if (AfxGetMainWnd() == this)
            AfxSetMainWnd(nullptr);
        if (theApp().GetInstanceGuard().GetInstanceWindow() == GetSafeHwnd())
            theApp().GetInstanceGuard().SetInstanceWindow(nullptr);
        theCurrentStudyContext().Reset();
        DeleteTemporaryImages();
        qm::shell::MainDialogTeardownSlots& teardownSlots = qm::shell::GetMainDialogTeardownSlots();
        // The slots are optional callbacks; an empty one is skipped, since calling an empty
        // function object would fail.
        if (teardownSlots.closeImageBar)
            teardownSlots.closeImageBar();
        if (teardownSlots.closeImageDesktop)
            teardownSlots.closeImageDesktop();
        // The placement has to be read before the base class destroys the window, and changed in
        // the configuration before WriteComputerConfiguration stores it.
        WINDOWPLACEMENT placement{};
        OSPGetWindowPlacement(GetSafeHwnd(), &placement);
        theConfiguration.Change([&](CProgramConfigurationFields& fields) {
            std::memcpy(fields.m_mainWindowPlacement.data(), &placement, sizeof(placement));
        });
        theConfiguration.WriteComputerConfiguration();
        theTeethSelection.Save();
        if (teardownSlots.saveLabelDefaults)
            teardownSlots.saveLabelDefaults();
        // Page windows go before their parents, while this dialog and the page objects are still
        // whole for any handler that runs as they close. The objects themselves live on until the
        // dialog is destructed.
        if (m_pageMain.GetSafeHwnd())
            m_pageMain.DestroyWindow();
        for (auto& [id, page] : m_otherPages)
            if (page->GetSafeHwnd())
                page->DestroyWindow();
    }
    return CDialog::DestroyWindow();
}

// Returns null for an unknown id or a page that was not built. The cast is needed because
// m_pageMain is a direct member and so const in this method, whereas the owned pages are reached
// through pointers.
CPropertyPage* CQuillmossKRMDlg::FindPage(UINT pageId) const
{
    if (pageId == kPageMain)
        return const_cast<CPageMain*>(&m_pageMain);
    for (const auto& [id, page] : m_otherPages)
        if (id == pageId)
            return page.get();
    return nullptr;
}

BOOL CQuillmossKRMDlg::HasPage(UINT pageId) const { return FindPage(pageId) != nullptr; }

// Returns TRUE once the requested page is active. The page being left can refuse through
// OnKillActive, and the page ids are then put back.
BOOL CQuillmossKRMDlg::ShowPage(UINT pageId)
{
    // The ids change before the activation, so page code that runs during the switch already sees
    // the new values. The old pair is kept for a refusal: with previous A and current B, asking
    // for C gives B and C, and a refusal restores A and B.
    const UINT previous = m_previousPage;
    const UINT current = m_currentPage;
    m_previousPage = m_currentPage;
    m_currentPage = pageId;
    CPropertyPage* page = FindPage(pageId);
    if (!page || !m_sheet.GetSafeHwnd())
        return FALSE;
    CPropertyPage* shown = m_sheet.GetActivePage();
    // Selecting the page already shown changes nothing in the sheet, but a
    // command that shows it again (a patient handed over while the page is
    // open) must find it activated anew, as when it was first shown.
    if (shown == page && page->GetSafeHwnd()) {
        // OnKillActive comes first so the page can settle or refuse its pending changes; if it
        // refuses, OnSetActive is not called and the page stays as it is.
        if (page->OnKillActive() && page->OnSetActive())
            return TRUE;
        m_previousPage = previous;
        m_currentPage = current;
        return FALSE;
    }
    if (m_sheet.SetActivePage(page))
        return TRUE;
    // The page shown refused to be left: it is still the current one.
    if (shown && m_sheet.GetActivePage() == shown) {
        m_previousPage = previous;
        m_currentPage = current;
    }
    return FALSE;
}

BOOL CQuillmossKRMDlg::IsStartPageCurrent() const
{
    return m_sheet.GetSafeHwnd() && m_sheet.GetActivePage() == &m_pageMain;
}

BOOL CQuillmossKRMDlg::HasUnsavedImages() const
{
    if (!m_sheet.GetSafeHwnd())
        return FALSE;
    const CPropertyPage* active = m_sheet.GetActivePage();
    // The active page is known to be non-null here, so a page that was never built, for which
    // FindPage returns null, cannot match by accident.
    if (!active || (active != FindPage(kPageViewImages) && active != FindPage(kPageViewImage)))
        return FALSE;
    // A running capture counts in any viewing mode, but listed images count only in mode 0. Three
    // images in mode 0 give TRUE; the same three in mode 1 give FALSE unless a capture is in
    // progress.
    return m_captureInProgress || (m_viewingMode == 0 && m_images->GetCount() > 0);
}

void CQuillmossKRMDlg::SetPatientFields(UINT pageId, const char* firstName, const char* lastName,
                                        const char* patientId, double birthDate, const char* sex,
                                        const char* species, const char* breed)
{
    if (pageId != kPageWorklist && pageId != kPageViewQuery)
        return;
    // A dynamic_cast of null gives null, so a missing page and a page that lacks this interface
    // are both passed over without effect.
    if (auto* fields = dynamic_cast<qm::shell::IMainPagePatientFields*>(FindPage(pageId)))
        fields->SetPatientFields(firstName, lastName, patientId, birthDate, sex, species, breed);
}

void CQuillmossKRMDlg::SetModalityProgressionField(UINT pageId, const char* text)
{
    if (pageId != kPageWorklist && pageId != kPageViewQuery)
        return;
    if (auto* fields = dynamic_cast<qm::shell::IMainPagePatientFields*>(FindPage(pageId)))
        fields->SetModalityProgressionField(text);
}

// Moves the images over and leaves the source list empty. The source must not be m_images itself:
// adding to the list being walked would raise its count on each pass and the loop would not end.
void CQuillmossKRMDlg::TakeImages(CKoDicomImageWrapperList& images)
{
    for (INT_PTR i = 0; i < images.GetCount(); ++i)
        m_images->Add(images.GetAt(i));
    // RemoveAll rather than DeleteAll, because m_images now holds these images.
    images.RemoveAll();
}

void CQuillmossKRMDlg::AddTemporaryRetrievedImage(const char* sopInstanceUid)
{
    m_temporaryRetrieved.Add(sopInstanceUid);
}

void CQuillmossKRMDlg::KeepTemporaryRetrievedImage(const char* sopInstanceUid)
{
    m_temporaryRetrieved.Keep(sopInstanceUid);
}

void CQuillmossKRMDlg::DeleteTemporaryImages()
{
    // Only the copies this run stored for viewing that nobody has touched
    // since: an image that was in the database before the View, or that
    // became the operator's after it, is the clinic's.
    if (theConfiguration.m_keepRetrievedImages)
        m_temporaryRetrieved.KeepAll();
    else
        m_temporaryRetrieved.DeleteUntouched();
    // The list in memory is emptied under either setting; the setting only decides what becomes of
    // the stored copies.
    m_images->DeleteAll();
}

void CQuillmossKRMDlg::OnSize(UINT type, int cx, int cy)
{
    // Windows reports a size of 0 by 0 when the window is minimized. Laying out for that would
    // squeeze the controls to nothing, so the last layout is kept.
    if (cx == 0 && cy == 0)
        return;
    CDialog::OnSize(type, cx, cy);
    m_positions.Apply(this);
}

// Holds the window at its minimum by moving the edge being dragged, so the opposite edge stays
// put. With a minimum width of 600, dragging the right edge to 500 while the left is at 100 sets
// right to 700; dragging the left edge to 500 while the right is at 1000 sets left to 400.
void CQuillmossKRMDlg::OnSizing(UINT side, LPRECT rect)
{
    CDialog::OnSizing(side, rect);
    const int minimumWidth = m_minimumRect.Width();
    const int minimumHeight = m_minimumRect.Height();
    if (rect->right - rect->left < minimumWidth) {
        if (side == WMSZ_RIGHT || side == WMSZ_BOTTOMRIGHT || side == WMSZ_TOPRIGHT)
            rect->right = rect->left + minimumWidth;
        else
            rect->left = rect->right - minimumWidth;
    }
    if (rect->bottom - rect->top < minimumHeight) {
        if (side == WMSZ_BOTTOM || side == WMSZ_BOTTOMLEFT || side == WMSZ_BOTTOMRIGHT)
            rect->bottom = rect->top + minimumHeight;
        else
            rect->top = rect->bottom - minimumHeight;
    }
}

BOOL CQuillmossKRMDlg::OnEraseBkgnd(CDC* dc)
{
    // Only the area that needs repainting is filled. Returning TRUE tells Windows that the
    // background is done, so the default brush is not painted over the white.
    CRect clip;
    dc->GetClipBox(&clip);
    dc->FillSolidRect(&clip, RGB(255, 255, 255));
    return TRUE;
}
