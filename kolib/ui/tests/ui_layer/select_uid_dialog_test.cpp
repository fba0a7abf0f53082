// The UID picker, made by identifier and driven inside its modal run by real
// typing and clicks: titles by kind mask, collapsed category headings, the
// row a search selects, excluded UIDs, OK without a UID, the UID read back.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Ko/ClientString.h"
#include "Ko/DicomDictionary.h"
#include "Ko/Dialogs.h"
#include "Ko/Error.h"
#include "Ko/PropertyGrid.h"
#include "graphics_window_classes.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "select_uid_dialog.h"
#include "testsupport/mouse_events.h"

namespace select_uid_dialog_test {

using Vu::Dialogs::SelectDicomUidDialog;

// A row of the grid with everything below it. The tests tell a category heading from a UID by its
// empty uid and its children.
struct GridRow {
    Ko::PropertyGridRow row;
    std::string text;
    std::string uid;
    bool expanded;
    std::vector<GridRow> children;
};

// Takes over the string: it is copied by its stored length and then freed, so the caller must not
// use the pointer again. Null, or a string without data, gives an empty result.
std::string Take(KoString* text)
{
    std::string out = text && text->data ? std::string(text->data, text->length) : std::string();
    Ko_FreeString(text);
    return out;
}

class UidDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // The window classes are registered before a dialog is shown, so that they exist when its
        // controls are created.
        ASSERT_EQ(Vu::RegisterWindowClasses(), S_OK);
        ASSERT_TRUE(owner.CreateEx(0, "", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0));
        void* made = nullptr;
        ASSERT_EQ(Ko_CreateDialog(&Ko::Dialogs::IBrowseDicomUidsDialog::IID, &made), S_OK);
        dialog = static_cast<Ko::Dialogs::IBrowseDicomUidsDialog*>(made);
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        if (dialog)
            dialog->Release();
        owner.DestroyWindow();
    }
    SelectDicomUidDialog* Object() const { return static_cast<SelectDicomUidDialog*>(dialog); }
    // Runs the dialog; `steps` run inside its modal loop. A dialog the
    // steps left open is cancelled, so a failure cannot hang the run.
    int Run(std::function<void()> steps)
    {
        // An ASSERT that fails inside the steps leaves only the steps. The check after them still
        // runs and ends the dialog.
        QTimer::singleShot(0, [this, steps] {
            steps();
            if (Window() && Object()->endCode == 0)
                SendMessage(Window(), WM_COMMAND, IDCANCEL, 0);
        });
        return dialog->ShowModal(owner.GetSafeHwnd());
    }
    HWND Window() const { return Object()->window; }
    // Looked up on each call, because the window and its grid exist only during a run.
    HWND Grid() const { return CWnd::FromHandle(Window())->GetDlgItem(SelectDicomUidDialog::kGridId)->GetSafeHwnd(); }
    std::string Title() const
    {
        CString text;
        CWnd::FromHandle(Window())->GetWindowText(text);
        return text.GetString();
    }
    void Type(const QString& text) const
    {
        QWidget* edit = CWnd::FromHandle(Window())->GetDlgItem(SelectDicomUidDialog::kEditId)->GetWidget();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &press);
        }
    }
    void ClickButton(UINT id) const
    {
        CWnd* button = CWnd::FromHandle(Window())->GetDlgItem(static_cast<int>(id));
        CRect r;
        button->GetClientRect(r);
        qm::test::Click(*button, r.CenterPoint());
    }
    // Calls itself for the children of each row, starting from 0 for the top level, and stops at
    // rows that have none. Collapsed headings are read in full too, since the grid is asked for
    // children and not for visible rows.
    std::vector<GridRow> Rows(Ko::PropertyGridRow parent = 0) const
    {
        std::vector<GridRow> rows;
        const HWND grid = Grid();
        const LRESULT count = SendMessage(grid, Ko::PGM_GETCHILDCOUNT, static_cast<WPARAM>(parent), 0);
        for (LRESULT i = 0; i < count; ++i) {
            const Ko::PropertyGridRow row = SendMessage(grid, Ko::PGM_GETCHILD, static_cast<WPARAM>(parent), i);
            Ko::PGITEM item{};
            item.version = 1;
            // Only the text and the expanded state are asked for. The text that comes back belongs
            // to the caller, so it goes through Take.
            item.mask = Ko::PGIF_TEXT | Ko::PGIF_STATE;
            item.stateMask = Ko::PGIS_EXPANDED;
            SendMessage(grid, Ko::PGM_GETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            GridRow read{row, Take(item.text), {}, (item.state & Ko::PGIS_EXPANDED) != 0, {}};
            Ko::PGCELL cell{};
            cell.version = 1;
            cell.mask = Ko::PGCF_VALUE;
            cell.column = 1;
            // Column 1 holds the UID. If the cell cannot be read or holds no string, the uid stays
            // empty, as expected of a heading.
            if (SendMessage(grid, Ko::PGM_GETCELL, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)))
                cell.value.TryGetString(read.uid);
            read.children = Rows(row);
            rows.push_back(std::move(read));
        }
        return rows;
    }
    // The result is a row handle, to be compared with the row member of what Rows returned and not
    // with an index.
    Ko::PropertyGridRow Selection() const { return SendMessage(Grid(), Ko::PGM_GETSELECTION, 0, 0); }
    // Asks the dialog and not the grid, so it works before and after a run, when there is no
    // window.
    std::string Selected() const
    {
        KoString* uid = nullptr;
        EXPECT_EQ(dialog->GetSelectedUid(&uid), S_OK);
        return Take(uid);
    }

    CWnd owner;
    Ko::Dialogs::IBrowseDicomUidsDialog* dialog = nullptr;
    std::vector<std::string> boxes;
};

