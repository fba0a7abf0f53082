#include "menu_owner_draw.h"

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWidgetAction>

#include <algorithm>

#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/menu.h"
#include "platform/ui/owner_draw_items.h"

namespace {

// The item's face. It takes no mouse input, so the menu itself sees the
// pointer over the item: hovering makes it the active action and a click
// chooses it, as for any other item.
class OwnerDrawnFace : public QWidget {
public:
    OwnerDrawnFace(QMenu* menu, QAction* action, CWnd* owner, UINT id, UINT flags, ULONG_PTR data)
        : QWidget(menu), m_menu(menu), m_action(action), m_owner(owner), m_id(id), m_flags(flags), m_data(data)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_MENU;
        measure.itemID = id;
        measure.itemData = data;
        if (owner && owner->GetSafeHwnd())
            owner->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
        // An owner that does not answer still leaves a selectable item.
        setFixedSize(std::max<int>(static_cast<int>(measure.itemWidth), 16),
                     std::max<int>(static_cast<int>(measure.itemHeight), 8));
        QObject::connect(menu, &QMenu::hovered, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage image(size(), QImage::Format_RGB32);
        const COLORREF back = GetSysColor(COLOR_MENU);
        image.fill(QColor(GetRValue(back), GetGValue(back), GetBValue(back)));
        if (m_owner && m_owner->GetSafeHwnd()) {
            CDC dc;
            dc.AttachImage(&image);
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_MENU;
            item.itemID = m_id;
            item.itemAction = ODA_DRAWENTIRE;
            if (m_menu && m_menu->activeAction() == m_action)
                item.itemState |= ODS_SELECTED;
            if (m_flags & MF_GRAYED)
                item.itemState |= ODS_GRAYED;
            if (m_flags & MF_DISABLED)
                item.itemState |= ODS_DISABLED;
            if (m_flags & MF_CHECKED)
                item.itemState |= ODS_CHECKED;
            item.hDC = dc.GetSafeHdc();
            item.rcItem = RECT{0, 0, width(), height()};
            item.itemData = m_data;
            m_owner->SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
            dc.DetachImage();
        }
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }

private:
    QPointer<QMenu> m_menu;
    QAction* m_action;
    CWnd* m_owner;
    UINT m_id;
    UINT m_flags;
    ULONG_PTR m_data;
};

}  // namespace

void qm::platform::ui::detail::AddOwnerDrawnItem(QMenu* menu, CWnd* owner, UINT id, UINT flags, ULONG_PTR data)
{
    auto* action = new QWidgetAction(menu);
    action->setData(id);
    action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    action->setDefaultWidget(new OwnerDrawnFace(menu, action, owner, id, flags, data));
    menu->addAction(action);
}
