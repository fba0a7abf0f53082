// The scrolling strip of the image operation dialog that hosts the
// parameter dialog: the dialog sits centred while it is smaller than the
// strip and scrolls when it is larger.
#pragma once

#include "utility_ui/scroll_window.h"

class COIPImageOperationParameterDialogBASE;

class COIPScrollableParametersList : public COWPScrollWnd {
public:
    COIPScrollableParametersList() = default;
    ~COIPScrollableParametersList() override;

    // Registers "OIPScrollableParametersList" and makes the window; TRUE at
    // once when it exists.
    virtual BOOL Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, DWORD style,
                        DWORD exStyle);
    // Over the rectangle of the parent's item; FALSE without parent or item.
    virtual BOOL CreateAt(int itemId, CWnd* parent, UINT id, DWORD style, DWORD exStyle);
    // Makes the dialog a child of the list, shows it and lays it out; the
    // dialog, or null when it is null or cannot be made. Not owned.
    virtual COIPImageOperationParameterDialogBASE* SetContent(COIPImageOperationParameterDialogBASE* dialog);
    CWnd* GetContent() const { return content; }
    // Centres the content or scrolls it to the origin, and sizes the bars.
    void LayoutContent();

    CWnd* content = nullptr;

protected:
    void PreSubclassWindow() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnEnable(BOOL enable) override;
};