// What the dictionary's enumerator yields for a search and the masks, less the excluded.
std::vector<std::string> Expected(const char* search, uint32_t kind, const std::string& excluded)
{
    Ko::String text(search);
    Ko::Handle<Ko::Dicom::IEnumUid> uids;
    // An empty search is passed as null, which lists everything the kind mask lets through.
    EXPECT_EQ(Ko_EnumDicomUidEx(*search ? text.Get() : nullptr, kind, 0, uids.ReleaseAndGetAddressOf()), S_OK);
    std::vector<std::string> out;
    // The enumerator starts before the first entry, so it has to move before each read. Any result
    // other than S_OK ends the loop.
    while (uids->MoveNext() == S_OK) {
        Ko::Dicom::UidInfo info{};
        uids->GetCurrent(&info);
        if (info.uid != excluded)
            out.emplace_back(info.uid);
    }
    // Sorted by UID, while the grid sorts by name. Both sides must be brought into this order
    // before they are compared.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(UidDialogTest, UngroupedListSortedByNameSearchSelectsAndExcludesStayOut)
{
    const std::string excluded = "1.2.840.10008.1.2.1";  // explicit VR little endian
    Ko::String exclude(excluded);
    dialog->ExcludeUid(exclude.Get());
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(dialog->GetSelectedUid(nullptr), E_INVALIDARG);
    EXPECT_EQ(dialog->Reserved1(0x202), S_OK);
    EXPECT_EQ(dialog->Reserved2(7), S_OK);
    EXPECT_EQ(Object()->kindMask, 0u);  // reserved: nothing changes

    std::string title, selectedUid, selectedText;
    std::vector<GridRow> all, searched;
    const int result = Run([&] {
        title = Title();
        // Taken before anything is typed, as the full list for the checks on order and content.
        all = Rows();
        ClickButton(IDOK);  // no row: the box, and the dialog stays
        Type("jpeg");
        searched = Rows();
        // Typing both narrows the list and selects a row. That row is found by its handle, as the
        // selection gives no index.
        for (const GridRow& r : searched)
            if (r.row == Selection()) {
                selectedUid = r.uid;
                selectedText = r.text;
            }
        // No row has been clicked: the selection made by the search is enough for OK.
        ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(title, "Select A UID");
    EXPECT_EQ(boxes, std::vector<std::string>{"Please select a UID"});

    std::vector<std::string> uids;
    std::string previous;
    bool sorted = true;
    for (const GridRow& r : all) {
        EXPECT_TRUE(r.children.empty());
        uids.push_back(r.uid);
        // Compares each name with the one above it. Equal names may follow each other, and once
        // the order is broken the result stays false.
        sorted &= previous.empty() || previous <= r.text;
        previous = r.text;
    }
    EXPECT_TRUE(sorted);
    std::sort(uids.begin(), uids.end());
    // Comparing the two sorted lists finds a missing row, an extra one and a doubled one alike.
    EXPECT_EQ(uids, Expected("", 0, excluded));

    std::vector<std::string> found;
    for (const GridRow& r : searched)
        found.push_back(r.uid);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, Expected("jpeg", 0, excluded));
    // The first row, top down, whose name or UID holds the text, case ignored
    // (the enumerator matches from the start, the grid's search anywhere).
    std::string firstMatch;
    for (const GridRow& r : searched) {
        std::string text = r.text, uid = r.uid;
        std::transform(text.begin(), text.end(), text.begin(), ::tolower);
        if (firstMatch.empty() && (text.find("jpeg") != std::string::npos || uid.find("jpeg") != std::string::npos))
            firstMatch = r.uid;
    }
    // Checked first, because two empty strings would otherwise pass the comparison below without
    // any match.
    ASSERT_FALSE(firstMatch.empty());
    EXPECT_EQ(selectedUid, firstMatch);
    EXPECT_NE(selectedUid, excluded);
    EXPECT_EQ(Selected(), firstMatch);
}

TEST_F(UidDialogTest, TitlesAndHeadingsFollowTheKindMask)
{
    // A mask with one of the bits 0x80 and 0x100 gives a flat list with a title of its own. Both
    // together, 0x180, give headings and a general title.
    struct MaskCase {
        uint32_t kind;
        const char* title;
        bool grouped;
    } cases[] = {
        {0x202, "Select a SOP Class", true},  // no bit of 0x020000FC
        {0x180, "Select a UID", true},
        {0x80, "Select a Transfer Syntax", false},
        {0x100, "Select a Storage Class", false},
        {0x10002, "Select a SOP Class", true},
        {0x1000, "Select A UID", false},  // a bit without a name
    };
    // The headings from top to bottom. A category without UIDs has no heading, so a mask may show
    // only some of these, but in this order.
    const std::vector<std::string> order = {"Images",  "Volumes", "Documents",     "Waveforms",
                                            "Structured Reports", "Presentation States", "General Storage",
                                            "Print Classes", "Services", "Transfer Syntaxes", "Other"};
    for (const MaskCase& c : cases) {
        // A fresh dialog per mask: the mask is read when the dialog is shown.
        void* made = nullptr;
        ASSERT_EQ(Ko_CreateDialog(&Ko::Dialogs::IBrowseDicomUidsDialog::IID, &made), S_OK);
        // The old dialog is released only after the new one was made, so the fixture still holds a
        // valid one if the ASSERT above leaves the test.
        dialog->Release();
        dialog = static_cast<Ko::Dialogs::IBrowseDicomUidsDialog*>(made);
        Object()->kindMask = c.kind;
        std::string title;
        std::vector<GridRow> rows;
        EXPECT_EQ(Run([&] {
                      title = Title();
                      rows = Rows();
                      ClickButton(IDCANCEL);
                  }),
                  IDCANCEL)
            << c.kind;
        EXPECT_EQ(title, c.title) << c.kind;
        // Without rows the loops below would check nothing and pass.
        ASSERT_FALSE(rows.empty()) << c.kind;
        if (c.grouped) {
            size_t last = 0;
            for (const GridRow& heading : rows) {
                EXPECT_TRUE(heading.uid.empty()) << heading.text;
                EXPECT_FALSE(heading.expanded) << heading.text;
                EXPECT_FALSE(heading.children.empty()) << heading.text;
                // Turns the heading into its place in the order. "Images" (0) followed by
                // "Documents" (2) passes, while "Volumes" (1) after that would fail. An unknown
                // heading gets the size of the list and fails the first check.
                const size_t at = static_cast<size_t>(std::find(order.begin(), order.end(), heading.text) - order.begin());
                EXPECT_LT(at, order.size()) << heading.text;
                EXPECT_GE(at, last) << heading.text;
                last = at;
            }
        } else {
            // In a flat list every top-level row is itself a UID.
            for (const GridRow& r : rows)
                EXPECT_TRUE(r.children.empty() && !r.uid.empty()) << c.kind;
        }
    }
}

TEST_F(UidDialogTest, AHeadingIsNoUid)
{
    Object()->kindMask = 0x202;
    std::string chosen;
    const int result = Run([&] {
        const std::vector<GridRow> rows = Rows();
        ASSERT_FALSE(rows.empty());
        // The heading is selected by message. The grid now has a selection but no UID, so OK must
        // show the same box as without any row and leave the dialog open.
        SendMessage(Grid(), Ko::PGM_SELECTROW, static_cast<WPARAM>(rows[0].row), 0);
        ClickButton(IDOK);
        Type("verification");
        // Only rows below a heading are looked at, so a match also shows that the search reached
        // into a collapsed category and moved the selection off the heading.
        for (const GridRow& heading : Rows())
            for (const GridRow& r : heading.children)
                if (r.row == Selection())
                    chosen = r.uid;
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        if (docs && *docs)
            CWnd::FromHandle(Window())->GetWidget()->grab().save(QString::fromUtf8(docs) + "/kolib-uid-dialog.png");
        ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(boxes, std::vector<std::string>{"Please select a UID"});
    EXPECT_EQ(chosen, "1.2.840.10008.1.1");
    // The dialog gives back the same UID after the run as the grid had selected during it.
    EXPECT_EQ(Selected(), "1.2.840.10008.1.1");
}

}  // namespace select_uid_dialog_test
