// The association profile editor driven by clicks on its rows, buttons and
// "Select Profile" link, with the UID picker and the abstract syntax editor
// it opens answered by typing and clicks: the four groups of a new profile,
// buttons by the selected row's kind, entries added, edited on a copy and
// removed, the built-in profiles and Reset from the menu, and the page
// requests it sends a host that takes them.
#include <algorithm>

#include "Ko/ClientString.h"
#include "Ko/DicomDictionary.h"
#include "Ko/Dialogs.h"
#include "abstract_syntax_dialog.h"
#include "select_uid_dialog.h"
#include "server_dialogs_driver.h"
#include "service_profile_dialog.h"

namespace service_profile_dialog_test {

using namespace qm::test::server_dialogs;
using Vu::Dialogs::EditDicomServiceProfileDialog;
using Dialog = EditDicomServiceProfileDialog;
using Editor = Vu::Dialogs::EditDicomServiceAbstractSyntaxDialog;
using Picker = Vu::Dialogs::SelectDicomUidDialog;

// The one UID the tests add, edit and remove. A group's set is keyed by UID, so this string is at
// once an entry's name and its key inside "Verify".
constexpr char kVerification[] = "1.2.840.10008.1.1";
// The order counts: it is compared with the names of the profile set and with the grid's top rows,
// both read front to back.
const std::vector<std::string> kGroups = {"Verify", "Store", "Query", "Retrieve"};

// The name a grid row should show, taken from the library's own dictionary so that no test spells
// it out. An unknown UID, or one without a name, gives an empty string.
std::string DictionaryName(const std::string& uid)
{
    Ko::Dicom::UidInfo info{};
    Ko::String text(uid);
    return Ko_LookupDicomUid(text.Get(), &info) == S_OK && info.name ? info.name : "";
}

// A null set gives a null set back, so calls can be nested, as in Member(Member(profile,
// "Verify"), uid), and the caller tests the final result once.
Ko::PropertySet Member(const Ko::PropertySet& set, const char* name)
{
    return set.Get() ? set.GetValue(name).GetPropertySet() : Ko::PropertySet(nullptr);
}

// A window that takes the page requests of its child page.
class Host : public CWnd {
public:
    std::vector<std::pair<GUID, std::string>> requests;  // the page and the carried set's name
    // Returns TRUE with a result of 1 to tell the page that the host took the request. A page that
    // gets this answer leaves the entry to the host instead of opening its own editor.
    BOOL OnNotify(WPARAM, LPARAM lp, LRESULT* result) override
    {
        // Only the header is read until the code has matched, because other notifications arrive
        // here too and carry different data behind it.
        const auto* request = reinterpret_cast<const Ko::Dialogs::PageNotification*>(lp);
        if (request->header.code != Ko::Dialogs::PageNotificationCode)
            return FALSE;
        Ko::IPropertySet* set = nullptr;
        std::string name;
        // A request with no object, or with one that is not a property set, is still recorded,
        // with an empty name.
        if (request->object &&
            SUCCEEDED(request->object->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(&set)))) {
            name = Ko::PropertySet(set).GetName().ToStdString();
            // QueryInterface handed over a reference of its own. The temporary wrapper does not
            // consume it, so it is given back here.
            set->Release();
        }
        requests.emplace_back(request->page, name);
        *result = 1;
        return TRUE;
    }
};

