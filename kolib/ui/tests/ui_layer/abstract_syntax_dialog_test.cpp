// The abstract syntax editor over real entries, driven inside its modal run
// by clicks on its tabs, buttons and grid rows and by typing into the UID and
// tag pickers it opens: captions from the dictionary, the transfer list and
// the tag lists edited in the entry at once, the OK check, the option page's
// hidden buttons, and the editor as a child page naming its host.
#include <QMouseEvent>
#include <QTabBar>
#include <QTreeWidget>

#include "Ko/ClientString.h"
#include "Ko/DicomDictionary.h"
#include "Ko/Dialogs.h"
#include "abstract_syntax_dialog.h"
#include "association_profile.h"
#include "platform/common_control_messages.h"
#include "select_tag_dialog.h"
#include "select_uid_dialog.h"
#include "server_dialogs_driver.h"

namespace abstract_syntax_dialog_test {

using namespace qm::test::server_dialogs;
using Vu::Dialogs::EditDicomServiceAbstractSyntaxDialog;
using Dialog = EditDicomServiceAbstractSyntaxDialog;

constexpr char kJpegBaseline[] = "1.2.840.10008.1.2.4.50";
constexpr uint32_t kPatientName = 0x00100010;

// Takes the expected name from the same dictionary the dialog uses, so the tests do not repeat its
// wording. An entry without a name gives an empty string.
std::string DictionaryName(const char* uid)
{
    Ko::Dicom::UidInfo info{};
    Ko::String text(uid);
    EXPECT_EQ(Ko_LookupDicomUid(text.Get(), &info), S_OK) << uid;
    return info.name ? info.name : "";
}

// Holds one editor at a time: Make creates it, Run opens it modally and performs the steps while
// it is open, and TearDown releases it. The helpers that use Window() need the window to exist, so
// they belong inside the steps.
class AbstractSyntaxTest : public DialogTest {
protected:
    void TearDown() override
    {
        // Null when Make was not reached or failed, or when the test has released the dialog
        // itself. The release comes before the base class takes down its own state.
        if (dialog)
            dialog->Release();
        DialogTest::TearDown();
    }
    void Make(const Ko::PropertySet& entry)
    {
        void* made = nullptr;
        ASSERT_EQ(Ko_CreateDialog(&Ko::Dialogs::IEditDicomServiceAbstractSyntaxDialog::IID, &made), S_OK);
        // The void pointer holds the interface asked for by IID, so it has to be cast to exactly
        // that type.
        dialog = static_cast<Ko::Dialogs::IEditDicomServiceAbstractSyntaxDialog*>(made);
        // An empty entry is not passed on, which leaves the editor without a property set.
        if (entry.Get())
            dialog->SetPropertySet(entry.Get());
    }
    // Goes from the interface to the implementing class to reach fields the interface does not
    // offer, such as window and endCode.
    Dialog* Object() const { return static_cast<Dialog*>(dialog); }
    HWND Window() const { return Object()->window; }
    HWND Grid() const { return ItemOf(Window(), Dialog::kGridId)->GetSafeHwnd(); }
    int Run(std::function<void()> steps) { return DialogTest::Run(dialog, Object(), std::move(steps)); }
    int CurrentTab() const { return static_cast<int>(SendMessage(ItemOf(Window(), Dialog::kTabsId)->GetSafeHwnd(), TCM_GETCURSEL, 0, 0)); }
    // Sends a press and a release straight to the tab bar. sendEvent returns after the event has
    // been handled, so the new page can be examined at once.
    void ClickTab(int index) const
    {
        QTabBar* tabs = ItemOf(Window(), Dialog::kTabsId)->GetWidget()->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        const QPointF at = tabs->tabRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, tabs->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tabs, &press);
        // The left button is the one that caused the event, but no button is held any more, hence
        // NoButton for the state.
        QMouseEvent release(QEvent::MouseButtonRelease, at, tabs->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tabs, &release);
    }
    // Copies the grid as pairs of row text and second cell, so the result can be checked after the
    // window is gone.
    std::vector<std::pair<std::string, std::string>> Rows() const
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const GridRow& row : GridRows(Grid()))
            rows.emplace_back(row.text, row.cell);
        return rows;
    }
    // The UID picker opened by "+": the UID typed into its search, then OK.
    void PickUid(const std::string& uid, std::vector<std::string>* listed = nullptr)
    {
        // The steps for the picker must be registered before "+" is clicked, because that click
        // opens the picker modally and returns after it has closed. The lambda writes through
        // listed, which therefore has to point to something that lives that long.
        WhenNested(Window(), [uid, listed](HWND picker, Ko::DialogHandle*) {
            TypeInto(picker, Vu::Dialogs::SelectDicomUidDialog::kEditId, uid);
            // Read after typing, so the list holds the rows that the search left.
            if (listed)
                for (const GridRow& row : GridRows(ItemOf(picker, Vu::Dialogs::SelectDicomUidDialog::kGridId)->GetSafeHwnd()))
                    listed->push_back(row.cell);
            ClickButton(picker, IDOK);
        });
        ClickButton(Window(), Dialog::kAddId);
    }
    // The tag picker opened by "+": the filter typed, the first row clicked, OK.
    void PickTag(const std::string& filter, std::vector<uint32_t>* listed = nullptr)
    {
        // Registered before the click for the same reason as in PickUid.
        WhenNested(Window(), [filter, listed](HWND picker, Ko::DialogHandle*) {
            TypeInto(picker, Vu::Dialogs::SelectDicomTagDialog::kEditId, filter);
            const HWND list = ItemOf(picker, Vu::Dialogs::SelectDicomTagDialog::kListId)->GetSafeHwnd();
            const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
            // The loop runs only when the caller wants the list. Each row carries its tag number
            // in lParam, so tags are compared as numbers and not by their text.
            for (int i = 0; listed && i < count; ++i) {
                LVITEMW item{};
                item.mask = LVIF_PARAM;
                item.iItem = i;
                SendMessage(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
                listed->push_back(static_cast<uint32_t>(item.lParam));
            }
            // When the filter leaves no row there is nothing to click, and OK is pressed without a
            // selection.
            if (count > 0) {
                auto* tree = qobject_cast<QTreeWidget*>(CWnd::FromHandle(list)->GetWidget());
                // visualItemRect gives viewport coordinates, and item views take mouse events
                // through their viewport, so both events are sent there and not to the tree
                // itself.
                const QPointF at = tree->visualItemRect(tree->topLevelItem(0)).center();
                QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(tree->viewport(), &press);
                QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(tree->viewport(), &release);
            }
            ClickButton(picker, IDOK);
        });
        ClickButton(Window(), Dialog::kAddId);
    }

    Ko::Dialogs::IEditDicomServiceAbstractSyntaxDialog* dialog = nullptr;
};

