/*
 * Runs the start page: its large buttons, the pop-up list of advanced tools, the summary text, and
 * the countdown that lets a capture-only or view-only station start by itself. Clicks arrive in
 * OnCommand, which handles the page's own buttons and passes other ids to RunTool. OnInitDialog
 * styles the controls and builds the tools list; OnSetActive refreshes everything from
 * theConfiguration and starts the timers that OnKillActive ends. The start page callbacks may be
 * unset, so each is tested before it is called, and a tool without its callback is not offered.
 */
#include "shell/page_main.h"

#include <algorithm>
#include <vector>

#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "controls/dialog_styling.h"
#include "controls/monitor_test_pattern.h"
#include "controls/on_the_fly_dialog.h"
#include "controls/teeth_selection_functions.h"
#include "databases/audit_trail_interface.h"
#include "databases/database_cleaning.h"
#include "databases/database_info.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/manage_auto_match_dlg.h"
#include "databases/mounted_image_databases.h"
#include "databases/manage_mru_patients_dlg.h"
#include "databases/patients_database.h"
#include "databases/permissions.h"
#include "databases/sign_in_folder_change.h"
#include "databases/to_store_queue.h"
#include "databases/users.h"
#include "databases/worklist_database.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/uid_generation.h"
#include "dicom_client/background_threads.h"
#include "dicom_client/failed_forwards_dlg.h"
#include "dicom_client/fall_bin.h"
#include "dicom_client/forwarded_image_list_dlg.h"
#include "dicom_client/forwarding.h"
#include "dicom_client/server_list.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "utility/version_info.h"
#include "shell/application_command_line.h"
#include "shell/find_data_servers_dlg.h"
#include "shell/links_menu.h"
#include "shell/select_database_dlg.h"
#include "shell/quillmoss_dlg.h"
#include "shell/start_page_tools.h"
#include "shell/uid_server_settings.h"
#include "utility_ui/background_set.h"
#include "utility/folders_names.h"
#include "utility/id_masker.h"
#include "utility/paths_status.h"
#include "utility/shell_open.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
// This is the mask colour of the button bitmaps, so pure magenta cannot serve as a visible colour
// in them.
constexpr COLORREF kTransparent = RGB(255, 0, 255);
// BuildToolsList creates the forwarding entry under this id and GetForwardingList finds its sub
// list by it, so both must use the same value.
constexpr UINT kForwardingSubList = 1013;

CString ProgramVersionText()
{
    CString text = OSPGetFileProductVersion(OSPGetApplicationFolder() + "/" + OSPGetApplicationFileName());
    return text;
}

// Picks one of three wordings, so that each can be translated as a whole. With the forwarding
// texts, 0 gives "<No Files To Forward>", 1 gives "1 File To Forward" and 5 gives "5 Files To
// Forward". A negative count reads as none.
CString CountText(LONG count, const char* none, const char* one, const char* many)
{
    if (count <= 0)
        return OSPTranslate(none);
    if (count == 1)
        return OSPTranslate(one);
    CString text;
    // The cast matches the %lu in the text. A translation of the plural wording has to keep that
    // placeholder.
    text.Format(OSPTranslate(many), static_cast<unsigned long>(count));
    return text;
}

}  // namespace

CPageMain::CPageMain() : CPropertyPage(IDD) {}

CPageMain::~CPageMain() = default;

// For the controls placed at 0, 0 the rectangle matters for its size alone: ArrangeMainButtons
// reads the sizes back and works out the positions. The clip starts without WS_VISIBLE, and
// OpenClip decides whether it is shown.
void CPageMain::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_tools.Create("Advanced User Tools", child, CRect(5, 300, 285, 350), this, IDC_ADVANCED_TOOLS);
    m_selectDatabase.Create("Select Database", child, CRect(400, 5, 620, 55), this, IDC_SELECT_DATABASE);
    m_forward.Create("Forward Images", child, CRect(0, 0, 320, 60), this, IDC_FORWARD_IMAGES);
    m_start.Create("Start", child, CRect(0, 0, 320, 80), this, IDC_START);
    m_summary.Create("", WS_CHILD | WS_VISIBLE, CRect(5, 5, 395, 120), this, IDC_SUMMARY);
    m_view.Create("View Images", child, CRect(0, 0, 320, 80), this, IDC_VIEW_IMAGES);
    m_capture.Create("Capture Images", child, CRect(0, 0, 320, 80), this, IDC_CAPTURE_IMAGES);
    m_animation.Create(WS_CHILD, CRect(0, 0, 1, 1), this, IDC_ANIMATION);
    SetWindowPos(nullptr, 0, 0, 800, 560, SWP_NOMOVE | SWP_NOZORDER);
}

void CPageMain::OpenClip()
{
    // The clip rests on its first frame and now and then sweeps once.
    m_animation.Open(kClipResource);
    // A COLORREF keeps blue in its high byte, so 0xB65D00 is red 0, green 0x5D and blue 0xB6. The
    // tools list uses the same blue.
    m_animation.GetBackground().SetColor(0xB65D00);
    m_animation.SetRestFrame(0);
    m_animation.SetPauseRange(2, 6);
    // A sweep needs at least two frames: 25 frames give the segment 0 to 24. A clip with one frame
    // stays visible but still, and one with no frames is hidden below.
    if (m_animation.GetFrameCount() > 1)
        m_animation.AddSegment(0, m_animation.GetFrameCount() - 1);
    m_animation.SetFrameDuration(60);
    m_animation.SetWindowPos(nullptr, 0, 0, kClipSize, kClipSize, SWP_NOMOVE | SWP_NOZORDER);
    m_animation.ShowWindow(m_animation.GetFrameCount() > 0 ? SW_SHOW : SW_HIDE);
}

// Sets the look and the first help texts. The texts of the start and forward buttons are replaced
// by UpdateStartButtonText and UpdateForwardingStatus, which therefore have to run after this.
void CPageMain::ApplyButtonStyles()
{
    const COLORREF face = RGB(0xC0, 0xC0, 0xC0);
    StyleHelpButton(&m_tools, 215, face, nullptr, FALSE, kTransparent);
    m_tools.SetHelpText(OSPTranslate("Advanced user tools including: preferences; import utilities; image forwarding "
                                     "options; database selection"));
    StyleHelpButton(&m_capture, 135, face, nullptr, FALSE, kTransparent);
    m_capture.SetHelpText(OSPTranslate("Captures new images for a patient based on a modality worklist and stores "
                                       "them to a DICOM server."));
    StyleHelpButton(&m_view, 1177, face, nullptr, FALSE, kTransparent);
    m_view.SetHelpText(
        OSPTranslate("Views images for a patient based on a DICOM query / retrieve or prefetched images."));
    StyleHelpButton(&m_start, 13021, face, nullptr, FALSE, kTransparent);
    // The text depends on the station type and the countdown, so it stays empty here until
    // UpdateStartButtonText fills it.
    m_start.SetHelpText("");
    StyleHelpButton(&m_forward, 13046, face, nullptr, FALSE, kTransparent);
    m_forward.SetHelpText(OSPTranslate("Forwards images to the target DICOM servers."));
    StyleHelpButton(&m_selectDatabase, 13068, face, nullptr, FALSE, kTransparent);
    m_selectDatabase.SetHelpText(OSPTranslate("Permits selection of another database."));
}

