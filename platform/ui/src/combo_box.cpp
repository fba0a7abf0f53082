/*
 * Presents a QComboBox through the Windows combo box calls, with Windows return values and
 * notifications. Creation connects the Qt signals to the parent; the other methods look the widget
 * up on each call and fail or do nothing when it is not a combo box. Items carry a text, a program
 * value and, when owner-drawn, a height, so insertion ends by measuring the item and deletion
 * begins by announcing it. Text searches and text sorting work on a copied list of the item texts.
 */
#include "platform/ui/combo_box.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include "combo_owner_draw.h"
#include "control_support.h"
#include "platform/ui/window_map.h"

using namespace qm::platform::ui::detail;

namespace {

QComboBox* Combo(const CWnd* w)
{
    return qobject_cast<QComboBox*>(w->GetWidget());
}

QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

}  // namespace

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateNamed(style, rect, parent, id, "ComboBox");
}

BOOL CComboBox::CreateNamed(DWORD style, const RECT& rect, CWnd* parent, UINT id, const char* className)
{
    auto* combo = new QComboBox;
    // The low two bits hold the combo box kind; anything but CBS_DROPDOWNLIST gets an edit field.
    combo->setEditable((style & 0x3) != CBS_DROPDOWNLIST);
    // Otherwise Qt would add typed text to the list when Enter is pressed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (!CreateOverWidget(combo, style, rect, parent, id, className))
        return FALSE;
    if (IsOwnerDrawn())
        InstallOwnerDrawDelegate(this, combo);
    // A combo box's height on Windows includes its dropped list; what shows,
    // and what GetWindowRect reports, is the selection field, owner-drawn or
    // not. A field as tall as the list would paint its item in the middle,
    // under the controls below it.
    combo->setMaximumHeight(combo->sizeHint().height());
    // Qt emits activated for the user's choice, not for setCurrentIndex(), so SetCurSel sends no
    // CBN_SELCHANGE.
    QObject::connect(combo, &QComboBox::activated, internals(), [this](int) { NotifyCommand(this, CBN_SELCHANGE); });
    // Program tests find a box by its control id, as an edit field, whatever
    // item it shows.
    using qm::platform::ui::WindowMapEntry;
    qm::platform::ui::RegisterWindowMapSource(this, "combos", [this](std::vector<WindowMapEntry>& out) {
        CString text;
        text.Format("%d", GetDlgCtrlID());
        CRect client;
        GetClientRect(&client);
        out.push_back({text, client, IsWindowEnabled() != FALSE, false});
    });
    // textEdited likewise leaves out text set by the program.
    if (combo->isEditable())
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, internals(),
                         [this](const QString&) { NotifyCommand(this, CBN_EDITCHANGE); });
    return TRUE;
}

int CComboBox::AddString(LPCTSTR text)
{
    QComboBox* combo = Combo(this);
    if (!combo)
        return CB_ERR;
    int index = combo->count();
    // Without CBS_SORT the item goes to the end. An owner-drawn box without CBS_HASSTRINGS is
    // ordered by the program's comparison, not by text.
    if (GetStyle() & CBS_SORT)
        index = IsOwnerDrawn() && !(GetStyle() & CBS_HASSTRINGS) ? PlaceByCompare(text)
                                                                 : SortedIndex(Items(combo), ToQt(text));
    return InsertString(index, text);
}

int CComboBox::InsertString(int index, LPCTSTR text)
{
    QComboBox* combo = Combo(this);
    if (!combo || index > combo->count())
        return CB_ERR;
    // A negative index appends; one equal to the count does too, and a larger one was refused
    // above.
    if (index < 0)
        index = combo->count();
    // Qt may select the first item to arrive and overwrite the edit text, so text and selection
    // are noted before the insertion.
    const QString keep = combo->isEditable() ? combo->currentText() : QString();
    // The selection follows its item: with 2 selected, inserting at 1 or 2 makes it 3, and
    // inserting at 3 leaves it at 2.
    const int selected = combo->currentIndex();
    combo->insertItem(index, ToQt(text), QVariant::fromValue<qulonglong>(0));
    // Windows keeps an empty selection when items arrive.
    combo->setCurrentIndex(selected < 0 ? -1 : (selected >= index ? selected + 1 : selected));
    if (combo->isEditable() && selected < 0)
        combo->setEditText(keep);
    // Comes last because the height is stored on the item, which must exist by then.
    Measure(index, text);
    return index;
}

