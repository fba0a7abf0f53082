// One control for a number in a range: an optional picture, a label, a
// slider, an edit with the number and the range as text. Slider and edit
// follow each other; the owner hears of every change by a posted message.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/edit.h"
#include "platform/ui/slider_ctrl.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"

class COCTRLPBitmap;
class COCTRLPColorStatic;

class COCTRLPSliderValueEntry : public CWnd {
public:
    // Which parts Create makes.
    static constexpr UINT kLabel = 1, kSlider = 2, kValueEdit = 4, kRangeText = 8;
    static constexpr UINT kValueEditId = 1001;

    COCTRLPSliderValueEntry();
    ~COCTRLPSliderValueEntry() override;

    BOOL Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, DWORD style, DWORD exStyle,
                UINT parts);
    // Over the rectangle of the parent's item; FALSE without parent or item.
    BOOL CreateInPlace(UINT itemId, CWnd* parent, UINT id, DWORD style, DWORD exStyle, UINT parts);
    void SetBitmap(UINT resourceId, COLORREF transparent);
    virtual BOOL EnableControl(BOOL enable);
    BOOL DestroyWindow() override;

    void SetNotify(CWnd* window, UINT message);
    int GetPosition(int fallback = 0) const;
    void SetPosition(int value);
    void SetRange(int low, int high);
    void SetLabel(LPCTSTR text);

    COSPBackground background;
    std::unique_ptr<COCTRLPBitmap> bitmapWindow;
    std::unique_ptr<COCTRLPColorStatic> labelStatic;
    std::unique_ptr<CSliderCtrl> slider;
    std::unique_ptr<CEdit> valueEdit;
    std::unique_ptr<COCTRLPColorStatic> rangeStatic;
    int minimum = 0;
    int maximum = 100;
    int position = 50;
    CString labelText = "Value:";
    CWnd* notifyWindow = nullptr;
    UINT notifyMessage = 0;

protected:
    // The steps a control of another kind of value changes: the window
    // class, the value box's style and texts, and how a typed text becomes
    // a slider position.
    virtual LPCTSTR RegisterEntryClass();
    virtual DWORD ValueEditStyle() const;
    virtual void UpdateValueText();
    virtual void UpdateRangeText();
    virtual int TypedPosition(const CString& text) const;

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnEnable(BOOL enable) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;

private:
    void CreateParts(UINT parts);
    void Layout();
    void Notify();
    void EnableParts(BOOL enable);
    void OnValueEditChange();
    int TickFrequency() const;
};