// The order matters. Styling comes before the updates that overwrite help texts, and the tools
// list must exist before it is filled and before its forwarding and purge texts are set. The
// layout call comes after the database button has been shown or hidden.
BOOL CPageMain::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    OSPTranslateWindow(this);
    OpenClip();
    ApplyButtonStyles();
    CreateToolsList();
    BuildToolsList();
    UpdateStartButtonText();
    UpdateForwardingStatus();
    UpdatePurgeToolTip();
    UpdateSelectDatabaseButton();
    StyleTitleStatic(&m_summary, FALSE, FALSE, 0);
    m_summary.SetLeftAlign();
    // All zeros means a layout request from this class and not a size message, so OnSize skips its
    // base class and just places the controls.
    OnSize(0, 0, 0);
    const auto& refresh = qm::shell::GetStartPageTools().refreshImageDesktop;
    if (refresh)
        refresh();
    RunDataServerDiscovery();
    return TRUE;
}

// If creation fails, the page goes on without a tools list. The methods that use the list test for
// null and then do nothing.
void CPageMain::CreateToolsList()
{
    if (!m_toolsPopup.Create(this, CRect(0, 0, 100, 1000), WS_CHILD, 0))
        return;
    // The hidden owner list hands its look to the pop-up list when the
    // settings are applied, so the look is set on the owner.
    COCTRLPGraphicButtonListCtrl* list = m_toolsPopup.list.get();
    if (!list || !m_toolsPopup.GetList())
        return;
    list->buttonWidth = 460;
    list->popupMinimumWidth = 460;
    list->background.SetColor(0xB65D00);
    LOGFONT font{};
    std::strcpy(font.lfFaceName, "MS Shell Dlg");
    font.lfWidth = 120;
    font.lfWeight = 800;
    font.lfQuality = 5;  // ClearType
    list->captionFontDescription = font;
    m_toolsPopup.ApplySettings();
    // Clicks in the pop-up have to be reported to this page, where OnCommand and RunTool handle
    // them. Each sub list needs the same setting, which BuildToolsList makes.
    m_toolsPopup.GetList()->notifyWindow = GetSafeHwnd();
}

// Returns null when there is no tools list or when image forwarding is off, because the sub list
// is then not built. Callers must test the result.
COCTRLPGraphicButtonListCtrl* CPageMain::GetForwardingList() const
{
    COCTRLPGraphicButtonListCtrl* list = GetToolsList();
    return list ? list->GetSubList(kForwardingSubList) : nullptr;
}

// Rebuilds the whole list from the current configuration, so a changed option shows up after the
// next call. An entry appears only if its option is on and, where it needs a callback, the
// callback is set. The texts that depend on counts or options are put on after their buttons
// exist, since a rebuild discards the old ones.
void CPageMain::BuildToolsList()
{
    COCTRLPGraphicButtonListCtrl* list = GetToolsList();
    if (!list)
        return;
    list->RemoveAllButtons();
    const CProgramConfiguration& c = theConfiguration;
    const qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    bool first = true;
    // Puts a separator before each entry except the first one added, whichever that turns out to
    // be. Passing false for separated joins an entry to the one above it, as the MRU list is
    // joined to the auto-match list.
    auto add = [&](UINT id, UINT bitmap, const char* caption, const char* tip, bool subList = false,
                   bool separated = true) {
        if (!first && separated)
            list->AddSeparator(5, 0);
        first = false;
        if (subList)
            list->AddButtonWithSubList(id, bitmap, OSPTranslate(caption), OSPTranslate(tip), 0, TRUE, kWhite, kWhite,
                                       nullptr, nullptr, kTransparent);
        else
            list->AddButton(id, bitmap, OSPTranslate(caption), OSPTranslate(tip), 0, TRUE, kWhite, kWhite, nullptr,
                            nullptr, kTransparent);
    };
    if (IsUserLoginEnabled())
        add(ID_LOGOFF, 193, "Logoff Current User", "Logs off the current user and displays the login dialog.");
    // Cleared even when links are switched off, so RunTool cannot open a link by an id left over
    // from an earlier build.
    m_linkValues.clear();
    if (c.m_displayLinks && c.m_links.GetSize() > 0) {
        add(ID_LINKS, 24031, "Links", "Quick list of links.", true);
        if (COCTRLPGraphicButtonListCtrl* sub = list->GetSubList(ID_LINKS)) {
            FillLinksList(sub, c.m_links, m_linkValues);
            sub->notifyWindow = GetSafeHwnd();
        }
    }
    // The entry needs the import callback as well as at least one extension to import with. The
    // count callback is tested before it is called because it may be unset.
    if (tools.importPatientList && tools.patientListExtensionCount && tools.patientListExtensionCount() > 0)
        add(ID_IMPORT_PATIENT_LIST, 13074, "Import Patient List",
            "Permits you to import patients from an external patient list.");
    if (tools.importWorklist && tools.worklistExtensionCount && tools.worklistExtensionCount() > 0)
        add(ID_IMPORT_WORKLIST, 13074, "Import Worklist", "Permits you to import worklist entries from an external list.");
    if (tools.importImages && c.m_displayImageImport)
        add(ID_IMPORT_IMAGES, 13074, "Import Images", "Enables you to import images into the database.");
    if (c.m_enableImageForwarding) {
        add(kForwardingSubList, 13045, "Forward images", "Various options used in forwarding images.", true);
        if (COCTRLPGraphicButtonListCtrl* sub = list->GetSubList(kForwardingSubList)) {
            sub->AddButton(IDC_FORWARD_IMAGES, 13045, OSPTranslate("Forward images"),
                           OSPTranslate("Forwards images to the target DICOM servers."), 0, TRUE, kWhite, kWhite,
                           nullptr, nullptr, kTransparent);
            sub->AddSeparator(5, 0);
            sub->AddButton(ID_FIX_FORWARDING_ERRORS, 254, OSPTranslate("Fix Forwarding Errors"),
                           OSPTranslate("Permits you to fix forwarding errors and then resubmit images to be forwarded."),
                           0, TRUE, kWhite, kWhite, nullptr, nullptr, kTransparent);
            sub->AddButton(ID_LIST_FORWARDING, 255, OSPTranslate("List Images For Forwarding"),
                           OSPTranslate("Permits you to see the images that are scheduled to be forwarded."), 0, TRUE,
                           kWhite, kWhite, nullptr, nullptr, kTransparent);
            sub->notifyWindow = GetSafeHwnd();
        }
        // The sub list has just been made again, so its forward button needs the current counts
        // once more.
        UpdateForwardingStatus();
        if (tools.purgeImages && c.m_enableImagePurging) {
            add(ID_PURGE_IMAGES, 13073, "Purge Images",
                "Purges the images that have successfully been forwarded to a server.");
            // Replaces the general tip given above with one that says whether purging recycles or
            // deletes.
            UpdatePurgeToolTip();
        }
    }
    if (tools.dataCorrection && c.m_displayDataCorrection)
        add(ID_DATA_CORRECTION, 258, "Data Correction",
            "Permits you to correct data associated with one or more images.");
    // The file is looked for at each build, so the entry appears once the program is installed and
    // the list is built again.
    if (c.m_displayReportGeneratorLink && OSPFileExists(GetReportGeneratorPath()))
        add(ID_REPORT_GENERATOR, 259, "Report Generator",
            "Launches the report generator with the currently selected database.");
    if (c.m_displayAutoMatchList) {
        add(ID_AUTO_MATCH_LIST, 13081, "Manage Auto-Match List", "Enables you to manage the auto-match patient list.");
        add(ID_MRU_PATIENT_LIST, 13081, "Manage MRU Patient List",
            "Enables you to manage the most-recently-used patient list.", false, false);
    }
    if (c.m_enableDatabaseClearing)
        add(ID_CLEAN_DATABASE, 13078, "Clean Database",
            "Cleans the images out of the database based on the current cleaning settings.");
    if (c.m_displayMonitorTestPattern)
        add(ID_MONITOR_TEST_PATTERN, 13087, "Display Monitor Test Pattern",
            "Enables you to display the monitor test pattern that will permit you to calibrate your display.");
    if (tools.refreshImageDesktop && c.m_displayImageDesktop)
        add(ID_IMAGE_DESKTOP, 24022, "Display Image Desktop Window",
            "Enables you to display the secondary image desktop window that can be used to drag-and-drop images for "
            "display.");
    if (c.m_discoveryOption)
        add(ID_AUTO_DISCOVER, 24038, "Auto-Discover KRM Servers",
            "Searches the network for auto-discoverable KRM Data Servers.");
    if (c.m_enableAuditTrails)
        add(ID_CONNECT_AUDIT_TRAIL, 13032, "Connect To Audit Trail Server",
            "If the connection to the audit trail server is lost, selecting this option will attempt to log back into "
            "the server.");
    if (tools.preferences)
        add(ID_PREFERENCES, 13072, "Preferences", "Access the preferences and options of the program.");
}