// A test calls Make first, then shows the dialog through Run or as a child page. Window, Grid and
// Buttons need the window to exist, so with a modal dialog they belong inside the steps given to
// Run. What the steps gather is compared after Run has returned.
class ProfileEditorTest : public DialogTest {
protected:
    // The dialog goes before the base class destroys the owner window. It is null if Make was not
    // called or failed.
    void TearDown() override
    {
        if (dialog)
            dialog->Release();
        DialogTest::TearDown();
    }
    // A null profile skips SetPropertySet, which leaves the dialog to come up with a set of its
    // own. A failed assertion here leaves only this helper, not the test that called it.
    void Make(const Ko::PropertySet& profile)
    {
        void* made = nullptr;
        ASSERT_EQ(Ko_CreateDialog(&Ko::Dialogs::IEditDicomServiceProfileDialog::IID, &made), S_OK);
        dialog = static_cast<Ko::Dialogs::IEditDicomServiceProfileDialog*>(made);
        if (profile.Get())
            dialog->SetPropertySet(profile.Get());
    }
    // The interface does not expose the window or the control ids, so the tests go down to the
    // implementing class.
    Dialog* Object() const { return static_cast<Dialog*>(dialog); }
    HWND Window() const { return Object()->window; }
    HWND Grid() const { return ItemOf(Window(), Dialog::kGridId)->GetSafeHwnd(); }
    // Hides the base class's template of the same name, hence the qualified call. The dialog
    // serves twice: as the interface to show, and as the handle whose window and end code tell the
    // base whether it must still be cancelled.
    int Run(std::function<void()> steps) { return DialogTest::Run(dialog, Object(), std::move(steps)); }
    // The set the dialog holds at this moment, which Select Profile may have swapped for another.
    // The wrapper keeps its own reference, so the one from GetPropertySet is released and the
    // result outlives a later swap.
    Ko::PropertySet Profile() const
    {
        Ko::IPropertySet* set = nullptr;
        dialog->GetPropertySet(&set);
        Ko::PropertySet held(set);
        if (set)
            set->Release();
        return held;
    }
    // Searches the top level only and gives null when the name is absent. The result points into
    // `rows`: with a temporary, as in Group(GridRows(Grid()), name)->row, it is good until the end
    // of that statement and must not be stored.
    const GridRow* Group(const std::vector<GridRow>& rows, const std::string& name) const
    {
        for (const GridRow& row : rows)
            if (row.text == name)
                return &row;
        return nullptr;
    }
    // The order is add, edit, remove, so {false, true, true} means that "..." and "-" are enabled
    // and "+" is not.
    std::vector<bool> Buttons() const
    {
        return {Enabled(Window(), Dialog::kAddId), Enabled(Window(), Dialog::kEditId), Enabled(Window(), Dialog::kRemoveId)};
    }
    // "+" on the group: the UID typed into the picker, then the abstract
    // syntax editor's `end` button (after `inEditor` ran in it).
    void AddEntry(const std::string& group, const std::string& uid, UINT end,
                  std::function<void(HWND)> inEditor = nullptr, std::vector<std::string>* offered = nullptr)
    {
        // "+" is enabled for a group row, and the selected group is the one that receives the
        // entry.
        ClickGridRow(Grid(), Group(GridRows(Grid()), group)->row);
        const HWND outer = Window();
        // Set up before "+" is clicked, because that click does not return until the picker and
        // the editor have closed. The values are captured by copy, as the action runs later from a
        // timer.
        WhenNested(outer, [outer, uid, end, inEditor, offered](HWND picker, Ko::DialogHandle*) {
            TypeInto(picker, Picker::kEditId, uid);
            if (offered)
                for (const GridRow& heading : GridRows(ItemOf(picker, Picker::kGridId)->GetSafeHwnd()))
                    for (const GridRow& row : heading.children)
                        offered->push_back(row.cell);
            // The wait for the editor must start before OK closes the picker. The picker is passed
            // as the dialog to ignore, since it may still be the active modal window when the
            // timer first fires.
            WhenNested(
                outer,
                [end, inEditor](HWND editor, Ko::DialogHandle*) {
                    if (inEditor)
                        inEditor(editor);
                    ClickButton(editor, end);
                },
                picker);
            ClickButton(picker, IDOK);
        });
        ClickButton(Window(), Dialog::kAddId);
    }

    // Holds one reference, which TearDown releases. A test that makes a second dialog must release
    // this one and set it to null first.
    Ko::Dialogs::IEditDicomServiceProfileDialog* dialog = nullptr;
};

