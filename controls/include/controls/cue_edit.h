// An edit that shows a grey prompt while it holds no text.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/edit.h"
#include "platform/ui/gdi.h"

class COCTRLPEdit : public CEdit {
public:
    COCTRLPEdit();
    ~COCTRLPEdit() override;

    void SetCueText(LPCTSTR text);
    void SetCueAtTop(BOOL atTop);
    // '*' for every character while set.
    void SetPasswordMode(BOOL on);
    // The prompt's colour as it shows now: the cue colour while the edit is
    // enabled and writable, else 0x808080.
    COLORREF CurrentCueColor() const;

    CString cueText;
    COLORREF cueColor = 0xC0C0C0;
    BYTE cueAtTop = 0;
    BOOL cueWordWrap = 0;
    std::unique_ptr<CFont> font;  // given by the owner, deleted with the edit

protected:
    void OnPaint() override;

private:
    // The prompt is the edit's own placeholder, so it vanishes with the
    // first character typed and returns with the last one deleted.
    void ApplyCue();
    void RepaintWithErase();
};