TEST_F(AbstractSyntaxTest, CaptionsOptionGroupsAndTheHiddenButtonsOfTheOptionPage)
{
    // Covers a UID the dictionary knows, one it does not, a set without a name, and CT Image
    // Storage, which shows a second option group.
    struct Case {
        const char* name;  // null: a set without a name
        const char* caption;  // null: the dictionary's name and " Syntax"
        size_t groups;        // option groups on "Extended Negotiation"
    } cases[] = {
        {"1.2.840.10008.1.1", nullptr, 1},
        {"1.9.9.9", "Abstract Syntax", 1},
        {nullptr, "Abstract Syntax", 1},
        {"1.2.840.10008.5.1.4.1.1.2", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(no name)");
        const Ko::PropertySet entry = c.name ? Ko::PropertySet(c.name) : Ko::PropertySet();
        // A transfer syntax is needed, or OK would show a message and keep the editor open.
        entry.SetValue("Transfer", Strings({"1.2.840.10008.1.2.1"}));
        Make(entry);
        std::string caption;
        std::vector<std::string> tabs;
        size_t groups = 0;
        bool shownBefore = false, hiddenOnOptions = false, hiddenAfterResize = false, shownAgain = false;
        // The steps store what they see in locals and the checks follow the run, when the window
        // can no longer be asked.
        const int result = Run([&] {
            caption = TextOf(Window());
            QTabBar* bar = ItemOf(Window(), Dialog::kTabsId)->GetWidget()->findChild<QTabBar*>();
            for (int i = 0; i < bar->count(); ++i)
                tabs.push_back(bar->tabText(i).toStdString());
            shownBefore = Visible(Window(), Dialog::kAddId) && Visible(Window(), Dialog::kRemoveId);
            ClickTab(3);
            groups = GridRows(Grid()).size();
            hiddenOnOptions = !Visible(Window(), Dialog::kAddId) && !Visible(Window(), Dialog::kRemoveId);
            // Resizing lays the controls out again; the buttons must stay hidden while the option
            // page is in front.
            CWnd::FromHandle(Window())->MoveWindow(0, 0, 700, 500);
            hiddenAfterResize = !Visible(Window(), Dialog::kAddId) && !Visible(Window(), Dialog::kRemoveId);
            ClickTab(0);
            shownAgain = Visible(Window(), Dialog::kAddId);
            ClickButton(Window(), IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(caption, c.caption ? std::string(c.caption) : DictionaryName(c.name) + " Syntax");
        EXPECT_EQ(tabs, (std::vector<std::string>{"Transfer Syntax", "Add Tags", "Remove Tags", "Extended Negotiation"}));
        EXPECT_EQ(groups, c.groups);
        EXPECT_TRUE(shownBefore);
        EXPECT_TRUE(hiddenOnOptions);
        EXPECT_TRUE(hiddenAfterResize);
        EXPECT_TRUE(shownAgain);
        // Each case needs a new editor. Setting the pointer to null keeps TearDown from releasing
        // the last one a second time.
        dialog->Release();
        dialog = nullptr;
    }
}

TEST_F(AbstractSyntaxTest, TransferSyntaxesAreAddedAndRemovedInTheEntry)
{
    // The entry starts without a "Transfer" value, so the editor has to cope with a missing list.
    const Ko::PropertySet entry("1.2.840.10008.5.1.4.1.1.2");
    Make(entry);
    std::vector<std::pair<std::string, std::string>> empty, afterAdd, listed, afterRemove;
    std::string emptyText;
    std::vector<std::string> offered;
    bool typeAfterLoad = false, removeDisabled = false, removeEnabled = false;
    std::vector<std::string> afterNoSelection;
    Run([&] {
        empty = Rows();
        emptyText = TextOf(Grid());
        // Loading alone gives the entry a "Transfer" property of vector type, before anything has
        // been added.
        typeAfterLoad = entry.GetProperty("Transfer").GetType() == Ko::VariantTypeVector;
        PickUid(kJpegBaseline);
        afterAdd = Rows();
        // Three in the list, then "-" on the second.
        entry.SetValue("Transfer", Strings({"1.2.840.10008.1.2", "1.9.9", kJpegBaseline}));
        // The entry was changed behind the editor. Leaving the first tab and coming back makes the
        // grid read it again.
        ClickTab(1);
        ClickTab(0);
        listed = Rows();
        removeDisabled = !Enabled(Window(), Dialog::kRemoveId);
        // The button is disabled and would ignore a click, so its command is sent to the window
        // directly.
        SendMessage(Window(), WM_COMMAND, MAKELONG(Dialog::kRemoveId, BN_CLICKED), 0);  // no row: nothing
        afterNoSelection = StringsOf(entry.GetValue("Transfer"));
        // Index 1 is "1.9.9", the middle one of the three.
        ClickGridRow(Grid(), GridRows(Grid())[1].row);
        removeEnabled = Enabled(Window(), Dialog::kRemoveId);
        ClickButton(Window(), Dialog::kRemoveId);
        afterRemove = Rows();
        // The prefix matches the JPEG family. OK takes a row from it, so this call also adds a
        // transfer syntax.
        PickUid("1.2.840.10008.1.2.4", &offered);  // what the picker lists beside the entry's own
        ClickButton(Window(), IDOK);
    });
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(emptyText, "Add one or more Transfer Syntaxes");
    EXPECT_TRUE(typeAfterLoad);
    ASSERT_EQ(afterAdd.size(), 1u);
    EXPECT_EQ(afterAdd[0].second, kJpegBaseline);
    EXPECT_NE(afterAdd[0].first.find("JPEG Baseline"), std::string::npos) << afterAdd[0].first;
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1], (std::pair<std::string, std::string>{"1.9.9", ""}));  // not in the dictionary
    EXPECT_EQ(listed[2].second, kJpegBaseline);
    EXPECT_TRUE(removeDisabled);
    EXPECT_EQ(afterNoSelection, (std::vector<std::string>{"1.2.840.10008.1.2", "1.9.9", kJpegBaseline}));
    EXPECT_TRUE(removeEnabled);
    EXPECT_EQ(afterRemove.size(), 2u);
    EXPECT_FALSE(offered.empty());
    EXPECT_EQ(std::count(offered.begin(), offered.end(), std::string(kJpegBaseline)), 0);  // already in the list
    // The picker's first JPEG row was appended after the two that stayed.
    const std::vector<std::string> stored = StringsOf(entry.GetValue("Transfer"));
    // Three were set, one was removed and one was picked. The third value depends on the picker's
    // order and is not checked here.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], "1.2.840.10008.1.2");
    EXPECT_EQ(stored[1], kJpegBaseline);
}

TEST_F(AbstractSyntaxTest, OkOnAnEmptyListShowsTheMessageAndReturnsToTheFirstTab)
{
    // No transfer syntax is set, which is the condition OK refuses.
    const Ko::PropertySet entry("1.2.840.10008.1.1");
    Make(entry);
    int tabAfter = -1;
    bool open = false;
    const int result = Run([&] {
        // Starts from the last tab, so that ending on tab 0 shows the editor moved there itself.
        ClickTab(3);
        ClickButton(Window(), IDOK);
        tabAfter = CurrentTab();
        // An end code of 0 means the modal run has not been told to finish.
        open = Object()->endCode == 0;
    });
    // The refused OK must not become the result of the run.
    EXPECT_EQ(result, IDCANCEL);
    // No caption of its own: the window system's default one.
    EXPECT_EQ(boxes, (std::vector<Box>{{"Please add one or more Transfer Syntax items.", "Error", 0}}));
    EXPECT_EQ(tabAfter, 0);
    EXPECT_TRUE(open);
}

TEST_F(AbstractSyntaxTest, TagsAreAddedLeftOutOfTheNextChoiceAndRemoved)
{
    const Ko::PropertySet entry("1.2.840.10008.5.1.4.1.2.2.1");
    // Filled in so that the OK at the end of the steps is accepted; the test is about the tags.
    entry.SetValue("Transfer", Strings({"1.2.840.10008.1.2.1"}));
    Make(entry);
    std::vector<std::pair<std::string, std::string>> added, afterRemove;
    std::vector<uint32_t> offered;
    std::string emptyText;
    Run([&] {
        ClickTab(1);
        emptyText = TextOf(Grid());
        PickTag("00100010");
        added = Rows();
        // The filter matches many tags that begin with 0010,0. Patient's Name would match too, but
        // it is in the entry already and has to be missing from the choice.
        PickTag("00100", &offered);  // the first other tag of group 0010
        // Row 0 is Patient's Name, which was added first. After its removal the tag from the
        // second pick is left.
        ClickGridRow(Grid(), GridRows(Grid())[0].row);
        ClickButton(Window(), Dialog::kRemoveId);
        afterRemove = Rows();
        ClickButton(Window(), IDOK);
    });
    EXPECT_EQ(emptyText, "Add Additional Attributes");
    EXPECT_EQ(added, (std::vector<std::pair<std::string, std::string>>{{"Patient's Name", "(0010,0010)"}}));
    EXPECT_FALSE(offered.empty());
    EXPECT_EQ(std::count(offered.begin(), offered.end(), kPatientName), 0);
    // The second pick took the first other tag; "-" on the first row removed Patient's Name.
    ASSERT_EQ(afterRemove.size(), 1u);
    EXPECT_NE(afterRemove[0].first, "Patient's Name");
    const Ko::PropertySet tags = entry.GetValue("AddTags").GetPropertySet();
    ASSERT_TRUE(tags.Get());
    const std::vector<std::string> names = NamesOf(tags);
    // The set is keyed by the dictionary keyword, "PatientName", and not by the "Patient's Name"
    // shown in the grid.
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("PatientName")), 0);
    EXPECT_EQ(names.size(), 1u);
}