TEST_F(ProfileEditorTest, ANewProfileHasTheFourGroupsAndButtonsFollowTheSelection)
{
    const Ko::PropertySet profile;
    const Ko::PropertySet verify;
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, verify.Get());
    // "Verify" goes into the profile while still empty, and its entry is added below. The profile
    // sees that entry because a set is stored by reference, not copied.
    profile.SetValue("Verify", value);
    const Ko::PropertySet entry(kVerification);
    entry.SetValue("Transfer", Strings({"1.2.840.10008.1.2"}));
    // The variant is used again for the entry, so its hold on the first set is dropped before it
    // is initialised anew.
    Ko_DestroyVariant(&value);
    Ko_InitVariantFromProps(&value, entry.Get());
    verify.SetValue(kVerification, value);
    Make(Ko::PropertySet(nullptr));
    std::vector<std::string> groups;
    struct Step {
        const char* clicked;  // a group's name, "entry" for Verify's first entry, "" for below the rows
        std::vector<bool> buttons;
    };
    // With nothing selected all three buttons are off. A group can only be added to, so "Store"
    // enables "+" alone.
    const Step steps[] = {{"", {false, false, false}}, {"Store", {true, false, false}}};
    std::vector<std::vector<bool>> seen;
    std::vector<bool> initial;
    Run([&] {
        groups = TopTexts(Grid());
        initial = Buttons();
        for (const Step& step : steps) {
            if (*step.clicked)
                ClickGridRow(Grid(), Group(GridRows(Grid()), step.clicked)->row);
            else
                ClickGridEmpty(Grid());
            seen.push_back(Buttons());
        }
        ClickButton(Window(), IDOK);
    });
    EXPECT_EQ(groups, kGroups);
    EXPECT_EQ(initial, (std::vector<bool>{false, false, false}));
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(seen[i], steps[i].buttons) << steps[i].clicked;
    // No profile was given, so these four groups come from the dialog itself.
    EXPECT_EQ(NamesOf(Profile()), kGroups);

    // A profile holding an entry: its row enables "..." and "-".
    dialog->Release();
    // Should Make fail below, TearDown finds null here and does not release the old dialog a
    // second time.
    dialog = nullptr;
    Make(profile);
    std::vector<bool> onEntry;
    std::vector<GridRow> rows;
    Run([&] {
        rows = GridRows(Grid());
        ClickGridRow(Grid(), Group(rows, "Verify")->children.at(0).row);
        onEntry = Buttons();
    });
    // An entry row is the reverse of a group row: it can be edited and removed, but nothing can be
    // added to it.
    EXPECT_EQ(onEntry, (std::vector<bool>{false, true, true}));
    const GridRow* verifyRow = Group(rows, "Verify");
    ASSERT_NE(verifyRow, nullptr);
    EXPECT_EQ(verifyRow->data, Dialog::kGroupRow);
    ASSERT_EQ(verifyRow->children.size(), 1u);
    EXPECT_EQ(verifyRow->children[0].text, DictionaryName(kVerification));
    EXPECT_EQ(verifyRow->children[0].cell, kVerification);
    EXPECT_EQ(verifyRow->children[0].data, Dialog::kEntryRow);
    // The caller's set held "Verify" alone. The dialog added the other three groups to that same
    // object.
    EXPECT_EQ(NamesOf(profile), kGroups);  // normalised in place
}