int CComboBox::DeleteString(UINT index)
{
    QComboBox* combo = Combo(this);
    if (!combo || static_cast<int>(index) >= combo->count())
        return CB_ERR;
    // The WM_DELETEITEM handler may destroy the control or change the list, so both are checked
    // again before the item is removed.
    const ControlWatch watch(this);
    AnnounceDelete(static_cast<int>(index));
    if (watch.Gone() || static_cast<int>(index) >= combo->count())
        return CB_ERR;
    combo->removeItem(static_cast<int>(index));
    return combo->count();
}

void CComboBox::ResetContent()
{
    QComboBox* combo = Combo(this);
    if (!combo)
        return;
    const ControlWatch watch(this);
    // Each item is announced while the list is still whole; clear() comes after.
    for (int i = combo->count() - 1; i >= 0 && !watch.Gone(); --i)
        AnnounceDelete(i);
    if (!watch.Gone())
        combo->clear();
}

int CComboBox::GetCount() const
{
    QComboBox* combo = Combo(this);
    return combo ? combo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    QComboBox* combo = Combo(this);
    return combo && combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    QComboBox* combo = Combo(this);
    if (!combo)
        return CB_ERR;
    // An index out of range, -1 included, clears the selection and still returns CB_ERR.
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

int CComboBox::GetLBText(int index, CString& text) const
{
    QComboBox* combo = Combo(this);
    if (!combo || index < 0 || index >= combo->count()) {
        text.Empty();
        return CB_ERR;
    }
    text = FromQt(combo->itemText(index));
    return text.GetLength();
}

int CComboBox::GetLBTextLen(int index) const
{
    CString text;
    return GetLBText(index, text);
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    QComboBox* combo = Combo(this);
    if (!combo || index < 0 || index >= combo->count())
        return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(combo->itemData(index).toULongLong());
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    QComboBox* combo = Combo(this);
    if (!combo || index < 0 || index >= combo->count())
        return CB_ERR;
    // Kept under Qt's default user role, apart from the height under kItemHeightRole.
    combo->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

// Matches the beginning of an item's text; the search starts after the given index and wraps round
// (see FindText).
int CComboBox::FindString(int after, LPCTSTR text) const
{
    QComboBox* combo = Combo(this);
    return combo ? FindText(Items(combo), after, ToQt(text), false) : CB_ERR;
}

int CComboBox::FindStringExact(int after, LPCTSTR text) const
{
    QComboBox* combo = Combo(this);
    return combo ? FindText(Items(combo), after, ToQt(text), true) : CB_ERR;
}

// Keeps the current selection when nothing matches, unlike SetCurSel with a bad index.
int CComboBox::SelectString(int after, LPCTSTR text)
{
    const int index = FindString(after, text);
    return index < 0 ? CB_ERR : SetCurSel(index);
}

void CComboBox::ShowDropDown(BOOL show)
{
    if (QComboBox* combo = Combo(this)) {
        if (show)
            combo->showPopup();
        else
            combo->hidePopup();
    }
}

BOOL CComboBox::GetDroppedState() const
{
    QComboBox* combo = Combo(this);
    return combo && combo->view() && combo->view()->isVisible();
}

BOOL CComboBox::CreateInPlaceOf(const CREATESTRUCT& cs)
{
    const CRect rect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    CWnd* parent = CWnd::FromHandle(cs.hwndParent);
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu));
    return Create(static_cast<DWORD>(cs.style), rect, parent, id);
}