TEST_F(AbstractSyntaxTest, ATagEntryCarriesKeywordDisplayNameAndTag)
{
    const Ko::PropertySet entry("1.2.840.10008.5.1.4.1.2.2.1");
    entry.SetValue("Transfer", Strings({"1.2.840.10008.1.2.1"}));
    Make(entry);
    Run([&] {
        // Tab 2 edits "DelTags", the counterpart of "AddTags" on tab 1.
        ClickTab(2);
        PickTag("00100010");
        ClickButton(Window(), IDOK);
    });
    const Ko::PropertySet tags = entry.GetValue("DelTags").GetPropertySet();
    ASSERT_TRUE(tags.Get());
    const Ko::Property item = tags.GetProperty("PatientName");
    ASSERT_TRUE(item.Get());
    // The display name and the tag number are metadata of the property and are fetched by key,
    // while the keyword is the property's own name.
    Ko::Variant shown, tag;
    Ko::String displayKey(Ko::MetadataDisplayName), tagKey(Vu::Dialogs::MetadataTag);
    item->GetMetadata(displayKey.Get(), &shown);
    item->GetMetadata(tagKey.Get(), &tag);
    EXPECT_EQ(shown.GetString(), "Patient's Name");
    uint32_t number = 0;
    // The tag is one 32-bit number with the group in the high half: (0010,0010) is 0x00100010.
    EXPECT_TRUE(tag.TryGetUInt32(number));
    EXPECT_EQ(number, kPatientName);
}