TEST_F(ProfileEditorTest, PlusAddsAnEntryOnlyWhenTheEditorConfirms)
{
    const Ko::PropertySet profile;
    Make(profile);
    std::vector<GridRow> afterCancel, afterOk;
    std::vector<std::string> offered;
    Run([&] {
        AddEntry("Verify", kVerification, IDCANCEL);
        afterCancel = GridRows(Grid());
        AddEntry("Verify", kVerification, IDOK);
        afterOk = GridRows(Grid());
        // The typed text is a prefix of kVerification, which is already in the group by now. The
        // rows the picker lists are collected for the check that it no longer offers that UID.
        AddEntry("Verify", "1.2.840.10008.1", IDCANCEL, nullptr, &offered);
        ClickButton(Window(), IDOK);
    });
    EXPECT_TRUE(Group(afterCancel, "Verify")->children.empty());
    const GridRow* verify = Group(afterOk, "Verify");
    ASSERT_NE(verify, nullptr);
    ASSERT_EQ(verify->children.size(), 1u);
    EXPECT_EQ(verify->children[0].text, DictionaryName(kVerification));
    EXPECT_EQ(verify->children[0].cell, kVerification);
    // Read from the caller's own set, which shows that OK wrote the new entry straight into it.
    const Ko::PropertySet entry = Member(Member(profile, "Verify"), kVerification);
    ASSERT_TRUE(entry.Get());
    // Nothing was entered in the editor, so this single transfer syntax is what a new entry starts
    // with.
    EXPECT_EQ(StringsOf(entry.GetValue("Transfer")), std::vector<std::string>{"1.2.840.10008.1.2.1"});
    // Without this the count below would be zero for an empty list as well and prove nothing.
    EXPECT_FALSE(offered.empty());
    EXPECT_EQ(std::count(offered.begin(), offered.end(), std::string(kVerification)), 0);
}

TEST_F(ProfileEditorTest, EditWorksOnACopyAndMinusRemovesTheEntry)
{
    const Ko::PropertySet profile;
    Make(profile);
    std::vector<std::string> afterCancel, afterOk;
    // Starts at a value that cannot pass, so the check for 0 fails if the steps never get this
    // far.
    size_t leftAfterRemove = 99;
    Run([&] {
        AddEntry("Verify", kVerification, IDOK);
        // Looks the row up afresh on each call, so no row handle is kept across an edit that may
        // rebuild the grid.
        const auto entryRow = [&] { return Group(GridRows(Grid()), "Verify")->children.at(0).row; };
        // "..." then "-" on the transfer syntax and Cancel: the entry stays.
        for (UINT end : {IDCANCEL, IDOK}) {
            ClickGridRow(Grid(), entryRow());
            // Both rounds remove the transfer syntax. Cancel must leave ...1.2.1 in the profile,
            // while the second round adds ...1.2.5 before OK and must end with that one alone.
            WhenNested(Window(), [end](HWND editor, Ko::DialogHandle*) {
                const HWND grid = ItemOf(editor, Editor::kGridId)->GetSafeHwnd();
                ClickGridRow(grid, GridRows(grid).at(0).row);
                ClickButton(editor, Editor::kRemoveId);
                // Without a transfer syntax OK is refused; add one first.
                if (end == IDOK) {
                    // A third level of dialogs: the picker now opens from the editor, so the
                    // editor is the window to look past.
                    WhenNested(editor, [](HWND picker, Ko::DialogHandle*) {
                        TypeInto(picker, Picker::kEditId, "1.2.840.10008.1.2.5");
                        ClickButton(picker, IDOK);
                    });
                    ClickButton(editor, Editor::kAddId);
                }
                ClickButton(editor, end);
            });
            ClickButton(Window(), Dialog::kEditId);
            // The click on "..." returns after the editor has closed, so the profile already shows
            // the outcome of this round.
            const auto transfer =
                StringsOf(Member(Member(profile, "Verify"), kVerification).GetValue("Transfer"));
            (end == IDCANCEL ? afterCancel : afterOk) = transfer;
        }
        ClickGridRow(Grid(), entryRow());
        ClickButton(Window(), Dialog::kRemoveId);
        leftAfterRemove = Group(GridRows(Grid()), "Verify")->children.size();
        ClickButton(Window(), IDOK);
    });
    EXPECT_EQ(afterCancel, std::vector<std::string>{"1.2.840.10008.1.2.1"});
    EXPECT_EQ(afterOk, std::vector<std::string>{"1.2.840.10008.1.2.5"});
    EXPECT_EQ(leftAfterRemove, 0u);
    EXPECT_EQ(NamesOf(Member(profile, "Verify")).size(), 0u);
}