// Reads both queue counts and shows them in two places, the large button and the matching entry in
// the tools list. With 5 files and 1 failure the second line reads "5 Files To Forward; 1
// Failure". Call it after anything that may change a queue; the entry is skipped when the sub list
// is absent.
void CPageMain::UpdateForwardingStatus()
{
    const CString files = CountText(theToStoreDatabase.GetRecordCount(), "<No Files To Forward>", "1 File To Forward",
                                    "%lu Files To Forward");
    const CString failures =
        CountText(theFailedStoresDatabase.GetRecordCount(), "<No Failures>", "1 Failure", "%lu Failures");
    CString text;
    text.Format("Forwards images to the target DICOM servers\n%s; %s", files.GetString(), failures.GetString());
    m_forward.SetHelpText(text);
    if (COCTRLPGraphicButtonListCtrl* sub = GetForwardingList())
        sub->SetButtonSubText(IDC_FORWARD_IMAGES, text);
}

// The tip has to state the real effect, as one setting moves files to the recycle bin and the
// other removes them for good. Call this again after the setting changes or the list is rebuilt.
void CPageMain::UpdatePurgeToolTip()
{
    COCTRLPGraphicButtonListCtrl* list = GetToolsList();
    if (!list)
        return;
    list->SetButtonSubText(ID_PURGE_IMAGES,
                           theConfiguration.m_purgeToRecycleBin
                               ? OSPTranslate("Moves the images that have successfully been forwarded to a server to "
                                              "the recycle bin.")
                               : OSPTranslate("Permanently deletes the images that have successfully been forwarded "
                                              "to a server."));
}

// This only shows or hides the button. OnSize uses the same option to decide how wide the summary
// may be, so a layout has to follow a change.
void CPageMain::UpdateSelectDatabaseButton()
{
    m_selectDatabase.ShowWindow(theConfiguration.m_enableMultipleDatabases ? SW_SHOW : SW_HIDE);
}

// Builds the text from the configuration and the signed-in user, then sets the window caption from
// the same database name. It has to run after a sign-in, a sign-out or a folder change, or the
// page would go on showing the old state.
void CPageMain::UpdateSummary()
{
    CString text;
    text.Format("RIZadiriv %s\n\n", ProgramVersionText().GetString());
    const CString folder = theConfiguration.GetDatabaseFolder(TRUE);
    const CString name = ReadDatabaseName(folder);
    CString line;
    // An unnamed database gets no name line here and no name in the caption. The path line below
    // is shown in both cases.
    if (!name.IsEmpty()) {
        line.Format(OSPTranslate("Database Name: %s\n"), name.GetString());
        text += line;
    }
    line.Format(OSPTranslate("Database Path: %s"), folder.GetString());
    text += line;
    if (!theConfiguration.m_supplementalDatabaseFolder.IsEmpty()) {
        line.Format(OSPTranslate("\nSupplemental Path: %s"), theConfiguration.GetSupplementalFolder(TRUE).GetString());
        text += line;
    }
    const int engines = theConfiguration.m_databaseEngines;
    // The two low bits select the engines: 3 shows "Orvane and SQL" and 1 shows "Orvane". With bit
    // 1 clear, as in 2, the text is "SQL".
    line.Format(OSPTranslate("\nDatabase Engine: %s"),
                (engines & 3) == 3 ? "Orvane and SQL" : (engines & 1) ? "Orvane" : "SQL");
    text += line;
    if (IsUserLoginEnabled()) {
        // The account signed in here. The operator name images are stamped
        // with falls back to the system's user, who never signed in: nobody
        // signed in (a cancelled sign-in after the preferences) is "<Nobody>".
        const CString user = theUsers.HasCurrentUser() ? theUsers.GetCurrentUserID() : CString();
        // The ID passes through the masker before it is displayed. The masked temporary lives
        // until the whole statement ends, so its character pointer is still valid inside Format.
        line.Format(OSPTranslate("\n\nCurrently Logged In User: '%s'"),
                    user.IsEmpty() ? "<Nobody>" : OSPGetIDMasker().MaskID(user).GetString());
        text += line;
    }
    m_summary.SetTextNow(text);
    if (CWnd* main = GetTopLevelParent()) {
        CString caption = "RIZadiriv";
        if (!name.IsEmpty())
            caption.Format("%s - Database<%s>", "RIZadiriv", name.GetString());
        main->SetWindowText(caption);
    }
}

