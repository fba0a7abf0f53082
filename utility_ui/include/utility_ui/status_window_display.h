// The status display the program installs: each shown level of the status
// model as a captioned progress bar, side by side inside a host window that
// the active dialog names. Everything is painted at once, because the
// user-interface thread is busy with the operation and pumps no messages.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/gdi_types.h"
#include "utility/status_display_manager.h"
#include "utility/status_model.h"

class CFont;
class CWnd;
class COSPGSWSDMProgressCtrl;
class COSPStatusCaptionLayer;

struct tagOSPStatusLevelDisplay {
    BOOLEAN shown;
    char caption[256];
    COSPGSWSDMProgressCtrl* bar;  // owned; null when none
    CRect barRect;
    CRect captionRect;
};

class COSPStatusGenericWndStatusDisplayManager : public COSPStatusDisplayManagerBase {
public:
    COSPStatusGenericWndStatusDisplayManager();
    ~COSPStatusGenericWndStatusDisplayManager() override;

    // The one display of the program (never destroyed: its controls must
    // not outlive the windowing system at exit).
    static COSPStatusGenericWndStatusDisplayManager& Global();

    BOOL ShowLevel(UINT index) override;
    void HideLevel(UINT index) override;
    void UpdateLevel(UINT index, BOOL textChanged) override;
    void HideAll() override;
    void DestroyAll() override;

    virtual void DestroyLevel(UINT index);
    virtual void Layout();
    virtual BOOL CreateLevelControl(UINT index);
    virtual void UpdatePosition(UINT index);
    virtual void DrawCaption(tagOSPStatusLevelDisplay* display);
    virtual void RedrawLevel(UINT index);
    // Makes the window the host of the bars (not owned); returns the previous host.
    virtual CWnd* SetStatusWindow(CWnd* window);
    // 0: the bars share the host's width evenly.
    virtual void SetBarWidth(int width);
    // 0: no limit.
    virtual void SetMaxVisibleLevels(UINT count);
    // Shows the host while any level is shown and hides it when none is.
    virtual void SetAutoHideHost(BOOL autoHide);
    virtual tagOSPStatusLevelDisplay* GetLevelDisplay(UINT index);
    virtual BOOL IsLevelShown(UINT index);
    virtual UINT CountShownLevels();

    // The caption font's description (MS Shell Dlg, 10 pixels, ClearType).
    const LOGFONT& GetFontDescription() const { return m_fontDescription; }

private:
    friend class COSPStatusCaptionLayer;
    bool HostLive() const;
    CFont* CaptionFont();
    COSPStatusCaptionLayer* Layer();
    void DropLayer();

    tagOSPStatusLevelDisplay m_levels[OSP_STATUS_LEVEL_COUNT];
    LOGFONT m_fontDescription;
    std::unique_ptr<CFont> m_captionFont;
    CWnd* m_host = nullptr;
    int m_barWidth = 0;
    UINT m_maxVisibleLevels = 0;
    BOOLEAN m_autoHideHost = FALSE;
    // The host's surface for the captions, below the bars.
    std::unique_ptr<COSPStatusCaptionLayer> m_layer;
};