TEST_F(ProfileEditorTest, SelectProfileReplacesTheProfileFromTheMenu)
{
    const Ko::PropertySet profile;
    Make(profile);
    struct Choice {
        UINT command;
        size_t verify, query, retrieveAtLeast;
        bool moveModel;
    };
    // The columns are the command, the exact entry counts of "Verify" and "Query", the least count
    // of "Retrieve", and whether the Study Root MOVE model is among them. "Default" has it and
    // "VORir" does not.
    const Choice cases[] = {
        {0, 0, 0, 0, false},  // dismissed: the caller's empty profile stays
        {Dialog::kDefaultCommand, 1, 1, 3, true},
        {Dialog::kVorirCommand, 1, 1, 2, false},
        {Dialog::kResetCommand, 0, 0, 0, false},
    };
    std::vector<Ko::PropertySet> results;
    std::vector<std::vector<GridRow>> shown;
    Run([&] {
        for (const Choice& c : cases) {
            // The answer is queued before the click, because the menu hook takes it while the menu
            // opens.
            choices.push_back(c.command);
            ClickLink(Window(), Dialog::kLinkId);
            // Keeping the wrapper keeps the set alive after the next choice replaces it, so the
            // pointers compared at the end are still valid.
            results.push_back(Profile());
            shown.push_back(GridRows(Grid()));
        }
        // Enter on the focused link opens the same menu.
        CWnd* link = ItemOf(Window(), Dialog::kLinkId);
        link->GetWidget()->setFocus();
        // No choice is queued any more, so the hook answers 0 and the menu is dismissed. It is
        // still recorded, which makes five menus for the four cases.
        qm::test::PressKey(link->GetWidget(), Qt::Key_Return);
        ClickButton(Window(), IDOK);
    });
    ASSERT_EQ(menus.size(), std::size(cases) + 1);
    EXPECT_EQ(menus[0].items, (std::vector<std::pair<UINT, std::string>>{
                                  {101, "Default"}, {102, "VORir"}, {0, ""}, {200, "Reset"}}));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].command);
        const Ko::PropertySet& result = results[i];
        // Holds for Reset too: it empties the groups but does not remove them.
        EXPECT_EQ(NamesOf(result), kGroups);
        EXPECT_EQ(NamesOf(Member(result, "Verify")).size(), cases[i].verify);
        EXPECT_EQ(NamesOf(Member(result, "Query")).size(), cases[i].query);
        const auto retrieve = NamesOf(Member(result, "Retrieve"));
        EXPECT_GE(retrieve.size(), cases[i].retrieveAtLeast);
        EXPECT_EQ(std::count(retrieve.begin(), retrieve.end(), std::string("1.2.840.10008.5.1.4.1.2.2.2")),
                  cases[i].moveModel ? 1 : 0);
        // The grid shows the set the dialog holds now.
        EXPECT_EQ(Group(shown[i], "Store")->children.size(), NamesOf(Member(result, "Store")).size());
    }
    EXPECT_EQ(results[0].Get(), profile.Get());  // dismissing changed nothing
    // A built-in profile arrives as a new set, and the caller's object is not filled in.
    EXPECT_NE(results[1].Get(), profile.Get());
    EXPECT_GT(NamesOf(Member(results[1], "Store")).size(), 50u);
}