// Station types 1 and 2 get the single start button and a countdown, while other types get the
// capture and view buttons and none. Buttons without a reachable page are disabled, and the layout
// is redone at the end because it depends on the station type.
void CPageMain::UpdateMainButtons()
{
    const CProgramConfiguration& c = theConfiguration;
    m_forward.ShowWindow(c.m_enableImageForwarding && !c.m_hideForwardingButton ? SW_SHOW : SW_HIDE);
    if (c.m_stationType == 1 || c.m_stationType == 2) {
        m_capture.ShowWindow(SW_HIDE);
        m_view.ShowWindow(SW_HIDE);
        m_start.ShowWindow(SW_SHOW);
        // The timer starts the station when this reaches 0, so 4 means the fourth tick, about four
        // seconds. Each call sets it again, which includes a resize through OnSize and each
        // activation of the page.
        m_countdown = 4;
    } else {
        m_capture.ShowWindow(SW_SHOW);
        m_view.ShowWindow(SW_SHOW);
        m_start.ShowWindow(SW_HIDE);
        m_countdown = -1;
    }
    // A road whose page is not in this program cannot be taken.
    const BOOL capture = RoadPage(kPageWorklist) != 0;
    const BOOL view = RoadPage(kPageViewQuery) != 0;
    m_capture.EnableWindow(capture);
    m_view.EnableWindow(view);
    // Type 2 starts the capture road and type 1 the viewing road, so the button follows the page
    // that OnStart would open.
    m_start.EnableWindow(c.m_stationType == 2 ? capture : c.m_stationType == 1 ? view : FALSE);
    ArrangeMainButtons();
}

