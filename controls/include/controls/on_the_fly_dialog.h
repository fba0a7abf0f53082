// COCTRLPOnTheFlyDialog: a dialog without a template. Its controls are
// described at run time (on_the_fly_dialog_controls.h), made as child
// windows and kept in place by anchors; on top of it come the ten canned
// dialogs, each built, run modally and torn down by one static function.
// Values reach the caller's variables only after OK.
#pragma once

#include <memory>
#include <vector>

#include "controls/dialog_base.h"
#include "controls/on_the_fly_dialog_controls.h"
#include "utility_ui/control_position_manager.h"

// The information box of every canned dialog.
inline constexpr int kOnTheFlyInfoBoxId = 1001;
// The first check box of the check-box list, and the check box under a list.
inline constexpr int kOnTheFlyFirstCheckBoxId = 1002;
// The list box or combo box of the list and combo choices.
inline constexpr int kOnTheFlyListId = 10;

class COCTRLPOnTheFlyDialog : public COCTRLPDialog {
public:
    explicit COCTRLPOnTheFlyDialog(CWnd* parent = nullptr);
    ~COCTRLPOnTheFlyDialog() override;

    // Makes the dialog modeless, without controls, captioned, at (left, top)
    // with the size (right - left) by (bottom - top) in dialog units of the
    // dialog's font; the title when not empty.
    BOOL CreateFromRect(int left, int top, int right, int bottom, LPCTSTR title, CWnd* parent);
    BOOL CreateFromRect(DWORD style, DWORD exStyle, int left, int top, int right, int bottom, LPCTSTR title,
                        CWnd* parent);

    // Each description is appended and, when the dialog exists, made at once.
    COCTRLPOnTheFlyDialogControl_Button* AddButton(int id, LPCTSTR caption, const CRect& rect);
    COCTRLPOnTheFlyDialogControl_BitmapButton* AddButtonWithBitmap(int id, LPCTSTR caption, UINT bitmapId,
                                                                   COLORREF transparentColor, const CRect& rect);
    COCTRLPOnTheFlyDialogControl_CheckBox* AddCheckBox(int id, LPCTSTR caption, const CRect& rect, BOOL checked);
    COCTRLPOnTheFlyDialogControl_EditBox* AddEditBox(int id, LPCTSTR prompt, LPCTSTR cueText, const CRect& rect,
                                                     CString* result, BOOL multiLine, BOOL password);
    COCTRLPOnTheFlyDialogControl_ListBox* AddListBox(int id, const CRect& rect, const CStringArray* items);
    COCTRLPOnTheFlyDialogControl_ComboBox* AddComboBox(int id, const CRect& rect, const CStringArray* items,
                                                       CString* selection, BOOL editable);
    COCTRLPOnTheFlyDialogControl_InfoBox* AddInfoBoxControl(int id, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                                            COLORREF transparentColor, const CRect& rect);
    COCTRLPOnTheFlyDialogControl_DatePicker* AddDatePicker(int id, LPCTSTR prompt, const CRect& rect,
                                                           COleDateTime* date);
    COCTRLPOnTheFlyDialogControl_BrowseButton* AddBrowseButton(int id, COCTRLPOnTheFlyDialogControl_EditBox* edit,
                                                               UINT bitmapId, COLORREF transparentColor,
                                                               const CRect& rect);
    // Only once the dialog exists: a box across the top, 5 pixels from the
    // left, right and top edges, down to the height.
    COCTRLPOnTheFlyDialogControl_InfoBox* AddInfoBox(int id, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                                     COLORREF transparentColor, int height);
    // Only once the dialog exists: Cancel (2) in the bottom-right corner
    // and OK (1) left of it, 5 pixels apart and from the edges.
    BOOL AddOkCancel(int width, int height, LPCTSTR okCaption, LPCTSTR cancelCaption);
    COCTRLPOnTheFlyDialogControlBASE* FindControl(int id) const;
    // The windows in that tab order, the focus on the first.
    void SetTabOrder(const std::vector<CWnd*>& windows);

