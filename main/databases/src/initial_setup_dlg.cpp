/*
 * Asks the user to confirm settings before the application is used, by gathering preference pages
 * into one options list inside a dialog. The mode given to the constructor picks the title, the
 * heading and the pages: all of kFirstRunPages on a first run, or the engine page alone for a
 * database setup. OnInitDialog puts the list where a hidden placeholder stands, fills it and then
 * calls Layout, which OnSize calls again later. OnOK saves the pages, asks for the database folder
 * if the engine page could not be shown, writes the configuration, and closes only when each of
 * these steps has succeeded.
 */
#include "databases/initial_setup_dlg.h"

#include <QWidget>

#include "configuration/program_configuration.h"
#include "configuration/select_directory_dlg.h"
#include "databases/pref_page.h"
#include "databases/sign_in_folder_change.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

// Keys that FillOptions hands to CreatePrefPage, in the order the pages are added. The spelling is
// part of the key, "InfoHidding" included, so a name changed here must still be one that
// CreatePrefPage accepts.
const char* const CInitialSettupDlg::kFirstRunPages[] = {
    "CPrefPageInterface",
    "CPrefPageInterface_MultipleImageDisplay",
    "CPrefPageInterface_InfoHidding",
    "CPrefPageInterface_AnatomyAndDiscipline",
    "CPrefPageInterface_DisplayedFiles",
    "CPrefPageDatabaseEngine_Orvane",
    "CPrefPageDataEntry",
    "CPrefPageDataEntry_Scanning",
    "CPrefPageDataEntry_CommandLine",
    "CPrefPageWorklist",
    "CPrefPageWorklist_ModalityRestrictions",
    "CPrefPageQuery_ModalityRestriction",
    "CPrefPageImagesGeneral",
    "CPrefPageImageRetakeReasons",
    "CPrefPageImageCompression",
    "CPrefPageImageDeletion",
    "CPrefPageAuditTrail",
    "CPrefPageImgForwarding",
    "CPrefPageDICOM_ExternalUIDGeneration",
    "CPrefPagePrint",
};
// Size of the array divided by the size of one pointer, 20 for the names above; a name added to
// the array is counted without a change here.
const int CInitialSettupDlg::kFirstRunPageCount = sizeof(kFirstRunPages) / sizeof(kFirstRunPages[0]);
const char* const CInitialSettupDlg::kDatabaseEnginePage = "CPrefPageDatabaseEngine_Orvane";

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

// The translated text with every "%s" replaced by the program's short
// name. Replacing rather than formatting keeps a translation with a stray
// conversion harmless.
CString WithProgramName(const char* text)
{
    // The text is looked up with "%s" still in it, so the translation key stays the same whatever
    // the program is called.
    CString result = OSPTranslate(text);
    result.Replace("%s", AfxGetAppName());
    return result;
}

}  // namespace

// The mode has to be known before the window exists, as OnInitDialog and FillOptions both choose
// their texts by it.
CInitialSettupDlg::CInitialSettupDlg(CWnd* parent, BOOL databaseMode)
    : COCTRLPDialog(IDD, parent), m_databaseMode(databaseMode)
{
    SetTemplateCaption("Initial Setup");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

void CInitialSettupDlg::CreateControls()
{
    // Sizes here are in dialog units, which MapDialogRect turns into pixels for the dialog's font.
    CRect size(0, 0, 400, 300);
    MapDialogRect(size);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // Made without WS_VISIBLE: it only marks the place of the options list. Of this rectangle
    // Layout goes on using just the left edge, kept in m_listLeft; the other edges come from the
    // client area.
    CRect place(7, 7, 393, 270);
    MapDialogRect(place);
    m_placeholder.Create("", WS_CHILD, place, this, IDC_PLACEHOLDER);
    // Both buttons start in the top left corner. Only their size of 50 by 14 units counts, as
    // Layout moves them without resizing them.
    CRect button(0, 0, 50, 14);
    MapDialogRect(button);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, button, this, IDOK);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, button, this, IDCANCEL);
}

BOOL CInitialSettupDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    // Replaces the caption set in the constructor, now that the window exists and the mode decides
    // the text.
    SetWindowText(WithProgramName(m_databaseMode ? "%s Database Setup" : "%s Initial Setup"));
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accept the current settings.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Do not change anything.").GetString()));

    // GetWindowRect answers in screen coordinates, so the left edge is converted before Layout
    // uses it as a client position. The placeholder is measured before its id is handed to
    // CreateInPlace.
    CRect place;
    m_placeholder.GetWindowRect(place);
    ScreenToClient(place);
    m_listLeft = place.left;
    m_options.CreateInPlace(IDC_PLACEHOLDER, this, IDC_OPTIONS, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    FillOptions();
    // Needed although OnSize lays out too: a size change that came before the list was created was
    // passed over by Layout.
    Layout();
    m_options.SetFocus();
    // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move the
    // focus to its own default control.
    return FALSE;
}

