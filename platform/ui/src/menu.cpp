#include "platform/ui/menu.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "guest_layer.h"
#include "menu_owner_draw.h"
#include "platform/ui/ui_application.h"
#include "platform/win_error.h"

namespace {

struct Item {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    HMENU sub = nullptr;
    ULONG_PTR data = 0;  // an owner-drawn item's item data
};

struct MenuData {
    bool popup = true;
    std::vector<Item> items;
    UINT defaultItem = static_cast<UINT>(-1);
    CMenu view;  // what FromHandle gives
};

// Menus are numbers in one table, so a destroyed menu's handle is refused.
struct Table {
    std::map<uintptr_t, std::unique_ptr<MenuData>> menus;
    uintptr_t next = 0x20000;
};

Table& table()
{
    static Table t;
    return t;
}

MenuData* Find(HMENU menu)
{
    auto it = table().menus.find(reinterpret_cast<uintptr_t>(menu));
    return it == table().menus.end() ? nullptr : it->second.get();
}

HMENU Make(bool popup)
{
    const uintptr_t handle = table().next;
    table().next += 2;
    auto data = std::make_unique<MenuData>();
    data->popup = popup;
    data->view.m_hMenu = reinterpret_cast<HMENU>(handle);
    table().menus.emplace(handle, std::move(data));
    return reinterpret_cast<HMENU>(handle);
}

void Destroy(HMENU menu)
{
    MenuData* data = Find(menu);
    if (!data)
        return;
    for (const Item& item : data->items)
        if (item.sub)
            Destroy(item.sub);
    data->view.m_hMenu = nullptr;
    table().menus.erase(reinterpret_cast<uintptr_t>(menu));
}

// The item named by position or by command (searched through submenus).
Item* Locate(HMENU menu, UINT which, UINT flags, MenuData** owner = nullptr, size_t* index = nullptr)
{
    MenuData* data = Find(menu);
    if (!data)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (which >= data->items.size())
            return nullptr;
        if (owner)
            *owner = data;
        if (index)
            *index = which;
        return &data->items[which];
    }
    for (size_t i = 0; i < data->items.size(); ++i) {
        Item& item = data->items[i];
        if (!item.sub && !(item.flags & MF_SEPARATOR) && item.id == which) {
            if (owner)
                *owner = data;
            if (index)
                *index = i;
            return &item;
        }
        if (item.sub)
            if (Item* found = Locate(item.sub, which, flags, owner, index))
                return found;
    }
    return nullptr;
}

Item MakeItem(UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    Item item;
    item.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP)
        item.sub = reinterpret_cast<HMENU>(idOrPopup);
    else
        item.id = static_cast<UINT>(idOrPopup);
    if (flags & MF_OWNERDRAW)
        item.data = reinterpret_cast<ULONG_PTR>(text);  // the item data, as Windows takes it
    else if (text && !(flags & MF_SEPARATOR))
        item.text = text;
    return item;
}

qm::platform::ui::MenuChoiceHook& hook()
{
    static qm::platform::ui::MenuChoiceHook h;
    return h;
}

// Windows' "\t" separates the shortcut text; Qt shows it the same way.
void Fill(QMenu* menu, HMENU handle, CWnd* owner)
{
    MenuData* data = Find(handle);
    if (!data)
        return;
    for (size_t i = 0; i < data->items.size(); ++i) {
        const Item& item = data->items[i];
        if (item.flags & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        const QString text = QString::fromUtf8(item.text.c_str());
        if (item.sub) {
            QMenu* sub = menu->addMenu(text);
            sub->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            Fill(sub, item.sub, owner);
            continue;
        }
        if (item.flags & MF_OWNERDRAW) {
            qm::platform::ui::detail::AddOwnerDrawnItem(menu, owner, item.id, item.flags, item.data);
            continue;
        }
        QAction* action = menu->addAction(text);
        action->setData(item.id);
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        action->setCheckable((item.flags & MF_CHECKED) != 0);
        action->setChecked((item.flags & MF_CHECKED) != 0);
        if (data->defaultItem == i) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
        }
    }
}

