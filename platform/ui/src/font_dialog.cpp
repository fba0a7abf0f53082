/*
 * Lets the user pick a font in Qt's font dialog and exchanges it as a LOGFONT. DoModal turns the
 * stored record into a QFont, runs the dialog or the hook set in its place, and writes the choice
 * back into the same record. Cancelling leaves the record as it was.
 */
#include "platform/ui/font_dialog.h"

#include <QFontDialog>
#include <QFontInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi_object_data.h"
#include "platform/codepage.h"
#include "platform/ui/modal_stacking.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace {

std::function<void(QFontDialog&)>& FontDialogHook()
{
    static std::function<void(QFontDialog&)> hook;
    return hook;
}

// A font sized in pixels reports a point size of -1, so its pixel size is used directly. Otherwise
// 12 points give 16 pixels, and the result is at least 1.
int PixelHeight(const QFont& font)
{
    if (font.pointSizeF() <= 0)
        return std::max(1, font.pixelSize());
    return std::max(1, static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0)));
}

}  // namespace

CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, CWnd* parent) : m_flags(flags), m_parent(parent)
{
    if (initial != nullptr)
        m_font = *initial;
    // The caller's face name may fill the whole array, so its last byte is forced to a terminator.
    m_font.lfFaceName[LF_FACESIZE - 1] = '\0';
}

INT_PTR CFontDialog::DoModal()
{
    qm::platform::ui::EnsureApplication();
    QWidget* owner = m_parent != nullptr && ::IsWindow(m_parent->GetSafeHwnd()) ? m_parent->GetWidget() : nullptr;
    // The dialog lists sizes in points: the record's pixels at 96 dots per inch.
    QFont start = qm::ui::MakeQFont(m_font, 1.0);
    // The reverse of PixelHeight: 16 pixels are shown as 12 points.
    start.setPointSizeF(start.pixelSize() * 72.0 / 96.0);
    QFontDialog dialog(owner);
    // The Qt dialog is the same everywhere, so tests see what users see.
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    dialog.setCurrentFont(start);
    qm::platform::ui::KeepModalAboveStayOnTopWindows(&dialog);
    if (FontDialogHook())
        FontDialogHook()(dialog);
    else
        dialog.exec();
    if (dialog.result() != QDialog::Accepted)
        return IDCANCEL;
    const QFont chosen = dialog.selectedFont();
    // A Windows face shown under its local namesake keeps its own name
    // unless another family was picked.
    if (chosen.family() != start.family()) {
        const QByteArray face = chosen.family().toUtf8();
        // The name is cut to leave one byte free, and clearing the array first makes that byte the
        // terminator.
        const size_t length =
            qm::platform::Utf8TruncatedLength(std::string_view(face.constData(), face.size()), LF_FACESIZE - 1);
        std::memset(m_font.lfFaceName, 0, sizeof m_font.lfFaceName);
        std::memcpy(m_font.lfFaceName, face.constData(), length);
    }
    // A negative height means character height without internal leading, which matches a font's
    // point size.
    m_font.lfHeight = -PixelHeight(chosen);
    m_font.lfWeight = std::clamp(static_cast<int>(chosen.weight()), 100, 900);
    m_font.lfItalic = chosen.italic() ? 1 : 0;
    m_font.lfUnderline = chosen.underline() ? 1 : 0;
    m_font.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
    return IDOK;
}

void qm::platform::ui::SetFontDialogHook(std::function<void(QFontDialog&)> hook)
{
    FontDialogHook() = std::move(hook);
}
