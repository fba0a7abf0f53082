/*
 * Lets the user choose stored images by year, month, day or one by one, and the servers to forward
 * them to. OnInitDialog fills the server list, gathers the image dates into m_dates and builds the
 * tree from them. Each date node carries its date packed in its item data, which OpenDay uses to
 * load a day's images on a double-click. OnOK walks the same tree, takes a checked level whole
 * from m_dates and looks deeper only below unchecked ones. The dialog closes with OK only when at
 * least one image and one server are chosen.
 */
#include "dicom_client/select_for_storage_dlg.h"

#include "databases/image_database.h"
#include "databases/record_text.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "platform/ole_date_time.h"
#include "platform/ui/cursor.h"
#include "utility/date_time_text.h"
#include "utility_ui/message_box.h"
#include "utility/number_text.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

namespace {

const CRect kSelectForStorageDlgAny(0, 0, 10, 10);
constexpr DWORD kSelectForStorageDlgChild = WS_CHILD | WS_VISIBLE;
constexpr const char* kNoImages = "<No images>";

CString Count(uint64_t count) { return OSPFormatThousands(static_cast<DWORD>(count)); }

// 0 reads "None", 3 reads "3 Defined".
CString Defined(size_t count)
{
    if (count == 0)
        return OSPTranslate("None");
    CString text;
    text.Format(OSPTranslate("%lu Defined").GetString(), static_cast<unsigned long>(count));
    return text;
}

// Year, month (1-12) and day (1-31) of a node's data; 0 for a level below.
struct NodeDate {
    int year = 0, month = 0, day = 0;
};

// The year lies above the low 16 bits, the month in the next 8 and the day in the lowest 8.
// 132645647 is 2024 * 65536 + 3 * 256 + 15 and so gives 15 March 2024.
NodeDate DateOf(DWORD data)
{
    NodeDate date;
    // Nothing in the low 16 bits means a year node, whose month and day stay 0. Data of 0 gives a
    // date that is 0 throughout, by which the callers know a node without a date.
    if (data % 65536u == 0) {
        date.year = static_cast<int>(data / 65536u);
        return date;
    }
    date.day = static_cast<int>(data % 256u);
    date.month = static_cast<int>((data / 256u) % 256u);
    date.year = static_cast<int>(data / 65536u);
    return date;
}

}  // namespace

CSelectForStorageDlg::CSelectForStorageDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Select Images For Forwarding");
    eraseBackground = TRUE;
    // The tree passes the row's handle in the WPARAM. Images are fetched only here, so building
    // the tree costs no lookup for each image.
    MapMessage(OCTRLP_TVN_DBLCLK, [this](WPARAM row, LPARAM) -> LRESULT {
        OpenDay(reinterpret_cast<HTREEITEM>(row));
        return 0;
    });
}

void CSelectForStorageDlg::CreateControls()
{
    CDialogLayout layout(this);
    m_heading.Create("Select the images that are to be forward to other DICOM servers.", kSelectForStorageDlgChild | SS_LEFT, kSelectForStorageDlgAny, this,
                     IDC_HEADING);
    m_imagesLabel.Create("Check the images that should be forwarded:", kSelectForStorageDlgChild | SS_LEFT, kSelectForStorageDlgAny, this,
                         IDC_IMAGES_LABEL);
    m_tree.Create(kSelectForStorageDlgChild | WS_TABSTOP | WS_BORDER, CRect(0, 0, 700, 280), this, IDC_IMAGES);
    m_serversLabel.Create("Forward the images to the following servers:", kSelectForStorageDlgChild | SS_LEFT, kSelectForStorageDlgAny, this,
                          IDC_SERVERS_LABEL);
    m_servers.Create(kSelectForStorageDlgChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 700, 140), this,
                     IDC_SERVERS);
    m_ok.Create("OK", kSelectForStorageDlgChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kSelectForStorageDlgAny, this, IDOK);
    m_cancel.Create("Cancel", kSelectForStorageDlgChild | WS_TABSTOP, kSelectForStorageDlgAny, this, IDCANCEL);
    layout.Add(&m_heading, 0, 0);
    layout.Add(&m_imagesLabel, 1, 0);
    layout.Add(&m_tree, 2, 0);
    layout.Add(&m_serversLabel, 3, 0);
    layout.Add(&m_servers, 4, 0);
    layout.AddButtonRow(5, {&m_ok, &m_cancel});
    // The tree's row gets twice the stretch of the server list's row; the other rows get none.
    layout.SetRowStretch(2, 2);
    layout.SetRowStretch(4, 1);
    layout.SetColumnStretch(0, 1);
}