TEST_F(ProfileEditorTest, AnEntryOutsideTheDictionaryShowsNoNameAndItsUid)
{
    const Ko::PropertySet profile;
    Make(profile);
    std::vector<GridRow> rows;
    Run([&] {
        const Ko::PropertySet entry("1.9.9.9");
        entry.SetValue("Transfer", Strings({"1.2.840.10008.1.2.1"}));
        Ko::Variant value;
        Ko_InitVariantFromProps(&value, entry.Get());
        // The profile began empty, and "Store" exists here because the dialog has added the groups
        // by the time the steps run. The entry goes in behind the dialog's back, so the grid does
        // not know of it yet.
        Member(profile, "Store").SetValue("1.9.9.9", value);
        // The host's activation notice refreshes the page.
        Ko::Dialogs::PageNotification notice{};
        notice.header.hwndFrom = owner.GetSafeHwnd();
        notice.header.code = Ko::Dialogs::PageNotificationCode;
        // SendMessage returns after the page has handled the notice, so the rows can be read at
        // once. No button is clicked afterwards, and Run cancels the dialog.
        SendMessage(Window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
        rows = GridRows(Grid());
    });
    const GridRow* store = Group(rows, "Store");
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->children.size(), 1u);
    EXPECT_EQ(store->children[0].text, "");
    EXPECT_EQ(store->children[0].cell, "1.9.9.9");
}

TEST_F(ProfileEditorTest, AsAPagePlusAndEditHandTheEntryToTheHost)
{
    const Ko::PropertySet profile;
    Make(profile);
    Host host;
    ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    // Shown as a child page instead of through Run, so there is no modal loop and the steps are
    // plain statements of the test.
    const HWND page = dialog->CreateChild(host.GetSafeHwnd());
    ASSERT_NE(page, nullptr);
    CWnd::FromHandle(page)->MoveWindow(0, 0, 560, 360);
    // A page has no OK button of its own.
    EXPECT_EQ(ItemOf(page, IDOK), nullptr);
    const HWND grid = ItemOf(page, Dialog::kGridId)->GetSafeHwnd();
    ClickGridRow(grid, Group(GridRows(grid), "Verify")->row);
    // The page is not modal itself, so the owner window merely fills the place of the window to
    // look past. One wait is enough, because the host takes the request and no editor follows the
    // picker.
    WhenNested(owner.GetSafeHwnd(), [](HWND picker, Ko::DialogHandle*) {
        TypeInto(picker, Picker::kEditId, kVerification);
        ClickButton(picker, IDOK);
    });
    ClickButton(page, Dialog::kAddId);
    // Nothing was added by the page itself: the host took the entry.
    EXPECT_TRUE(Member(profile, "Verify").GetCount() == 0);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_TRUE(Ko::SameId(host.requests[0].first, Ko::Dialogs::AbstractSyntaxPage));
    EXPECT_EQ(host.requests[0].second, kVerification);

    // From here the test plays the host's part: it stores the finished entry in the shared
    // profile, then sends the notice that makes the page show it.
    const Ko::PropertySet entry(kVerification);
    entry.SetValue("Transfer", Strings({"1.2.840.10008.1.2"}));
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, entry.Get());
    Member(profile, "Verify").SetValue(kVerification, value);
    Ko::Dialogs::PageNotification notice{};
    notice.header.hwndFrom = host.GetSafeHwnd();
    notice.header.code = Ko::Dialogs::PageNotificationCode;
    SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
    ClickGridRow(grid, Group(GridRows(grid), "Verify")->children.at(0).row);
    ClickButton(page, Dialog::kEditId);
    ASSERT_EQ(host.requests.size(), 2u);
    EXPECT_TRUE(Ko::SameId(host.requests[1].first, Ko::Dialogs::AbstractSyntaxPage));
    EXPECT_EQ(host.requests[1].second, kVerification);
    // Edit as well only sends a request, so the stored entry keeps the transfer syntax it was
    // given above.
    EXPECT_EQ(StringsOf(Member(Member(profile, "Verify"), kVerification).GetValue("Transfer")),
              std::vector<std::string>{"1.2.840.10008.1.2"});
    // The page goes before its parent, and both windows are gone before `host` leaves scope and
    // TearDown releases the dialog.
    CWnd::FromHandle(page)->DestroyWindow();
    host.DestroyWindow();
}

}  // namespace service_profile_dialog_test