// Centres the block of buttons in the client area and hangs the clip above it. Only widths and
// heights are taken from the window rectangles, so the screen coordinates need no conversion. In a
// client area of 800 by 560 with buttons 320 wide, left is 240.
void CPageMain::ArrangeMainButtons()
{
    CRect client;
    GetClientRect(&client);
    CRect start, view, capture, forward;
    m_start.GetWindowRect(&start);
    m_view.GetWindowRect(&view);
    m_capture.GetWindowRect(&capture);
    m_forward.GetWindowRect(&forward);
    const bool single = theConfiguration.m_stationType == 1 || theConfiguration.m_stationType == 2;
    const bool forwarding = theConfiguration.m_enableImageForwarding != 0;
    const int width = single ? start.Width() : view.Width();
    // With capture and view 80 high and forward 60 high, the block is 80 + 80 + 5 = 165, then 60 +
    // 15 more for forwarding, 240 in all. In a client height of 560 it starts at 160, view follows
    // at 245 and forward at 340.
    int height = single ? start.Height() : view.Height() + capture.Height() + 5;
    if (forwarding)
        height += forward.Height() + 15;
    const int left = (client.Width() - width) / 2;
    const int top = (client.Height() - height) / 2;
    m_capture.SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Start shares the place of capture, because UpdateMainButtons never shows both at once.
    m_start.SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_view.SetWindowPos(nullptr, left, top + capture.Height() + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (forwarding) {
        const int below = single ? top + start.Height() : top + capture.Height() + 5 + view.Height();
        m_forward.SetWindowPos(nullptr, left, below + 15, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // The clip above the buttons, centred over them.
    m_animation.SetWindowPos(nullptr, (client.Width() - kClipSize) / 2, std::max(0, top - kClipSize - 15), 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER);
}

// Describes what the start button will do and how soon, for example "image capture" and "4
// seconds" for type 2 just after activation. It reads m_countdown, so UpdateMainButtons has to set
// that first.
void CPageMain::UpdateStartButtonText()
{
    const int type = theConfiguration.m_stationType;
    const CString mode = OSPTranslate(type == 2   ? "image capture"
                                      : type == 1 ? "image viewing"
                                                  : "image capture and viewing");
    CString text;
    // The arguments are the mode twice, the number and the unit. A translation must keep these
    // four placeholders in this order. A stopped countdown, held as -1, is shown as 0, since the
    // cast would otherwise turn it into a huge number.
    text.Format(OSPTranslate("Press this button to automatically start %s. You will automatically be taken to %s in "
                             "%lu %s."),
                mode.GetString(), mode.GetString(), static_cast<unsigned long>(m_countdown < 0 ? 0 : m_countdown),
                OSPTranslate(m_countdown == 1 ? "second" : "seconds").GetString());
    m_start.SetHelpText(text);
}

// Places the controls at the page edges and lets UpdateMainButtons centre the rest. Besides real
// size messages it serves the page's own calls with three zeros.
void CPageMain::OnSize(UINT type, int cx, int cy)
{
    if (type != 0 || cx != 0 || cy != 0)
        CPropertyPage::OnSize(type, cx, cy);
    // Size messages can arrive before the controls exist, and there is nothing to place then.
    if (!m_tools.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // An empty client area would give negative positions and widths, so the layout waits for a
    // real size.
    if (client.IsRectEmpty())
        return;
    CRect tools, select, summary;
    m_tools.GetWindowRect(&tools);
    m_selectDatabase.GetWindowRect(&select);
    // GetWindowRect gives screen coordinates. The top of this button and the left edge of the
    // summary are reused as positions within the page, so both rectangles must be converted.
    ScreenToClient(&select);
    m_summary.GetWindowRect(&summary);
    ScreenToClient(&summary);
    m_tools.SetWindowPos(nullptr, 5, client.bottom - tools.Height() - 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_selectDatabase.SetWindowPos(nullptr, client.right - select.Width() - 5, select.top, 0, 0,
                                  SWP_NOSIZE | SWP_NOZORDER);
    // The summary ends 3 units before the database button, or 5 before the page edge when that
    // button is hidden. With a client 800 wide, a button 220 wide and the summary at 5, its width
    // is 567 or 790.
    const int right = theConfiguration.m_enableMultipleDatabases ? client.right - select.Width() - 5 - 3
                                                                 : client.right - 5;
    m_summary.SetWindowPos(nullptr, 0, 0, right - summary.left, summary.Height(), SWP_NOMOVE | SWP_NOZORDER);
    UpdateMainButtons();
}

// Returning TRUE tells the system that the background is done. White fills the page when the
// background set draws nothing.
BOOL CPageMain::OnEraseBkgnd(CDC* dc)
{
    if (OSPGetBackgroundSet().Draw(3, 0, this, dc))
        return TRUE;
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kWhite);
    return TRUE;
}

// Runs each time the page is shown, so it repeats what may have changed while another page was up.
// The configuration is reloaded first because the steps after it read it, and UpdateMainButtons
// precedes UpdateStartButtonText because it sets the countdown shown there.
BOOL CPageMain::OnSetActive()
{
    theConfiguration.ReloadIfChanged();
    theAuditTrail.Start();
    // Set at each activation, so coming back to this page puts the cancelled result in place again
    // until a command sets another.
    theCommandLine.SetResult("The user cancelled the operation");
    UpdateSummary();
    // Copies an abnormal end left in the fall bin are offered for storing.
    RecoverFallbinImages();
    if (theConfiguration.m_externalUidGeneration && !WasUidServerReached())
        OSPMessageBoxInfo(OSPTranslate("External UID Generation Server Could Not Be Reached"), "%s",
                          OSPTranslate("Warning!  The external UID Generation Server that is specified in the "
                                       "preferences could not be contacted.  Please check the server settings.")
                              .GetString());
    const qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    // This comes before BuildToolsList, which asks for the extension counts to decide whether the
    // import entries are offered.
    if (tools.rescanImportExtensions)
        tools.rescanImportExtensions();
    UpdateMainButtons();
    UpdateStartButtonText();
    UpdateForwardingStatus();
    UpdatePurgeToolTip();
    BuildToolsList();
    if (tools.reloadProgressions)
        tools.reloadProgressions();
    m_animation.Start();
    SetTimer(kCountdownTimer, 1000);
    // The start-up commands wait for a timer, so they run from the message loop after this
    // activation has returned. The flag is cleared in OnTimer, and if the page is left before
    // that, the next activation sets the timer again.
    if (m_firstActivation == 1)
        SetTimer(kFirstActivationTimer, 100);
    return CPropertyPage::OnSetActive();
}

// Stops everything that could act on a page no longer shown. OnSetActive starts the timers and the
// clip again.
BOOL CPageMain::OnKillActive()
{
    // A tick already waiting in the queue can still arrive after KillTimer, and -1 makes OnTimer
    // ignore it.
    m_countdown = -1;
    KillTimer(kCountdownTimer);
    KillTimer(kFirstActivationTimer);
    m_animation.Stop();
    return CPropertyPage::OnKillActive();
}

void CPageMain::OnTimer(UINT_PTR id)
{
    if (id == kFirstActivationTimer) {
        // The timer is stopped and the flag cleared before the commands run. A command that opens
        // a dialog lets messages through, and the timer would otherwise fire again and start the
        // commands a second time.
        KillTimer(kFirstActivationTimer);
        if (m_firstActivation == 1) {
            m_firstActivation = 0;
            // Start-up ends here: the program's own commands, then those that
            // second starts handed over while it was starting.
            theCommandLine.RunCommands(TRUE);
            theCommandLine.RunHeldCommands();
        }
    } else if (id == kCountdownTimer && m_countdown >= 0) {
        // From 4 the ticks give 3, 2 and 1, each with a new help text, and 0 starts the station. A
        // value of -1 means no countdown, and ticks then change nothing.
        --m_countdown;
        if (m_countdown <= 0)
            OnStart();
        else
            UpdateStartButtonText();
    }
    CPropertyPage::OnTimer(id);
}

BOOL CPageMain::DestroyWindow()
{
    // The pop-up was created with this page as its parent, so it is taken down while the page's
    // window still exists.
    m_toolsPopup.Destroy();
    return CPropertyPage::DestroyWindow();
}

// Checks just the databases whose bits are set in the mask, so a handler names those it needs.
// Several closed databases lead to a single message, and an empty mask passes.
BOOL CPageMain::CheckDatabaseAccess(unsigned databases)
{
    bool open = true;
    if ((databases & kImages) && !theImageDatabase.IsOpen())
        open = false;
    if ((databases & kPatients) && !thePatientsDatabase.IsOpen())
        open = false;
    if ((databases & kWorklist) && !theWorklistDatabase.IsOpen())
        open = false;
    if ((databases & kToStore) && !theToStoreDatabase.IsOpen())
        open = false;
    if ((databases & kFailedStores) && !theFailedStoresDatabase.IsOpen())
        open = false;
    // The translated text goes in as an argument to "%s", so a percent sign in a translation is
    // not read as a format. The other message boxes on this page do the same.
    if (!open)
        OSPMessageBoxWarning(OSPTranslate("Invalid Database Access"), "%s",
                             OSPTranslate("Currently there is not valid access to the database.  Please check the "
                                          "database path in the preferences, check to be sure you have valid "
                                          "permissions to access the target database and possibily close and "
                                          "restart the application before continuing.")
                                 .GetString());
    return open;
}

// Blocks an action only if audit trails are on, a connection is required and none is active. In
// that case it tells the user why, so callers simply return.
BOOL CPageMain::CheckAuditConnection()
{
    if (!theConfiguration.m_enableAuditTrails || !theConfiguration.m_requireAuditTrailConnection ||
        theAuditTrail.IsActive())
        return TRUE;
    OSPMessageBoxWarning(OSPTranslate("Audit Trail Error"), "%s",
                         OSPTranslate("You are not currently connected to an audit trail server.  Please make sure "
                                      "that the connection to the audit trail server is viable before you attempt to "
                                      "perform any functions in the program.  Alternatively, you can disable the "
                                      "requirement the \u2018Connection Is Required\u2019 in the Preferences or select "
                                      "the \u2018Connect To Audit Trail Server\u2019 option under \u2018Advanced User "
                                      "Tools\u2019.")
                             .GetString());
    return FALSE;
}

// Returns the page to open for a road, or 0 when it cannot be taken. The result serves both to
// enable the buttons and to choose the page, so a button is never enabled for a road that leads
// nowhere.
UINT CPageMain::RoadPage(UINT firstPage) const
{
    if (!m_mainDialog)
        return 0;
    if (m_mainDialog->HasPage(firstPage))
        return firstPage;
    // Until the query and worklist pages are in the program, the road leads
    // straight to the retrieved-images page with the images already open.
    return m_mainDialog->HasPage(kPageViewImages) ? static_cast<UINT>(kPageViewImages) : 0u;
}

// The checks run from database to permission to audit connection, and the first failure ends the
// attempt. Capturing also needs both forwarding queues open, which viewing does not.
void CPageMain::OnCaptureImages()
{
    if (!CheckDatabaseAccess(kImages | kPatients | kToStore | kFailedStores))
        return;
    if (!CheckPermission(theConfiguration.m_capturingNeedsPermission, KRM_PERM_CAPTURE_IMAGES, FALSE))
        return;
    if (!CheckAuditConnection() || !m_mainDialog)
        return;
    if (const UINT page = RoadPage(kPageWorklist)) {
        // The mode is set before the page is shown. Both roads can end on the retrieved-images
        // page, where the mode is what tells them apart.
        m_mainDialog->SetViewingMode(FALSE);
        m_mainDialog->ShowPage(page);
    }
}

void CPageMain::OnViewImages()
{
    if (!CheckDatabaseAccess(kImages | kPatients))
        return;
    if (!CheckPermission(theConfiguration.m_viewingNeedsPermission, KRM_PERM_VIEW_IMAGES, FALSE))
        return;
    if (!CheckAuditConnection() || !m_mainDialog)
        return;
    if (const UINT page = RoadPage(kPageViewQuery)) {
        m_mainDialog->SetViewingMode(TRUE);
        m_mainDialog->ShowPage(page);
    }
}

void CPageMain::OnStart()
{
    // This stops the countdown before anything else. The checks may open a message box that lets
    // timer ticks through, and with the value still at 0 the next tick would call OnStart again.
    m_countdown = -1;
    if (theConfiguration.m_stationType == 2)
        OnCaptureImages();
    else if (theConfiguration.m_stationType == 1)
        OnViewImages();
}

// Moves the program to another database folder. The user chooses first, then the sign-in is
// checked against the new folders, and only after that are the databases unmounted and the
// configuration changed, so cancelling at either point leaves the current database mounted.
void CPageMain::OnSelectDatabase()
{
    if (!theConfiguration.m_enableMultipleDatabases)
        return;
    // Both folders are copied before the reload, so ApplyChanges can compare the final settings
    // with those in force when the user clicked.
    const CString previousFolder = theConfiguration.m_imageDatabaseFolder;
    const CString previousSupplemental = theConfiguration.m_supplementalDatabaseFolder;
    theConfiguration.ReloadIfChanged();
    if (!CheckAuditConnection())
        return;
    CString folder;
    if (RunDatabaseSelection(GetTopLevelParent(), folder) != IDOK)
        return;
    // The users database goes with the folders, or the choice is not made.
    const CString supplemental = theConfiguration.m_keepSupplementalFolder ? theConfiguration.m_supplementalDatabaseFolder
                                                                           : CString();
    if (!KRMFolderChangeKeepsSignIn(folder, supplemental))
        return;
    theAuditTrail.RecordMessage(18, folder);
    // The databases are closed while the configuration still names their old folder.
    UnmountImageDatabases();
    theConfiguration.ReloadIfChanged();
    // The supplemental folder belongs to the old database and is emptied, unless the option to
    // keep it is set. The sign-in check above was given folders by the same rule.
    theConfiguration.Change([&folder](CProgramConfigurationFields& fields) {
        fields.m_imageDatabaseFolder = folder;
        if (!fields.m_keepSupplementalFolder)
            fields.m_supplementalDatabaseFolder.Empty();
    });
    theConfiguration.ApplyChanges(previousFolder, previousSupplemental);
    UpdateForwardingStatus();
    UpdatePurgeToolTip();
    UpdateSummary();
    UpdateSelectDatabaseButton();
    // The width of the summary depends on whether the database button is shown, so the layout is
    // worked out again.
    OnSize(0, 0, 0);
}

void CPageMain::OnAdvancedUserTools()
{
    CRect button;
    // The rectangle stays in screen coordinates, and the list opens at the top right corner of the
    // tools button.
    m_tools.GetWindowRect(&button);
    m_toolsPopup.ShowAt(button.right, button.top);
}

// Repeats the sign-in until it succeeds or the user agrees to quit. Answering no brings the
// sign-in back, so there is no way to stay in the program without it. On FALSE the program is
// about to close, and callers should do no more work.
BOOL CPageMain::EnsureLogin()
{
    while (!LoginAtStartup()) {
        if (OSPMessageBoxYesNo(OSPTranslate("User Must Log In"), "%s",
                               OSPTranslate("You are required to login before you can continue to use the "
                                            "application.  Did you want to quit the application?")
                                   .GetString())) {
            // The quit command is posted and not sent, so the handler that called this can return
            // before the main window closes.
            if (CWnd* main = GetTopLevelParent())
                main->PostMessage(WM_COMMAND, IDCANCEL, 0);
            return FALSE;
        }
    }
    theAuditTrail.RecordMessage(0, "User logged in");
    UpdateSummary();
    return TRUE;
}

// Collects four import options, from the defaults alone or through a check box list, and passes
// them to the import callback. Choosing to import as is needs a separate confirmation, even when
// the list is not shown.
void CPageMain::OnImportImages()
{
    const qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    if (!tools.importImages)
        return;
    if (!CheckPermission(theConfiguration.m_imageImportNeedsPermission, KRM_PERM_IMPORT_IMAGES, FALSE))
        return;
    if (!CheckAuditConnection())
        return;
    struct Defaults {
        int32_t toStore, validate, updateIds, prompt;
    };
    // The four defaults are copied in one read, so they belong together even if the configuration
    // changes while the dialog is open.
    const Defaults d = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return Defaults{f.m_autoAddToStore, f.m_importValidateByDefault, f.m_importUpdatePatientIdByDefault,
                        f.m_importPromptForOptions};
    });
    // The order counts, since the results are read back by position below. The as-is box is the
    // reverse of the validate default: with validation on by default it starts unticked, and with
    // it off it starts ticked.
    std::vector<tagOCTRLPOnTheFlyDialogOptionListEntry> options = {
        {d.toStore ? 1 : 0, OSPTranslate("Add the images to the ToStore database")},
        {1, OSPTranslate("Update the image compression (ignored if the 'as is' import option is enabled)")},
        {d.validate ? 0 : 1, OSPTranslate("Import the images, as is, without validating, handling compression and/or "
                                          "updating the images (fastest importing)")},
        {d.updateIds ? 1 : 0, OSPTranslate("Update patient IDs for imported images (current IDs will be saved under "
                                           "Other IDs)")}};
    // The list is shown only if prompting is on. Cancelling it ends the import, while without
    // prompting the initial states stand as the choice.
    if (d.prompt &&
        !COCTRLPOnTheFlyDialog::ShowCheckBoxList(
            GetTopLevelParent(), OSPTranslate("Import Images"),
            OSPTranslate("What update options did you want to enable during the import process?"), 13032,
            RGB(255, 0, 255), options, CRect(0, 0, 400, 250), 100))
        return;
    qm::shell::ImportImageOptions chosen;
    chosen.addToStore = options[0].state == 1;
    chosen.updateCompression = options[1].state == 1;
    chosen.asIs = options[2].state == 1;
    chosen.updatePatientIds = options[3].state == 1;
    if (chosen.asIs &&
        !OSPMessageBoxYesNo(OSPTranslate("Import Images As Is"), "%s",
                            OSPTranslate("Are you sure you want to import the images as is?  This is the fastest "
                                         "import option BUT it does not allow for: updating patient names; updating "
                                         "image compression; validating image content.\n\nAre you sure that you want "
                                         "to import the images as is?")
                                .GetString()))
        return;
    tools.importImages(GetTopLevelParent(), "", "*.*", FALSE, chosen);
}

// Opens the preferences under an administrator's sign-in, with the databases unmounted and the
// audit trail stopped, then applies the result and asks the operator to sign in again. A refused
// administrator sign-in also ends with a fresh operator sign-in.
void CPageMain::OnPreferences()
{
    const qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    if (!tools.preferences)
        return;
    // These values are kept from before the dialog because they show afterwards what changed.
    const CString previousFolder = theConfiguration.m_imageDatabaseFolder;
    const CString previousSupplemental = theConfiguration.m_supplementalDatabaseFolder;
    const int32_t previousWildcards = theConfiguration.m_wildcardSupport;
    // Without this the countdown could leave the page while the preferences are open.
    m_countdown = -1;
    if (!IsDirectoryUserAllowedPreferences() && !AdministratorLoginForPreferences()) {
        // The administrator's sign-in has already logged the operator off.
        theUsers.Logout();
        UpdateSummary();
        EnsureLogin();
        return;
    }
    UnmountImageDatabases();
    // The entry has to be written before the audit trail stops. The closing entry likewise waits
    // until the trail has started again.
    theAuditTrail.RecordMessage(11, "Editing preferences");
    theAuditTrail.Stop();
    if (tools.reloadMixedModalityLayouts)
        tools.reloadMixedModalityLayouts();
    m_animation.Stop();
    theConfiguration.ReloadIfChanged();
    // Discovery runs again afterwards; what it found before is not kept as
    // if it had been configured.
    theDicomServers().RemoveTemporary();

    tools.preferences(GetTopLevelParent());

    theConfiguration.ApplyChanges(previousFolder, previousSupplemental);
    theAuditTrail.Start();
    theAuditTrail.RecordMessage(11, "Preferences edited");
    // The refresh is needed only if the wildcard setting differs from the value kept above.
    if (theConfiguration.m_wildcardSupport != previousWildcards)
        theImageDatabase.ForceRefresh();
    theCurrentStudyContext().SetUidRoot(theConfiguration.m_dicomBaseUid);
    UpdateMainButtons();
    UpdateStartButtonText();
    UpdateForwardingStatus();
    UpdatePurgeToolTip();
    UpdateSelectDatabaseButton();
    // Options changed in the dialog can add or remove tools, so the list is built anew.
    BuildToolsList();
    RunDataServerDiscovery();
    theTeethSelection.SaveIfChanged();
    OnSize(0, 0, 0);
    qm::shell::ApplyUidServerSettings();

    // The administrator's session ends with the preferences.
    theUsers.Logout();
    UpdateSummary();
    // When the user chose to quit, the close command is already waiting, so the desktop is not
    // refreshed and the forwarding thread is not touched.
    if (!EnsureLogin())
        return;
    if (tools.refreshImageDesktop)
        tools.refreshImageDesktop();
    UpdateSummary();
    listLowerTeethReversed = theConfiguration.m_listLowerTeethReversed != 0;
    CTHREAD_StoreImages& store = theBackgroundThreads().StoreImages();
    // Brings the background thread in line with the new settings. It runs only if forwarding and
    // continuous forwarding are both on; a thread already running is not started twice, and one no
    // longer wanted is asked to stop.
    if (theConfiguration.m_enableImageForwarding && theConfiguration.m_continuouslyForwardImages) {
        if (!store.IsRunning())
            store.Start(3);
    } else if (store.IsRunning()) {
        store.RequestStop(0);
    }
}

// Works out what the operator may correct and passes it to the callback, which receives the rights
// and not the permission mask.
void CPageMain::OnDataCorrection()
{
    const qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    if (!tools.dataCorrection ||
        !CheckPermission(theConfiguration.m_dataCorrectionNeedsPermission, KRM_PERM_DATA_CORRECTION, TRUE))
        return;
    if (!CheckAuditConnection())
        return;
    // Without the permission requirement every right is the operator's.
    qm::shell::DataCorrectionAllowances allowances;
    const BOOL all = !theConfiguration.m_dataCorrectionNeedsPermission;
    // The mask can be 0 when no permission is required, as each right below is then granted by the
    // first test. If permission is required and the mask holds just the patient bit, patient is
    // true while imageInformation, imageOperations and takenDates are false.
    const uint64_t mask = all ? 0 : GetCurrentUserPermissions();
    allowances.patient = all || (mask & KRM_PERM_DATA_CORRECTION_PATIENT) != 0;
    allowances.imageInformation = all || (mask & KRM_PERM_DATA_CORRECTION_IMAGE_INFO) != 0;
    allowances.imageOperations = all || (mask & KRM_PERM_DATA_CORRECTION_IMAGE_OPS) != 0;
    allowances.takenDates = all || (mask & KRM_PERM_DATA_CORRECTION_TAKEN_DATES) != 0;
    // Image type changes have their own option, so they can be open to everyone even when the
    // other corrections need permission.
    allowances.imageTypeChanges =
        all || !theConfiguration.m_imageTypeNeedsPermission || (mask & KRM_PERM_IMAGE_TYPE_CHANGES) != 0;
    tools.dataCorrection(GetTopLevelParent(), allowances);
}

void CPageMain::OnForwardImages()
{
    if (!CheckDatabaseAccess(kImages | kPatients))
        return;
    // Refuses while the background thread runs at all, even if it is idle, so that two senders do
    // not work on the same queue.
    if (theBackgroundThreads().StoreImages().IsRunning()) {
        OSPMessageBoxInfo(OSPTranslate("Store DICOM Images"), "%s",
                          OSPTranslate("The background storage process is already running.  Please wait for the "
                                       "process to complete before attempting to perform this operation.")
                              .GetString());
        return;
    }
    if (!CheckAuditConnection())
        return;
    theAuditTrail.RecordMessage(14, "Forwarding images");
    ForwardImagesInteractive(0);
    // Forwarding may have emptied the queue or added failures, so the counts are read again.
    UpdateForwardingStatus();
}

void CPageMain::OnFixForwardingErrors()
{
    if (!CheckDatabaseAccess(kImages | kPatients) || !CheckAuditConnection())
        return;
    theAuditTrail.RecordMessage(15, "Fixing forwarding errors");
    // The background forwarding waits while entries are corrected and sent
    // back into the queue, so it never sends one half-corrected.
    ForwardingPaused().store(true);
    {
        CFailedForwardsDlg dialog(GetTopLevelParent());
        dialog.DoModal();
    }
    UpdateForwardingStatus();
    ForwardingPaused().store(false);
}

void CPageMain::OnListImagesForForwarding()
{
    const CTHREAD_StoreImages& store = theBackgroundThreads().StoreImages();
    // Less strict than OnForwardImages: a background thread that is running but not storing at the
    // moment does not block the list.
    if (store.IsRunning() && store.IsStoring()) {
        OSPMessageBoxInfo(OSPTranslate("Store DICOM Images"), "%s",
                          OSPTranslate("A storage process is already running.  Please wait for the process to "
                                       "complete before attempting to perform this operation.")
                              .GetString());
        return;
    }
    if (!CheckDatabaseAccess(kImages | kPatients) || !CheckAuditConnection())
        return;
    theAuditTrail.RecordMessage(16, "Selecting images to forward");
    {
        CForwardedImageListDlg dialog(GetTopLevelParent());
        dialog.DoModal();
    }
    UpdateForwardingStatus();
}

void CPageMain::OnImportPatientList()
{
    const qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    if (!tools.importPatientList || !CheckDatabaseAccess(kPatients) || !CheckAuditConnection())
        return;
    theAuditTrail.RecordMessage(12, "Importing patient list");
    tools.importPatientList(GetTopLevelParent());
}

void CPageMain::OnImportWorklist()
{
    const qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    if (!tools.importWorklist || !CheckDatabaseAccess(kWorklist) || !CheckAuditConnection())
        return;
    theAuditTrail.RecordMessage(13, "Importing worklist list");
    tools.importWorklist(GetTopLevelParent());
}

void CPageMain::OnCleanDatabase()
{
    if (!CheckAuditConnection())
        return;
    theAuditTrail.RecordMessage(17, "Cleaning the database");
    CleanDatabase();
}

// Used both to decide whether the tool is offered and to start it, so the two cannot disagree
// about the location.
CString CPageMain::GetReportGeneratorPath()
{
    CString path;
    path.Format("%s/%s", theConfiguration.GetBinFolder().GetString(), "KRM Report Generator.exe");
    return path;
}

void CPageMain::OnReportGenerator()
{
    if (!CheckPermission(theConfiguration.m_reportGeneratorNeedsPermission, KRM_PERM_REPORT_GENERATOR, FALSE))
        return;
    if (!CheckAuditConnection())
        return;
    theAuditTrail.RecordMessage(0, "Invoked Report Generator");
    // The folder goes over as one argument whatever it holds, so a blank
    // or a quotation mark in a path never splits it into more.
    const std::vector<std::string> arguments = {"/d", theConfiguration.GetDatabaseFolder(TRUE).GetString()};
    COSPShellExecute shell;
    // INFINITE sets no time limit, so this handler returns only after the report generator has
    // ended or could not be started.
    shell.OpenAndWait(GetReportGeneratorPath(), arguments, theConfiguration.GetBinFolder(), SW_SHOWNORMAL,
                      INFINITE);
}

// Carries out an entry of the tools list or of its sub lists. Entries can remain in the list after
// a callback has gone, so the callbacks are tested again here or in the handlers.
void CPageMain::RunTool(UINT id)
{
    const qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    // Link ids are a range and not fixed values, so they are handled before the switch. The link
    // is looked up in the map filled by BuildToolsList, and an id that is not in it is ignored.
    if (id >= kFirstLinkCommand && id <= kLastLinkCommand) {
        const auto link = m_linkValues.find(id);
        if (link != m_linkValues.end())
            OpenLink(link->second);
        return;
    }
    switch (id) {
    case ID_LOGOFF:
        theUsers.Logout();
        // Refreshed between signing out and signing in, so the summary shows "<Nobody>" behind the
        // sign-in dialog.
        UpdateSummary();
        EnsureLogin();
        break;
    case ID_CONNECT_AUDIT_TRAIL:
        theAuditTrail.Start();
        break;
    case ID_MONITOR_TEST_PATTERN:
        OSPShowMonitorTestPattern("RIZadiriv");
        break;
    // The braces limit the cursor and dialog objects to this case, as a switch may not jump past
    // their initialisation to a later label.
    case ID_AUTO_MATCH_LIST: {
        CWaitCursor wait;
        if (!CheckAuditConnection())
            break;
        theAuditTrail.RecordMessage(0, "Editing the auto-list");
        CManageAutoMatchListDlg dialog(GetTopLevelParent());
        dialog.DoModal();
        break;
    }
    case ID_MRU_PATIENT_LIST: {
        CWaitCursor wait;
        if (!CheckAuditConnection())
            break;
        theAuditTrail.RecordMessage(0, "Editing the mru patient list");
        CManageMRUPatientListDlg dialog(GetTopLevelParent());
        dialog.DoModal();
        break;
    }
    case ID_IMPORT_IMAGES:
        OnImportImages();
        break;
    case ID_PURGE_IMAGES:
        if (tools.purgeImages)
            tools.purgeImages(GetTopLevelParent());
        break;
    case ID_DATA_CORRECTION:
        OnDataCorrection();
        break;
    case IDC_FORWARD_IMAGES:
        OnForwardImages();
        break;
    case ID_FIX_FORWARDING_ERRORS:
        OnFixForwardingErrors();
        break;
    case ID_LIST_FORWARDING:
        OnListImagesForForwarding();
        break;
    case ID_IMPORT_PATIENT_LIST:
        OnImportPatientList();
        break;
    case ID_IMPORT_WORKLIST:
        OnImportWorklist();
        break;
    case ID_CLEAN_DATABASE:
        OnCleanDatabase();
        break;
    case ID_REPORT_GENERATOR:
        OnReportGenerator();
        break;
    case ID_IMAGE_DESKTOP:
        // The option is stored before the refresh, because the refresh callback takes no arguments
        // and has to find the request in the configuration.
        theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_imageDesktopOption = 1; });
        if (tools.refreshImageDesktop)
            tools.refreshImageDesktop();
        break;
    case ID_PREFERENCES:
        OnPreferences();
        break;
    case ID_AUTO_DISCOVER:
        RunDataServerDiscovery();
        break;
    default:
        break;
    }
}

// Receives clicks from the page's buttons and from the lists that name this page as their notify
// window. Notifications other than clicks go to the base class.
BOOL CPageMain::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code != BN_CLICKED)
        return CPropertyPage::OnCommand(wParam, lParam);
    switch (id) {
    case IDC_CAPTURE_IMAGES:
        OnCaptureImages();
        return TRUE;
    case IDC_VIEW_IMAGES:
        OnViewImages();
        return TRUE;
    case IDC_START:
        OnStart();
        return TRUE;
    case IDC_SELECT_DATABASE:
        OnSelectDatabase();
        return TRUE;
    case IDC_ADVANCED_TOOLS:
        OnAdvancedUserTools();
        return TRUE;
    // OK and Cancel keep their usual dialog meaning and must not reach RunTool, which would
    // swallow them.
    case IDOK:
    case IDCANCEL:
        return CPropertyPage::OnCommand(wParam, lParam);
    default:
        // The remaining clicks count as handled, even when RunTool does not know the id and does
        // nothing.
        RunTool(id);
        return TRUE;
    }
}
