/*
 * Shows the catalog as a tree, a row for each file with its backups below, and restores the chosen
 * one. Opening the dialog scans the folder once and then fills the list. What ties a row to its
 * backup is the catalog identifier kept as item data, with 0 on file and heading rows. Selecting a
 * row only switches the button; the button and a double click both lead to OnOK, which asks,
 * restores and leaves the dialog open.
 */
#include "downgrade/verback_dlg.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/ui/control_styles.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"
#include "utility/folders_names.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"

namespace {

constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kButtonTransparent = RGB(192, 192, 192);
// Indexed by tm_mon, which runs from 0 to 11. The fixed table keeps the names English whatever the
// locale.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

}  // namespace

CString VerbackDateText(uint32_t seconds)
{
    const time_t when = static_cast<time_t>(seconds);
    std::tm local{};
    localtime_r(&when, &local);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    CString text;
    // 0 seconds in a UTC zone gives "January 01, 1970  12:00AM".
    text.Format("%s %02d, %d  %d:%02d%s", kMonths[local.tm_mon], local.tm_mday, local.tm_year + 1900, hour,
                local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

CString VerbackVersionText(uint32_t major, uint32_t minor, uint32_t build, uint32_t modified)
{
    // The major number alone decides, so 0.9 is shown by its date.
    if (major == 0)
        return VerbackDateText(modified);
    CString text;
    // The casts are needed because %lu takes an unsigned long, which can be wider than uint32_t.
    // 7, 0 and 3 give "version 7.0  build 3".
    text.Format("version %lu.%lu  build %lu", static_cast<unsigned long>(major), static_cast<unsigned long>(minor),
                static_cast<unsigned long>(build));
    return text;
}

CString VerbackCurrentVersionText(const char* path)
{
    if (!OSPFileExists(path))
        return "<Unknown>";
    uint32_t major = 0, minor = 0, build = 0;
    // Read by the same function that fills backup headers, so installed and saved versions can be
    // compared as text.
    GetABUVersionNumbers(path, major, minor, build);
    return VerbackVersionText(major, minor, build, static_cast<uint32_t>(OSPGetFileModifiedTime(path)));
}

CVerbackDlg::CVerbackDlg(const char* applicationFolder, CWnd* parent)
    : COCTRLPDialog(IDD, parent), m_applicationFolder(applicationFolder)
{
    m_backupsFolder.Format("%s/Backups", m_applicationFolder.GetString());
    SetTemplateCaption("Orvane Verback");
}

CVerbackDlg::~CVerbackDlg() = default;

// Takes position and size in dialog units and gives pixels. MapDialogRect works from the dialog's
// font, so the window must exist first.
CRect CVerbackDlg::Units(int left, int top, int width, int height) const
{
    CRect rect(left, top, left + width, top + height);
    MapDialogRect(rect);
    return rect;
}

void CVerbackDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_band.Create(nullptr, "", child, Units(0, 0, 55, 297), this, 0xFFFF);
    m_title.Create("Select the appropriate file that should be downgraded and the version that it should be "
                   "downgraded to.",
                   child, Units(60, 5, 465, 40), this, IDC_TITLE);
    m_list.Create(child | WS_BORDER | WS_TABSTOP, Units(60, 50, 465, 205), this, IDC_BACKUPS);
    // With IDOK and IDCANCEL as identifiers the two buttons act as the dialog's standard ones, and
    // this one ends up in OnOK.
    m_downgrade.Create("Downgrade", child | WS_TABSTOP, Units(350, 265, 85, 25), this, IDOK);
    m_close.Create("Close", child | WS_TABSTOP, Units(440, 265, 85, 24), this, IDCANCEL);
    const CRect whole = Units(0, 0, 532, 297);
    CRect frame = whole;
    CRect client;
    GetClientRect(client);
    CRect window;
    GetWindowRect(window);
    // The units describe the inside of the window, so its border and caption are added: a 306 by
    // 228 window with a 300 by 200 client area adds 6 and 28.
    frame.right += window.Width() - client.Width();
    frame.bottom += window.Height() - client.Height();
    // The zero position is ignored because of SWP_NOMOVE.
    SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CVerbackDlg::OnInitDialog()
{
    // Comes first, since the steps below set bitmaps and fonts on controls that must already
    // exist.
    COCTRLPDialog::OnInitDialog();
    // A negative height means the height of the characters, here 13 pixels, and 700 is bold.
    m_rowFont.CreateFont(-13, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_close.SetBitmap(133, kButtonTransparent);
    m_downgrade.SetBitmap(134, kButtonTransparent);
    m_band.SetBitmap(132, OSP_NO_COLOR);
    OSPCreateImageList(&m_images, 129, 16, 0, kButtonTransparent);
    m_band.SetAlignment(COCTRLPBitmap::kCentre | COCTRLPBitmap::kMiddle);
    m_title.background.SetColor(RGB(255, 255, 255));
    m_title.background.SetSolid();
    m_title.SetCenter(TRUE);
    m_title.SetVerticalCenter(TRUE);
    m_titleFont.CreateFont(-16, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");  // 12 points
    m_title.CopyFont(&m_titleFont);
    m_title.SetColorAndWeight(kNavy, TRUE);

    if (OSPFolderExists(m_backupsFolder)) {
        CWaitCursor wait;
        m_catalog.ScanBackups(m_backupsFolder);
    }
    // Reached both when the folder is missing and when no file in it has a readable header.
    if (m_catalog.Groups().empty()) {
        OSPMessageBoxWarning("No Backups Available", "%s",
                             "Make sure that this executable is stored in the main application's directory.");
        // The dialog is closed before the list is filled; the return is still needed to leave this
        // method.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    FillList();
    // Nothing is chosen yet. A selection message switches the button on through
    // UpdateDowngradeButton.
    m_downgrade.EnableWindow(FALSE);
    return TRUE;
}

CString CVerbackDlg::CurrentVersionOf(const CString& fileName) const
{
    CString path;
    path.Format("%s/%s", m_applicationFolder.GetString(), fileName.GetString());
    return VerbackCurrentVersionText(path);
}

CString CVerbackDlg::DowngradeVersionOf(const ABUBackupRecord* record) const
{
    if (record == nullptr)
        return "-";
    // Taken from the header alone; the saved program itself is not opened.
    return VerbackVersionText(record->header.versionMajor, record->header.versionMinor,
                              record->header.versionBuild, record->header.modificationTime);
}

void CVerbackDlg::FillList()
{
    CWaitCursor wait;
    m_list.DeleteAllItems();
    m_list.SetStyle(OCTRLP_TVS_HASBUTTONS | OCTRLP_TVS_LINESATROOT | OCTRLP_TVS_FULLROWSELECT |
                        OCTRLP_TVS_COLUMNLINES,
                    0, OCTRLP_TVVS_HEADER, 0);
    m_list.SetImageList(&m_images);
    m_list.BeginUpdate();
    // The file rows in name order.
    std::vector<const ABUBackupGroup*> groups;
    // These pointers lead into the catalog and hold only until its next scan, which cannot happen
    // within this method.
    for (const ABUBackupGroup& group : m_catalog.Groups())
        groups.push_back(&group);
    // Sorting pointers leaves the catalog itself in the order found.
    std::stable_sort(groups.begin(), groups.end(), [](const ABUBackupGroup* a, const ABUBackupGroup* b) {
        return a->fileName.CompareNoCase(b->fileName) < 0;
    });
    for (const ABUBackupGroup* group : groups) {
        HTREEITEM fileRow = m_list.InsertItem(group->fileName, TVI_ROOT, TVI_LAST);
        // 0 is no backup's identifier, so choosing a file row keeps the button off.
        m_list.SetItemData(fileRow, 0, 0);
        m_list.SetItemImage(fileRow, 0, 0, 0);
        tagOCTRLPTreeItemInfo info;
        // Only the handle is passed on, so the font is a member that lives as long as the list
        // does.
        info.font = static_cast<HFONT>(m_rowFont.GetSafeHandle());
        m_list.GetBodyTree().SetItem(OCTRLP_TIF_FONT, &info, fileRow);
        m_list.SetItemTextColor(fileRow, 0, kNavy);
        HTREEITEM headerRow = m_list.InsertCell(fileRow, 0, 0);
        const char* captions[] = {"File", "Current Version", "Downgrade Version", "Was Updated On"};
        for (int column = 0; column < 4; ++column)
            m_list.InsertColumn(column, headerRow, captions[column], column == 0 ? 120 : 150);
        m_list.SetItemData(headerRow, 0, 0);
        // Worked out once for the group, as its backups would all replace the same installed file.
        const CString current = CurrentVersionOf(group->fileName);
        for (const ABUBackupRecord& record : group->records) {
            // Uses the group's spelling of the name, which can differ in case from the one in this
            // backup's header.
            HTREEITEM row = m_list.InsertItem(group->fileName, fileRow, TVI_LAST);
            m_list.SetItemText(row, 1, current);
            m_list.SetItemText(row, 2, DowngradeVersionOf(&record));
            m_list.SetItemText(row, 3, VerbackDateText(record.header.backupTime));
            // SelectedBackupId reads this value back when the row is chosen.
            m_list.SetItemData(row, record.id, 0);
            m_list.SetItemImage(row, 1, 1, 1);
        }
        m_list.Expand(fileRow, TRUE);
    }
    m_list.FitColumnWidths(TVI_ROOT, -1, FALSE, TRUE, FALSE);
    // Matches BeginUpdate above; a return added between the two would skip it.
    m_list.EndUpdate();
}

uint32_t CVerbackDlg::SelectedBackupId()
{
    HTREEITEM row = m_list.GetFirstSelectedItem();
    // The identifier has 32 bits, so only the low half of wider item data is used. No selection
    // gives 0, which FindBackup answers with nullptr.
    return row ? static_cast<uint32_t>(m_list.GetItemData(row) & 0xFFFFFFFFu) : 0;
}

void CVerbackDlg::UpdateDowngradeButton() { m_downgrade.EnableWindow(SelectedBackupId() != 0); }

void CVerbackDlg::OnOK()
{
    // The pointer stays valid through the questions and the restore, because the catalog is
    // scanned only when the dialog opens.
    const ABUBackupRecord* record = m_catalog.FindBackup(SelectedBackupId());
    if (record == nullptr) {
        OSPMessageBoxWarning("Downgrade", "%s",
                             "You must first select what you want to downgrade before clicking on the OK button");
        return;
    }
    const CString name = ABUHeaderFileName(record->header);
    // Read again from the disk rather than from the list, so after an earlier downgrade the
    // question names the version installed now.
    const CString current = CurrentVersionOf(name);
    const CString downgrade = DowngradeVersionOf(record);
    if (!OSPMessageBoxYesNo("Downgrade", "Are you sure that you want to downgrade \"%s\" from version \"%s\" to \"%s\"",
                            name.GetString(), current.GetString(), downgrade.GetString()))
        return;
    BOOL restored = FALSE;
    {
        // The inner block ends the wait cursor before a message box appears.
        CWaitCursor wait;
        // The installed file is saved first, so a downgrade can itself be undone from the new
        // backup. FALSE covers every cause, from an unreadable header to a failed rename.
        restored = RestoreBackup(record->path.c_str(), m_applicationFolder);
    }
    if (restored) {
        CString text;
        text.Format("\"%s\" downgraded to \"%s\"", name.GetString(), downgrade.GetString());
        ::MessageBox(nullptr, text, "Orvane Verback", MB_OK | MB_ICONQUESTION | MB_TOPMOST);
    } else {
        OSPMessageBoxWarning("Downgrade", "%s",
                             "The file could not be downgraded!  Please be sure that the application is not running "
                             "and then retry the operation.");
    }
}

LRESULT CVerbackDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The sender's window is compared too, so the same messages from another control go on to the
    // base class.
    if ((message == OCTRLP_TVN_SELCHANGED || message == OCTRLP_TVN_DBLCLK) &&
        reinterpret_cast<HWND>(lParam) == m_list.GetSafeHwnd()) {
        UpdateDowngradeButton();
        // Without this test a double click on a file row would bring up OnOK's warning about a
        // missing selection.
        if (message == OCTRLP_TVN_DBLCLK && SelectedBackupId() != 0)
            OnOK();
        return 0;
    }
    return COCTRLPDialog::WindowProc(message, wParam, lParam);
}
