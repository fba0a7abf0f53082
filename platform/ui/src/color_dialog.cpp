/*
 * Runs Qt's color dialog behind a Windows-style modal call and converts between COLORREF and
 * QColor. DoModal starts from the stored color and replaces it only when the dialog is accepted. A
 * hook shared by the whole program can stand in for exec() and drive the dialog itself.
 */
#include "platform/ui/color_dialog.h"

#include <QColorDialog>

#include "platform/ui/modal_stacking.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace {

std::function<void(QColorDialog&)>& Hook()
{
    static std::function<void(QColorDialog&)> hook;
    return hook;
}

}  // namespace

// Drops the top byte, which holds no color part: 0x01FF8040 is kept as 0x00FF8040, that is red
// 0x40, green 0x80 and blue 0xFF.
CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : m_color(initial & 0x00FFFFFFu), m_flags(flags), m_parent(parent)
{
}

INT_PTR CColorDialog::DoModal()
{
    qm::platform::ui::EnsureApplication();
    QWidget* owner = m_parent != nullptr && ::IsWindow(m_parent->GetSafeHwnd()) ? m_parent->GetWidget() : nullptr;
    QColorDialog dialog(owner);
    // The Qt dialog is the same everywhere, so tests see what users see.
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    dialog.setCurrentColor(QColor(GetRValue(m_color), GetGValue(m_color), GetBValue(m_color)));
    qm::platform::ui::KeepModalAboveStayOnTopWindows(&dialog);
    // A hook must accept the dialog for DoModal to return IDOK; a dialog it leaves untouched
    // counts as cancelled.
    if (Hook())
        Hook()(dialog);
    else
        dialog.exec();
    if (dialog.result() != QDialog::Accepted)
        return IDCANCEL;
    const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    m_color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return IDOK;
}

void qm::platform::ui::SetColorDialogHook(std::function<void(QColorDialog&)> hook)
{
    // An empty function brings exec() back.
    Hook() = std::move(hook);
}
