// CColorDialog: the colour chooser over a non-native QColorDialog. It starts
// from the colour given (with CC_RGBINIT) and answers IDOK with the chosen
// colour in GetColor, IDCANCEL otherwise.
#pragma once

#include <functional>

#include "platform/ui/gdi_types.h"

class CWnd;
class QColorDialog;

constexpr DWORD CC_RGBINIT = 0x0001;
constexpr DWORD CC_FULLOPEN = 0x0002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x0004;
constexpr DWORD CC_ANYCOLOR = 0x0100;

class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    virtual ~CColorDialog() = default;

    virtual INT_PTR DoModal();
    // The chosen colour after IDOK; the initial colour before.
    COLORREF GetColor() const { return m_color; }
    DWORD GetFlags() const { return m_flags; }

private:
    COLORREF m_color;
    DWORD m_flags;
    CWnd* m_parent;
};

namespace qm::platform::ui {
// Runs in place of showing the dialog when set (tests): it gets the dialog
// ready to show, may pick a colour and ends it with accept() or reject().
// Empty restores showing.
void SetColorDialogHook(std::function<void(QColorDialog&)> hook);
}  // namespace qm::platform::ui