// Command-UI updates for a popup and, as Windows does when they open, its submenus.
void InitPopups(CWnd* owner, HMENU menu, UINT index)
{
    if (!owner || !Find(menu))
        return;
    owner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELONG(index, 0));
    MenuData* data = Find(menu);
    if (!data)
        return;
    const std::vector<Item> items = data->items;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].sub)
            InitPopups(owner, items[i].sub, static_cast<UINT>(i));
}

}  // namespace

void qm::platform::ui::SetMenuChoiceHook(MenuChoiceHook h)
{
    hook() = std::move(h);
}

CMenu::~CMenu()
{
    if (m_hMenu && !m_temporary)
        DestroyMenu();
}

BOOL CMenu::CreateMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = Make(false);
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = Make(true);
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu || !Find(m_hMenu))
        return FALSE;
    Destroy(m_hMenu);
    m_hMenu = nullptr;
    return TRUE;
}

BOOL CMenu::Attach(HMENU menu)
{
    if (m_hMenu || !Find(menu))
        return FALSE;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    MenuData* data = Find(menu);
    if (!data)
        return nullptr;
    data->view.m_temporary = true;
    return &data->view;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    MenuData* data = Find(m_hMenu);
    if (!data || ((flags & MF_POPUP) && !Find(reinterpret_cast<HMENU>(idOrPopup))))
        return FALSE;
    data->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    MenuData* data = Find(m_hMenu);
    if (!data || ((flags & MF_POPUP) && !Find(reinterpret_cast<HMENU>(idOrPopup))))
        return FALSE;
    MenuData* owner = data;
    size_t index = data->items.size();  // a position past the end appends
    if (!(flags & MF_BYPOSITION)) {
        if (!Locate(m_hMenu, position, flags, &owner, &index))
            return FALSE;
    } else if (position < data->items.size()) {
        index = position;
    }
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    Item* item = Locate(m_hMenu, position, flags);
    if (!item)
        return FALSE;
    *item = MakeItem(flags, idOrPopup, text);
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(m_hMenu, position, flags, &owner, &index))
        return FALSE;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    Item* item = Locate(m_hMenu, position, flags, &owner, &index);
    if (!item)
        return FALSE;
    const HMENU sub = item->sub;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (sub)
        Destroy(sub);
    return TRUE;
}

