// The small waiting window shown while a long operation runs on the
// user-interface thread: an animation, a centred message and a picture.
// Callers go through COCTRLPProcessingDisplay, which shows one box at a
// time, changes its message and closes it. The box has no buttons.
#pragma once

#include <memory>

#include "controls/bitmap_window.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "platform/ui/animate_ctrl.h"
#include "platform/ui/gdi.h"

// The clip the box plays unless told otherwise.
inline constexpr const char* kOCTRLPProcessingAnimation = "IDR_OCTRLP_FILE2COMPUTER_AVI";
// The picture at the left (bitmap resource).
inline constexpr UINT kOCTRLPProcessingPicture = 206;

class COCTRLPProcessingDlg : public COCTRLPDialog {
public:
    static constexpr UINT kMessageId = 100;
    static constexpr UINT kAnimationId = 101;
    static constexpr UINT kPictureId = 102;

    explicit COCTRLPProcessingDlg(CWnd* parent = nullptr);
    ~COCTRLPProcessingDlg() override;

    // The message becomes the only line; shown at once when the box exists.
    void SetText(LPCTSTR message);
    // The lines joined with line feeds, as the box shows them.
    CString GetShownText() const;

    CAnimateCtrl animation;
    COCTRLPColorStatic messageText;
    CStringArray lines;

protected:
    void CreateControls() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    COCTRLPBitmap picture;
    std::unique_ptr<CFont> dialogFont;
};

class COCTRLPProcessingDisplay {
public:
    explicit COCTRLPProcessingDisplay(HWND parent);
    ~COCTRLPProcessingDisplay();
    COCTRLPProcessingDisplay(const COCTRLPProcessingDisplay&) = delete;
    COCTRLPProcessingDisplay& operator=(const COCTRLPProcessingDisplay&) = delete;

    // Closes a box still shown, makes a new one over the parent playing the
    // clip without end and shows the message; FALSE when the box cannot be
    // made. A missing clip leaves the animation empty.
    BOOL Show(LPCTSTR animation, LPCTSTR message);
    BOOL ShowDefault(LPCTSTR message) { return Show(kOCTRLPProcessingAnimation, message); }
    // Nothing without a box.
    void SetText(LPCTSTR message);
    void Close();

    // The box shown, or null; it belongs to the holder.
    COCTRLPProcessingDlg* GetDialog() const { return dialog.get(); }

private:
    std::unique_ptr<COCTRLPProcessingDlg> dialog;
    HWND parentWindow;
};
