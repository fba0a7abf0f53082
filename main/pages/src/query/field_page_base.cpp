/*
 * Common base of the entry pages: it hides the header, translates the window, converts dialog
 * units to pixels and passes messages to the screen that hosts the list.
 */
#include "pages/field_page_base.h"

#include "controls/color_static.h"
#include "controls/scrollable_options_list.h"
#include "utility_ui/window_translation.h"

CFieldPage_BASE::CFieldPage_BASE(UINT templateId, CWnd* parent, int32_t fieldKey)
    : COCTRLPScrollableOptionsDialog(templateId, parent), m_fieldKey(fieldKey)
{
    hideHeader = TRUE;
}

void CFieldPage_BASE::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts("", "");
}

BOOL CFieldPage_BASE::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    return TRUE;
}

// The direct parent is the options list, so the host is normally one level above it; a parent
// without a parent is returned itself.
CWnd* CFieldPage_BASE::GetHostPage()
{
    CWnd* parent = GetParent();
    if (!parent)
        return nullptr;
    CWnd* second = parent->GetParent();
    return second ? second : parent;
}

// Posted, not sent, so the host acts after the page's current handler has returned.
void CFieldPage_BASE::PostToHost(UINT message)
{
    if (CWnd* host = GetHostPage())
        host->PostMessage(message, 0, 0);
}

CRect CFieldPage_BASE::Units(int left, int top, int width, int height)
{
    CRect rect(left, top, left + width, top + height);
    MapDialogRect(rect);
    return rect;
}

// Needs an existing window, because the units are mapped through its dialog font.
void CFieldPage_BASE::SizePage(int rows, int widthUnits)
{
    const CRect size = Units(0, 0, widthUnits, rows * kRowUnits + 2);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

void CFieldPage_BASE::EnableCaption(COCTRLPColorStatic& caption, BOOL enable)
{
    if (caption.GetSafeHwnd())
        caption.EnableWindow(enable);
}
