// A slider container of up to 64 bitmap buttons, laid out in wrapping rows
// (or columns), that forwards each click to a target window as a command.
// The image viewer's toolbars are one drawer and one of these each.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "controls/owner_drawn_button.h"
#include "controls/slider_container.h"
#include "utility_ui/background.h"

class CToolTipCtrl;

class COCTRLPButtonSliderContainer : public COCTRLPSliderContainer {
public:
    static constexpr int kMaxEntries = 64;
    static constexpr UINT kFirstChildId = 1684;
    static constexpr int kTipWidth = 600;

    struct ChildId {
        UINT id = 0;
        bool used = false;
    };
    struct Entry {
        std::unique_ptr<COCTRLPButton> button;  // null: a separator
        UINT commandId = 0;
        ChildId* childId = nullptr;
        bool IsSeparator() const { return !button; }
    };

    COCTRLPButtonSliderContainer();
    ~COCTRLPButtonSliderContainer() override;

    // A button with the named bitmap resource (a number written "#123"
    // names a numbered one); null when the container is full, the button
    // cannot be made, or the bitmap is missing and dropWithoutBitmap is set.
    COCTRLPButton* AddButton(LPCTSTR bitmapName, UINT commandId, COLORREF transparent, LPCTSTR tip,
                             BOOL dropWithoutBitmap);
    COCTRLPButton* AddButtonById(UINT bitmapId, UINT commandId, COLORREF transparent, LPCTSTR tip,
                                 BOOL dropWithoutBitmap);
    // Not first, and never two in a row.
    void AddSeparator();
    COCTRLPButton* FindButton(UINT commandId) const;
    void SetButtonSize(int width, int height);
    void SetSeparatorSize(int size);
    void SetHorizontal(bool on);
    void SetTargetWindow(CWnd* window) { targetWindow = window; }
    void SetCollapseAfterClick(bool on) { collapseAfterClick = on; }
    void SetBackground(const COSPBackground* other);
    void SetToolTips(bool on);

    SIZE GetDesiredSize() override;
    int GetItemExtent() override { return buttonHeight; }
    void Initialize() override;
    void DrawBackground(CDC* dc) override;
    void LayoutChildren() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    std::vector<std::unique_ptr<Entry>> entries;
    std::array<ChildId, kMaxEntries> childIds{};
    int buttonWidth = 40;
    int buttonHeight = 40;
    int separatorSize = 10;
    int wrapSpacing = 0;
    CWnd* targetWindow = nullptr;
    COSPBackground background;
    CString toolTipText;
    bool collapseAfterClick = false;
    bool postAsCommand = true;
    bool horizontal = true;
    CToolTipCtrl* toolTip = nullptr;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    COCTRLPButton* Add(UINT bitmapId, LPCTSTR bitmapName, UINT commandId, COLORREF transparent, LPCTSTR tip,
                       BOOL dropWithoutBitmap);
    // The room the drawer's parent leaves the panel.
    CSize AvailableExtent() const;
    int ItemLength(const Entry& entry) const;
};