BOOL CSelectForStorageDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    for (DWORD style : {OCTRLP_TVVS_HEADER, OCTRLP_TVS_CHECKBOXES, OCTRLP_TVS_HASBUTTONS, OCTRLP_TVS_LINESATROOT,
                        OCTRLP_TVS_FULLROWSELECT})
        m_tree.SetStyle(style, 0, 0, 0);
    m_tree.InsertHeaderColumn(0, OSPTranslate("Item"), 0);
    m_tree.InsertHeaderColumn(1, OSPTranslate("Images"), 0);
    FillServers();
    // Must come before BuildTree, which reads nothing but m_dates. OpenDay and OnOK use the same
    // gathered dates, so what is selected matches what the tree showed.
    theImageDatabase.GatherDates(m_dates);
    BuildTree();
    SetWindowPos(nullptr, 0, 0, 760, 600, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CSelectForStorageDlg::FillServers()
{
    // Rows and columns are cleared first, so that filling the list again does not double them.
    m_servers.DeleteAllItems();
    // The remaining columns move down after each deletion, so column 0 is deleted until none is
    // left.
    while (m_servers.GetColumnCount() > 0)
        m_servers.DeleteColumn(0);
    // Set before the rows go in, because SetCheck below needs the check boxes to exist.
    m_servers.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    int column = 0;
    for (const char* header :
         {"Server", "Server AE Title", "Client AE Title", "IP Address (Port)", "Forwarding Restrictions"})
        m_servers.InsertColumn(column++, OSPTranslate(header));
    DicomServerList& servers = theDicomServers();
    for (int i = 0; i < servers.GetCount(); ++i) {
        CKoDicomServerEntry* server = servers.GetAt(i);
        if (!server->IsStorageServer())
            continue;
        const int row = m_servers.InsertItem(m_servers.GetItemCount(), server->m_name);
        // The entry's address marks the row as a real server; OnOK only tests that it is not 0.
        m_servers.SetItemData(row, reinterpret_cast<DWORD_PTR>(server));
        m_servers.SetCheck(row, server->m_forwardingTarget ? TRUE : FALSE);
        m_servers.SetItemText(row, 1, server->m_serverAeTitle);
        m_servers.SetItemText(row, 2, server->m_clientAeTitle);
        CString address;
        address.Format("%s (%lu)", server->m_host.GetString(), static_cast<unsigned long>(server->m_port));
        m_servers.SetItemText(row, 3, address);
        m_servers.SetItemText(row, 4, Defined(server->m_routingRules.size()));
    }
    if (m_servers.GetItemCount() == 0) {
        // With its data at 0 this row is not taken for a server by OnOK, even when its box is
        // checked.
        const int row = m_servers.InsertItem(0, OSPTranslate("<No Data Storage Servers Specified>"));
        m_servers.SetItemData(row, 0);
    }
    // Fitted last, when headers and cells are both there to measure. With this width the list
    // control also lets the last column fill the space that is left.
    for (int c = 0; c < m_servers.GetColumnCount(); ++c)
        m_servers.SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
}

// Builds three levels, year, month and day, each with its image count in column 1. A day gets no
// children here, which is how OpenDay knows that it has not been filled yet.
void CSelectForStorageDlg::BuildTree()
{
    COSPStatusIndicator progress(OSPTranslate("Updating image tree"));
    // Held until EndUpdate, so no return may be added between the two. With no years the code
    // still runs through to it.
    m_tree.BeginUpdate();
    m_tree.DeleteAllItems();
    COSPDateValueArray years;
    m_dates.GetYears(years, TRUE);
    // The placeholder lines here and below are given no item data; OnOK and OpenDay rely on that
    // to pass them over.
    if (years.GetSize() == 0)
        m_tree.InsertItem(OSPTranslate(kNoImages));
    for (INT_PTR y = 0; y < years.GetSize(); ++y) {
        const int year = years[y];
        CString text;
        text.Format("%lu", static_cast<unsigned long>(year));
        const HTREEITEM yearNode = m_tree.InsertItem(text);
        m_tree.SetItemData(yearNode, YearData(year), 0);
        m_tree.SetItemText(yearNode, 1, Count(m_dates.GetYearItemCount(year)));
        COSPDateValueArray months;
        m_dates.GetMonths(year, months);
        if (months.GetSize() == 0)
            m_tree.InsertItem(OSPTranslate(kNoImages), yearNode);
        for (INT_PTR m = 0; m < months.GetSize(); ++m) {
            // m_dates counts months and days from 0, while the node data counts from 1 so that 0
            // can mean "none". March is index 2 here and is stored as 3.
            const int monthIndex = months[m];
            text.Format("%s %lu", OSPGetMonthName(monthIndex).GetString(), static_cast<unsigned long>(year));
            const HTREEITEM monthNode = m_tree.InsertItem(text, yearNode);
            m_tree.SetItemData(monthNode, MonthData(year, monthIndex + 1), 0);
            m_tree.SetItemText(monthNode, 1, Count(m_dates.GetMonthItemCount(year, monthIndex)));
            COSPDateValueArray days;
            m_dates.GetDays(year, monthIndex, days);
            if (days.GetSize() == 0)
                m_tree.InsertItem(OSPTranslate(kNoImages), monthNode);
            for (INT_PTR d = 0; d < days.GetSize(); ++d) {
                const int dayIndex = days[d];
                text.Format("%lu %s %lu", static_cast<unsigned long>(dayIndex + 1),
                            OSPGetMonthName(monthIndex).GetString(), static_cast<unsigned long>(year));
                const HTREEITEM dayNode = m_tree.InsertItem(text, monthNode);
                m_tree.SetItemData(dayNode, DayData(year, monthIndex + 1, dayIndex + 1), 0);
                m_tree.SetItemText(dayNode, 1, Count(m_dates.GetDayItemCount(year, monthIndex, dayIndex)));
            }
        }
        // With four years the first brings the indicator to 0.25. The division lies inside the
        // loop, so the size cannot be 0.
        progress.SetPosition(static_cast<double>(y + 1) / static_cast<double>(years.GetSize()));
    }
    m_tree.EndUpdate();
    m_tree.FitColumnWidths(TVI_ROOT, -1, FALSE, FALSE, TRUE);
    // Selects the first year, or the placeholder line if there are no years.
    m_tree.SelectOnly(m_tree.GetChildItem(TVI_ROOT));
}

void CSelectForStorageDlg::OpenDay(HTREEITEM day)
{
    // Days are at level 2, counting years as 0. A day that already has children is left alone,
    // otherwise a second double-click would add its rows again.
    if (!day || m_tree.IsCellItem(day) || m_tree.GetItemLevel(day) != 2 || m_tree.GetChildItem(day))
        return;
    const NodeDate date = DateOf(static_cast<DWORD>(m_tree.GetItemData(day) & 0xFFFFFFFFu));
    // The placeholder line below a month is at level 2 as well; it has no day and ends here.
    if (date.day == 0)
        return;
    CWaitCursor wait;
    COSPTimeDateItemArray items;
    // Back to the indexes of m_dates, which start at 0: 15 March asks for month 2 and day 14.
    m_dates.GetItems(date.year, date.month - 1, date.day - 1, items);
    // The placeholder becomes the day's child, so later double-clicks return at the first test.
    if (items.GetSize() == 0) {
        m_tree.InsertItem(OSPTranslate(kNoImages), day);
        return;
    }
    // This row carries the captions for the image rows below it. It is a child of the day like
    // them, so OnOK has to leave it out with IsCellItem.
    const HTREEITEM cells = m_tree.InsertCell(day, 0, 0);
    m_tree.ChangeItemText(cells, 0, OSPTranslate("Image UID"));
    int column = 1;
    for (const char* caption : {"Patient ID", "Patient Name", "Patient DOB", "Modality", "Accession Number",
                                "Study ID", "Study UID", "Series UID"})
        m_tree.InsertColumn(column++, cells, OSPTranslate(caption), 0);
    // New rows take over the day's check, so opening a checked day shows its images as checked.
    const BOOL checked = m_tree.GetCheck(day);
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        const CString& uid = items[i].text;
        const HTREEITEM row = m_tree.InsertItem(uid, day);
        m_tree.SetCheck(row, checked, FALSE);
        _KRMImageRecord image;
        // An image the database cannot find keeps its row, with dashes in the eight other columns,
        // and can still be selected by its UID.
        if (!theImageDatabase.FindImage(uid, &image)) {
            for (int c = 1; c < 9; ++c)
                m_tree.SetItemText(row, c, "-");
            continue;
        }
        const _KRMImageEntry& entry = image.entry;
        // The order must match the captions above. Column 0 holds the image UID, so texts[0], the
        // patient ID, goes to column 1. A birth date of 0 leaves its cell blank.
        const CString texts[] = {KRMFieldText(entry.patientId),
                                 KRMFieldText(entry.patientName),
                                 entry.patientBirthDate == 0 ? CString()
                                                             : COleDateTime(entry.patientBirthDate).Format("%Y/%m/%d"),
                                 KRMFieldText(entry.modality),
                                 KRMFieldText(entry.accessionNumber),
                                 KRMFieldText(entry.studyId),
                                 KRMFieldText(entry.studyInstanceUid),
                                 KRMFieldText(entry.seriesInstanceUid)};
        for (int c = 0; c < 8; ++c)
            m_tree.SetItemText(row, c + 1, texts[c]);
    }
    m_tree.Expand(day, FALSE);
    m_tree.FitColumnWidths(day, -1, FALSE, FALSE, TRUE);
}