void CInitialSettupDlg::FillOptions()
{
    // Set in both branches. The advice is opposite: a user in doubt is sent to Cancel for a
    // database setup, but to OK on a first run.
    const char* note;
    if (m_databaseMode) {
        m_options.SetGroupText(
            kGroup, WithProgramName("Database %s Setup: Confirm Options"),
            WithProgramName("Please confirm these database settings.  To accept these settings and start using the "
                            "application click on the OK button.  If you are unsure of the default settings, click on "
                            "the Cancel button to exit the application."),
            kHeadingPicture, kMagenta);
        note = "NOTE:  Unless you are an experienced user or are being directed to change these settings by an "
               "administrator it is recommended that you click on the 'Cancel' button.";
    } else {
        m_options.SetGroupText(
            kGroup, WithProgramName("Initial %s Setup: Confirm Default Options"),
            WithProgramName("This is the first time you have run %s.  Please confirm these default settings.  To "
                            "accept these settings and start using the application click on the OK button.  If you "
                            "are unsure of the default settings, click on the Cancel button to exit the application"),
            kHeadingPicture, kMagenta);
        note = "NOTE:  Unless you are an experienced user or are being directed to change these settings by an "
               "administrator it is recommended that you click on the 'OK' button.";
    }
    // The note goes in first, ahead of the settings pages. It is translated here, once for both
    // modes.
    m_options.AddPage(kGroup, CreatePrefPageNote(OSPTranslate("Are you and advanced user or administrator?"),
                                                 OSPTranslate(note), kNoteColour, TRUE, TRUE, this));
    if (m_databaseMode) {
        // OnOK depends on this result: if AddPage gives null, the user has no page to set the
        // folder on and is asked for it separately.
        m_enginePageShown = m_options.AddPage(kGroup, CreatePrefPage(kDatabaseEnginePage, this)) != nullptr;
    } else {
        // m_enginePageShown is left alone in this mode, because OnOK looks at it only for a
        // database setup.
        for (int i = 0; i < kFirstRunPageCount; ++i)
            m_options.AddPage(kGroup, CreatePrefPage(kFirstRunPages[i], this));
    }
    m_options.SelectGroup(kGroup);
    m_options.RecalcLayout();
}

// Works from the lower right corner: Cancel first, OK to its left, and the list gets what remains
// above them. With a client width of 800, a margin of 10 and buttons 100 wide, Cancel starts at
// 690 and OK at 580.
void CInitialSettupDlg::Layout()
{
    // Sizing can happen before the controls exist, for one through the SetWindowPos in
    // CreateControls, which runs ahead of their creation.
    if (!m_ok.GetSafeHwnd() || !m_options.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(client);
    CRect margin(0, 0, 5, 5);
    MapDialogRect(margin);
    CRect okRect, cancelRect;
    m_ok.GetWindowRect(okRect);
    m_cancel.GetWindowRect(cancelRect);
    const int cancelLeft = client.right - margin.right - cancelRect.Width();
    const int buttonTop = client.bottom - margin.bottom - cancelRect.Height();
    m_cancel.SetWindowPos(nullptr, cancelLeft, buttonTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int okLeft = cancelLeft - margin.right - okRect.Width();
    m_ok.SetWindowPos(nullptr, okLeft, client.bottom - margin.bottom - okRect.Height(), 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The bottom margin also serves as the gap above the list and between list and buttons. With a
    // height of 600, a margin of 10 and buttons 28 high, the buttons start at 562 and the list
    // runs from 10 to 552.
    const int top = client.top + margin.bottom;
    const int bottom = buttonTop - margin.bottom;
    const int right = client.right - margin.right;
    // The window can be dragged smaller than the margins and buttons need; the list then shrinks
    // to nothing instead of getting a negative size.
    m_options.SetWindowPos(nullptr, m_listLeft, top, std::max(0, right - m_listLeft), std::max(0, bottom - top),
                           SWP_NOZORDER | SWP_NOACTIVATE);
}

void CInitialSettupDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    Layout();
}

// Stands in for the engine page. FALSE, after a cancelled choice or a refusal by
// KRMFolderChangeKeepsSignIn, leaves the configured folder as it was and makes OnOK keep the
// dialog open.
BOOL CInitialSettupDlg::AskDatabaseFolder()
{
    CSelectDirectoryDlg folder(this);
    folder.prompt = OSPTranslate("Please select the folder of the image database.");
    folder.directory = theConfiguration.m_imageDatabaseFolder;
    if (folder.DoModal() != IDOK)
        return FALSE;
    const CString chosen = folder.directory;
    if (!KRMFolderChangeKeepsSignIn(chosen, theConfiguration.m_supplementalDatabaseFolder))
        return FALSE;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_imageDatabaseFolder = chosen; });
    return TRUE;
}

void CInitialSettupDlg::OnOK()
{
    // A refusing page has shown its own message.
    if (!m_options.SaveAll())
        return;
    // The conditions are tested from left to right, so the folder question appears only for a
    // database setup without its engine page.
    if (m_databaseMode && !m_enginePageShown && !AskDatabaseFolder())
        return;
    // A configuration that did not reach its files would be lost at the next
    // start while the start-up believed it confirmed: say so and stay open.
    if (!theConfiguration.Save()) {
        OSPMessageBoxWarning(OSPTranslate("Settings Not Saved"), "%s",
                             OSPTranslate("The settings could not be saved.  Please check that the configuration "
                                          "folder can be written, then try again.")
                                 .GetString());
        // The next OK runs through all steps again, so the folder question, if it applies, comes
        // up once more, starting from the folder chosen before.
        return;
    }
    EndDialog(IDOK);
}
