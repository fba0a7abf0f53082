#include "utility_ui/control_position_manager.h"

#include "platform/ui/wnd.h"

namespace {

bool IsLive(const CWnd* window)
{
    return window != nullptr && IsWindow(window->GetSafeHwnd());
}

// The window's rectangle in its parent's client coordinates.
CRect RectInParent(const CWnd* window, const CWnd* parent)
{
    CRect rect;
    window->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    return rect;
}

}  // namespace

COWPControlPositionManager::~COWPControlPositionManager()
{
    RemoveAll();
}

void COWPControlPositionManager::Add(CWnd* control, uint64_t flags, int64_t offset, CWnd* reference, double factor)
{
    if (control == nullptr)
        return;
    m_entries.Add(tagOWPControlPositionEntry{control, flags, reference, offset, factor});
}

void COWPControlPositionManager::Apply(CWnd* parent, bool invalidate, bool erase)
{
    if (!IsLive(parent))
        return;
    CRect area;
    parent->GetClientRect(&area);
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        PositionControl(parent, area, &m_entries[i], invalidate, erase);
}

void COWPControlPositionManager::ApplyTo(CWnd* parent, CWnd* control, bool invalidate, bool erase)
{
    if (!IsLive(parent) || !IsLive(control))
        return;
    CRect area;
    parent->GetClientRect(&area);
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
        const tagOWPControlPositionEntry& entry = m_entries[i];
        if (entry.control != nullptr && entry.control->GetSafeHwnd() == control->GetSafeHwnd())
            PositionControl(parent, area, &entry, invalidate, erase);
    }
}

void COWPControlPositionManager::Remove(CWnd* control)
{
    for (INT_PTR i = m_entries.GetSize() - 1; i >= 0; --i) {
        if (m_entries[i].control == control)
            m_entries.RemoveAt(i);
    }
}

void COWPControlPositionManager::RemoveAll()
{
    m_entries.RemoveAll();
}

void COWPControlPositionManager::PositionControl(CWnd* parent, const CRect& area,
                                                 const tagOWPControlPositionEntry* entry, bool invalidate,
                                                 bool erase)
{
    if (entry == nullptr || !IsLive(parent) || !IsLive(entry->control))
        return;
    const CRect current = RectInParent(entry->control, parent);
    CRect reference;
    const bool haveReference = IsLive(entry->reference);
    if (haveReference)
        reference = RectInParent(entry->reference, parent);
    const CRect placed = OWPApplyControlPositionRules(entry->flags, entry->offset, entry->factor, area.Width(),
                                                      area.Height(), current, haveReference ? &reference : nullptr);
    entry->control->SetWindowPos(nullptr, placed.left, placed.top, placed.Width(), placed.Height(),
                                 SWP_NOZORDER);
    if (invalidate)
        entry->control->Invalidate(erase ? TRUE : FALSE);
}