TEST_F(AbstractSyntaxTest, AVectorOfTagsShowsNoRowsAndKeepsItsValue)
{
    const Ko::PropertySet entry("1.2.840.10008.5.1.4.1.2.2.1");
    entry.SetValue("Transfer", Strings({"1.2.840.10008.1.2.1"}));
    // Builds "AddTags" as a vector holding one number, where the editor itself writes a property
    // set.
    Ko::Variant number;
    Ko_InitVariantFromUInt32(&number, 0x0008114A);
    Ko::Variant vector;
    Ko_InitVariantFromVector(&vector, &number, 1);
    entry.SetValue("AddTags", vector);
    Make(entry);
    // Starts with a dummy row, so that an empty result proves the grid was read during the run.
    std::vector<std::pair<std::string, std::string>> rows{{"x", "y"}};
    Run([&] {
        ClickTab(1);
        rows = Rows();
        // Picking a tag must not replace the vector or add to it: type and count are the same
        // afterwards.
        PickTag("00100010");
        ClickButton(Window(), IDOK);
    });
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(entry.GetProperty("AddTags").GetType(), Ko::VariantTypeVector);
    EXPECT_EQ(entry.GetValue("AddTags").count, 1u);
}

TEST_F(AbstractSyntaxTest, AsAChildPageItNamesItsHostAndUsesTheWholeArea)
{
    const Ko::PropertySet entry("1.2.840.10008.1.1");
    Make(entry);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    // As a child page the editor is created directly and needs no modal run, so the steps below
    // stand in the test itself.
    const HWND page = dialog->CreateChild(host.GetSafeHwnd());
    ASSERT_NE(page, nullptr);
    CWnd::FromHandle(page)->MoveWindow(0, 0, 500, 300);
    // A page has no caption to show, so the text goes to the host window, replacing "Host".
    EXPECT_EQ(TextOf(host.GetSafeHwnd()), DictionaryName("1.2.840.10008.1.1") + " Syntax");
    // The page has no OK or Cancel of its own.
    EXPECT_EQ(ItemOf(page, IDOK), nullptr);
    EXPECT_EQ(ItemOf(page, IDCANCEL), nullptr);
    CRect tabs;
    ItemOf(page, Dialog::kTabsId)->GetWindowRect(tabs);
    // GetWindowRect gives screen coordinates. Converted to the page's own, a corner at (0, 0)
    // means the tabs start without a margin.
    CWnd::FromHandle(page)->ScreenToClient(tabs);
    EXPECT_EQ(tabs.left, 0);
    EXPECT_EQ(tabs.top, 0);
    // The page is destroyed before its host, while the dialog object lives on until TearDown
    // releases it.
    CWnd::FromHandle(page)->DestroyWindow();
    host.DestroyWindow();
}

}  // namespace abstract_syntax_dialog_test
