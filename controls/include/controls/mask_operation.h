// COCTRLPMaskOperation: the strip of a neighbourhood operation's parameter
// list: an optional picture, "Mask Size:" with a box of sizes (3 × 3 to
// 21 × 21, or typed in the editable style), "Factor:" with a slider and its
// value. Changes are posted to the owner with the control's own handle.
#pragma once

#include <memory>
#include <vector>

#include "controls/bitmap_window.h"
#include "controls/color_static.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/slider_ctrl.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"

// Which children Create makes.
constexpr DWORD OCTRLP_MASK_SIZE_BOX = 1;
// Each flag is a bit of its own, so they combine with |: 1 | 2 = 3 asks for the size box with its
// label, and 31 asks for all five children.
constexpr DWORD OCTRLP_MASK_SIZE_LABEL = 2;
constexpr DWORD OCTRLP_MASK_FACTOR_LABEL = 4;
constexpr DWORD OCTRLP_MASK_FACTOR_SLIDER = 8;
constexpr DWORD OCTRLP_MASK_FACTOR_VALUE = 16;

class COCTRLPMaskOperation : public CWnd {
public:
    COCTRLPMaskOperation();
    ~COCTRLPMaskOperation() override;

    virtual BOOL Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, DWORD style, DWORD exStyle,
                        DWORD flags);
    virtual BOOL CreateAtControl(int controlId, CWnd* parent, UINT id, DWORD style, DWORD exStyle, DWORD flags);
    virtual void SetBitmapByName(const char* name, COLORREF transparent);
    virtual void SetBitmapById(UINT resourceId, COLORREF transparent);
    virtual BOOL EnableControl(BOOL enable);
    // Windows destroys the child windows together with their parent, but the C++ objects in the
    // unique_ptr members live on until they are reset or this object dies.
    BOOL DestroyWindow() override;

    void SetNotify(CWnd* window, UINT message);
    // The chosen size, or the defaults (then *defaultUsed is set, when given).
    CSize GetMaskSize(int* width, int* height, int defaultWidth, int defaultHeight, BOOL* defaultUsed);
    void SetMaskSize(int width, int height);
    void ResetMaskSizes();
    void SetMaskSizes(const std::vector<CSize>& sizes);
    // Windows fixes whether a combo box accepts typing when its window is made, so changing this
    // on an existing box takes a new window, not just a style bit.
    void SetMaskSizeEditable(BOOL editable);
    int GetFactor(int defaultValue) const;
    void SetFactor(int value);
    void SetFactorRange(int minimum, int maximum);
    int GetTickFrequency() const;
    void Layout();

    // These three getters lend the child and keep ownership here; they return null while that
    // child does not exist, for instance when its flag was left out.
    CComboBox* GetMaskSizeBox() const { return m_sizeBox.get(); }
    CSliderCtrl* GetFactorSlider() const { return m_slider.get(); }
    COCTRLPColorStatic* GetFactorValueLabel() const { return m_valueLabel.get(); }

    COSPBackground m_background;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    // WM_ENABLE reaches only this window: disabling a parent blocks input to its children but
    // leaves them drawn as enabled unless they are disabled too.
    void OnEnable(BOOL enable) override;
    void OnShowWindow(BOOL show, UINT status) override;
    // A horizontal slider reports to its parent through WM_HSCROLL, with the slider itself passed
    // as the bar.
    void OnHScroll(UINT code, UINT position, CScrollBar* bar) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void CreateChildren(DWORD flags);
    void CreateSizeBox();
    void CreateBitmap();
    void FillMaskSizeList();
    void ShowMaskSize();
    void UpdateFactorValueLabel();
    void EnableChildren(BOOL enable);
    void DestroyChildren();
    // A posted message is handled later, so after several quick changes the owner reads the latest
    // values, not those of each message.
    void PostChange();
    std::unique_ptr<COCTRLPColorStatic> MakeLabel(const char* text, UINT id, bool value);

    std::unique_ptr<COCTRLPBitmap> m_bitmap;
    std::unique_ptr<COCTRLPColorStatic> m_sizeLabel;
    std::unique_ptr<CComboBox> m_sizeBox;
    std::unique_ptr<COCTRLPColorStatic> m_factorLabel;
    std::unique_ptr<CSliderCtrl> m_slider;
    std::unique_ptr<COCTRLPColorStatic> m_valueLabel;
    std::vector<CSize> m_maskSizes;
    // Starts at 3 × 3, the smallest listed size.
    int m_maskWidth = 3;
    int m_maskHeight = 3;
    int m_factorMinimum = 0;
    int m_factorMaximum = 100;
    int m_factor = 50;
    CString m_factorLabelText = "Factor:";
    CString m_maskSizeLabelText = "Mask Size:";
    bool m_editable = false;
    // Not owned: the window must outlive its use here or be replaced through SetNotify.
    CWnd* m_notifyWindow = nullptr;
    UINT m_notifyMessage = 0;
};