// Appends without looking for duplicates; OnOK keeps them out by taking each day from one level
// only.
void CSelectForStorageDlg::AddItems(const COSPTimeDateItemArray& items)
{
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        m_selectedImages.Add(items[i].text);
}

void CSelectForStorageDlg::OnOK()
{
    {
        // The inner block ends the indicator before a message box can appear.
        COSPStatusIndicator progress(OSPTranslate("Processing selections"));
        // An earlier OK may have filled the list and then stopped for want of a server, so each
        // attempt starts from nothing.
        m_selectedImages.RemoveAll();
        for (HTREEITEM year = m_tree.GetChildItem(TVI_ROOT); year; year = m_tree.GetNextSiblingItem(year)) {
            const DWORD yearData = static_cast<DWORD>(m_tree.GetItemData(year) & 0xFFFFFFFFu);
            if (yearData == 0)
                continue;
            const int y = DateOf(yearData).year;
            // A checked year is read from m_dates and not from the tree, because days that were
            // never opened have no image rows. Every possible month and day index is tried, and a
            // null result is skipped.
            if (m_tree.GetCheck(year)) {
                for (int m = 0; m < 12; ++m)
                    for (int d = 0; d < 31; ++d)
                        if (const COSPTimeDateItemArray* items = m_dates.GetDayItems(y, m, d))
                            AddItems(*items);
                // Going on to the next year keeps checked months and days below this one from
                // being added a second time.
                continue;
            }
            for (HTREEITEM month = m_tree.GetChildItem(year); month; month = m_tree.GetNextSiblingItem(month)) {
                const NodeDate monthDate = DateOf(static_cast<DWORD>(m_tree.GetItemData(month) & 0xFFFFFFFFu));
                if (monthDate.month == 0)
                    continue;
                // The same for a month: all its days are taken at once and its day nodes are not
                // visited.
                if (m_tree.GetCheck(month)) {
                    for (int d = 0; d < 31; ++d)
                        if (const COSPTimeDateItemArray* items = m_dates.GetDayItems(y, monthDate.month - 1, d))
                            AddItems(*items);
                    continue;
                }
                for (HTREEITEM day = m_tree.GetChildItem(month); day; day = m_tree.GetNextSiblingItem(day)) {
                    const NodeDate dayDate = DateOf(static_cast<DWORD>(m_tree.GetItemData(day) & 0xFFFFFFFFu));
                    if (dayDate.day == 0)
                        continue;
                    // A checked day's image rows are checked too once it is opened, so they must
                    // not be read after its items have been added.
                    if (m_tree.GetCheck(day)) {
                        if (const COSPTimeDateItemArray* items =
                                m_dates.GetDayItems(y, dayDate.month - 1, dayDate.day - 1))
                            AddItems(*items);
                        continue;
                    }
                    // Reached only for an unchecked day, where single images may be checked. The
                    // caption row and the placeholder are left out; for the others column 0 is the
                    // image UID itself. A day never opened has no rows and adds nothing.
                    for (HTREEITEM row = m_tree.GetChildItem(day); row; row = m_tree.GetNextSiblingItem(row))
                        if (!m_tree.IsCellItem(row) && m_tree.GetCheck(row) &&
                            m_tree.GetItemText(row, 0) != OSPTranslate(kNoImages))
                            m_selectedImages.Add(m_tree.GetItemText(row, 0));
                }
            }
        }
    }
    // Returning without the base class's OnOK keeps the dialog open, with the user's checks as
    // they were.
    if (m_selectedImages.GetSize() == 0) {
        OSPMessageBoxWarning(OSPTranslate("No Images Were Selected"), "%s",
                             OSPTranslate("You must select at least one image before continuing.").GetString());
        return;
    }
    m_selectedServers.RemoveAll();
    // Servers are handed on by the name shown in column 0, not by their entry.
    for (int row = 0; row < m_servers.GetItemCount(); ++row)
        if (m_servers.GetCheck(row) && m_servers.GetItemData(row) != 0)
            m_selectedServers.Add(m_servers.GetItemText(row, 0));
    if (m_selectedServers.GetSize() == 0) {
        OSPMessageBoxWarning(OSPTranslate("No Servers Were Selected"), "%s",
                             OSPTranslate("You must select at least one server before continuing.").GetString());
        return;
    }
    // Closes the dialog; both lists are complete by now.
    COCTRLPDialog::OnOK();
}