    // Places the controls, runs the dialog modally and, after OK, stores
    // every control's value.
    INT_PTR DoModal() override;
    void OnOK() override;
    void OnCancel() override;
    void RemoveAllControls();
    void StoreValues();

    COWPControlPositionManager positionManager;
    // IDOK, IDCANCEL, or the id of the button that ended the dialog.
    int resultId = 0;
    std::vector<std::unique_ptr<COCTRLPOnTheFlyDialogControlBASE>> controls;

    // The canned dialogs.
    struct ButtonEntry {
        CString caption;
        int id;
        UINT bitmapId;
        COLORREF transparentColor;
    };
    struct EditEntry {
        CString prompt;
        int id;
        CString cueText;
        CString* result;
    };
    struct DateEntry {
        CString prompt;
        int id;
        COleDateTime* date;
    };
    struct FolderEntry {
        CString prompt;
        int id;
        CString* result;
    };
    // The bitmaps of the OK and Cancel buttons.
    struct OkCancelBitmaps {
        UINT okBitmap = 0;
        COLORREF okTransparent = OSP_NO_COLOR;
        UINT cancelBitmap = 0;
        COLORREF cancelTransparent = OSP_NO_COLOR;
    };

    static BOOL ShowCheckBoxList(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId, COLORREF transparentColor,
                                 std::vector<tagOCTRLPOnTheFlyDialogOptionListEntry>& entries, const CRect& rect,
                                 int infoHeight);
    // The chosen button's id; 0 after Cancel or the close box.
    static int ShowButtonChoice(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId, COLORREF transparentColor,
                                const CRect& rect, int infoHeight, const std::vector<ButtonEntry>& buttons);
    static BOOL ShowEditBoxes(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId, COLORREF transparentColor,
                              const CRect& rect, int infoHeight, const OkCancelBitmaps& bitmaps,
                              const std::vector<EditEntry>& edits);
    static BOOL ShowEditBoxArray(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId, COLORREF transparentColor,
                                 const CRect& rect, int infoHeight, const OkCancelBitmaps& bitmaps, LPCTSTR prompt,
                                 int id, LPCTSTR cueText, CString* result, int lines);
    static BOOL ShowListChoice(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId, COLORREF transparentColor,
                               const CRect& rect, int infoHeight, const OkCancelBitmaps& bitmaps,
                               const CStringArray& items, LPCTSTR okCaption, LPCTSTR cancelCaption);
    // The check box's state reaches *checkState after OK and after Cancel.
    static BOOL ShowListChoiceWithCheckBox(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                           COLORREF transparentColor, const CRect& rect, int infoHeight,
                                           const OkCancelBitmaps& bitmaps, const CStringArray& items,
                                           LPCTSTR checkCaption, int* checkState, LPCTSTR okCaption,
                                           LPCTSTR cancelCaption);
    static BOOL ShowComboChoice(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId, COLORREF transparentColor,
                                const CRect& rect, int infoHeight, const OkCancelBitmaps& bitmaps,
                                const CStringArray& items, CString* selection, BOOL editable, LPCTSTR okCaption,
                                LPCTSTR cancelCaption);
    static BOOL ShowDatePickers(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId, COLORREF transparentColor,
                                const CRect& rect, int infoHeight, const OkCancelBitmaps& bitmaps,
                                const std::vector<DateEntry>& dates);
    static BOOL ShowFolderEdits(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId, COLORREF transparentColor,
                                const CRect& rect, int infoHeight, const OkCancelBitmaps& bitmaps, UINT browseBitmap,
                                COLORREF browseTransparent, const std::vector<FolderEntry>& folders);
    // FALSE without an edit entry: the combo box is placed under the last edit.
    static BOOL ShowEditBoxesWithCombo(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                       COLORREF transparentColor, const CRect& rect, int infoHeight,
                                       const OkCancelBitmaps& bitmaps, const CStringArray& items,
                                       CString* selection, BOOL editable, const std::vector<EditEntry>& edits);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    template <class T>
    T* Append(std::unique_ptr<T> description);
    void ApplyAnchors();

    CRect m_templateRect;  // dialog units
};