UINT CMenu::CheckMenuItem(UINT which, UINT check)
{
    Item* item = Locate(m_hMenu, which, check);
    if (!item)
        return MF_ERROR;
    const UINT old = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

UINT CMenu::EnableMenuItem(UINT which, UINT enable)
{
    Item* item = Locate(m_hMenu, which, enable);
    if (!item)
        return MF_ERROR;
    const UINT old = item->flags & (MF_GRAYED | MF_DISABLED);
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT which, UINT flags)
{
    MenuData* data = Find(m_hMenu);
    if (!data)
        return FALSE;
    bool found = false;
    for (size_t i = 0; i < data->items.size(); ++i) {
        Item& item = data->items[i];
        const UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : item.id;
        if (item.sub || (item.flags & MF_SEPARATOR) || key < first || key > last)
            continue;
        item.flags &= ~MF_CHECKED;
        if (key == which) {
            item.flags |= MF_CHECKED | MF_RADIOCHECK;
            found = true;
        }
    }
    return found;
}

int CMenu::GetMenuItemCount() const
{
    MenuData* data = Find(m_hMenu);
    return data ? static_cast<int>(data->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const
{
    MenuData* data = Find(m_hMenu);
    if (!data || position < 0 || static_cast<size_t>(position) >= data->items.size())
        return 0;
    const Item& item = data->items[static_cast<size_t>(position)];
    return item.sub ? static_cast<UINT>(-1) : item.id;
}

UINT CMenu::GetMenuState(UINT which, UINT flags) const
{
    const Item* item = Locate(m_hMenu, which, flags);
    if (!item)
        return MF_ERROR;
    UINT state = item->flags & ~MF_POPUP;
    if (item->sub) {
        // A submenu's state carries its item count in the high byte.
        const MenuData* sub = Find(item->sub);
        state = (state & 0xFF) | MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
    }
    return state;
}

int CMenu::GetMenuString(UINT which, CString& text, UINT flags) const
{
    const Item* item = Locate(m_hMenu, which, flags);
    text = item ? CString(item->text) : CString();
    return text.GetLength();
}

CMenu* CMenu::GetSubMenu(int position) const
{
    MenuData* data = Find(m_hMenu);
    if (!data || position < 0 || static_cast<size_t>(position) >= data->items.size())
        return nullptr;
    return FromHandle(data->items[static_cast<size_t>(position)].sub);
}

BOOL CMenu::SetDefaultItem(UINT which, BOOL byPosition)
{
    MenuData* data = Find(m_hMenu);
    if (!data)
        return FALSE;
    if (which == static_cast<UINT>(-1)) {
        data->defaultItem = which;
        return TRUE;
    }
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(m_hMenu, which, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner, &index) || owner != data)
        return FALSE;
    data->defaultItem = static_cast<UINT>(index);
    return TRUE;
}

namespace {

// A guest's popup menu as a copy in the host's table, item by item (an
// owner-drawn item goes as its text); null when the host cannot make one.
HMENU CopyToHost(const qm::platform::WindowResolver* host, HMENU menu, std::vector<HMENU>& made)
{
    MenuData* data = Find(menu);
    HMENU copy = data ? host->createPopupMenu() : nullptr;
    if (!copy)
        return nullptr;
    made.push_back(copy);
    for (const Item& item : data->items) {
        const UINT flags = item.flags & ~(MF_OWNERDRAW | MF_POPUP);
        if (item.sub) {
            HMENU sub = CopyToHost(host, item.sub, made);
            if (!sub)
                return nullptr;
            host->appendMenu(copy, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), item.text.c_str());
        } else {
            host->appendMenu(copy, flags, item.id, item.text.c_str());
        }
    }
    return copy;
}

// The choice of a guest's popup menu made through the host's record (its
// menu hook answers in tests); false when this copy is no guest.
bool ChooseThroughHost(HMENU menu, UINT flags, int x, int y, CWnd* owner, UINT* chosen)
{
    const qm::platform::WindowResolver* host = qm::platform::ui::detail::HostWindowSystem();
    if (!host || host->size < offsetof(qm::platform::WindowResolver, destroyMenu) + sizeof(host->destroyMenu) ||
        !host->createPopupMenu || !host->appendMenu || !host->trackPopupMenu || !host->destroyMenu)
        return false;
    std::vector<HMENU> made;
    HMENU copy = CopyToHost(host, menu, made);
    *chosen = copy ? static_cast<UINT>(host->trackPopupMenu(copy, (flags | TPM_RETURNCMD | TPM_NONOTIFY), x, y,
                                                            owner->GetSafeHwnd()))
                   : 0;
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        host->destroyMenu(*it);
    return true;
}

}  // namespace

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT)
{
    if (!Find(m_hMenu) || !owner || !owner->GetSafeHwnd()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    InitPopups(owner, m_hMenu, 0);
    UINT chosen = 0;
    if (ChooseThroughHost(m_hMenu, flags, x, y, owner, &chosen)) {
        // chosen is the host's answer
    } else if (hook()) {
        chosen = hook()(*this);
    } else {
        qm::platform::ui::EnsureApplication();
        QMenu menu;
        Fill(&menu, m_hMenu, owner);
        QPoint at(x, y);
        const QSize size = menu.sizeHint();
        if (flags & TPM_RIGHTALIGN)
            at.rx() -= size.width();
        else if (flags & TPM_CENTERALIGN)
            at.rx() -= size.width() / 2;
        if (flags & TPM_BOTTOMALIGN)
            at.ry() -= size.height();
        else if (flags & TPM_VCENTERALIGN)
            at.ry() -= size.height() / 2;
        if (QAction* action = menu.exec(at))
            chosen = action->data().toUInt();
    }
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && !(flags & TPM_NONOTIFY))
        owner->PostMessage(WM_COMMAND, MAKELONG(chosen, 0), 0);
    return chosen != 0;
}

// Command UI

void CCmdUI::Enable(BOOL on)
{
    if (m_pMenu)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    else if (m_pOther)
        m_pOther->EnableWindow(on);
}

void CCmdUI::SetCheck(int check)
{
    if (m_pMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetRadio(BOOL on)
{
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR text)
{
    if (m_pMenu) {
        const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                            m_nID, text);
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CWnd* target)
{
    return target ? target->RunUpdateCommandUI(this) : FALSE;
}
