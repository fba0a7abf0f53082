// CFontDialog: the font chooser over a non-native QFontDialog. It starts
// from the caller's LOGFONT and, on IDOK only, writes the chosen face,
// pixel height (as a negative height), weight, italic, underline and
// strike-out back into it; the record's other fields stay as they were.
#pragma once

#include <functional>

#include "platform/ui/gdi_types.h"

class CWnd;
class QFontDialog;

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;

class CFontDialog {
public:
    // The LOGFONT is copied; GetLogFont answers the chosen one after IDOK.
    explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                         CWnd* parent = nullptr);
    virtual ~CFontDialog() = default;

    virtual INT_PTR DoModal();
    const LOGFONT& GetLogFont() const { return m_font; }
    DWORD GetFlags() const { return m_flags; }

private:
    LOGFONT m_font{};
    DWORD m_flags;
    CWnd* m_parent;
};

namespace qm::platform::ui {
// Runs in place of showing the dialog when set (tests): it gets the dialog
// ready to show, may pick a font and ends it with accept() or reject().
// Empty restores showing.
void SetFontDialogHook(std::function<void(QFontDialog&)> hook);
}  // namespace qm::platform::ui
