// COCTRLPWebBrowser: shows an HTML page inside a dialog: a local HTML file or
// HTML text, drawn by Qt's rich-text browser. No script or plug-in of a page
// ever runs and nothing is fetched from the network: pictures and links are
// followed only to local files. A link or URL to anywhere else goes to the
// user's own browser through the shell's open.
#pragma once

#include "platform/afx.h"
#include "platform/ui/wnd.h"

class QTextBrowser;

class COCTRLPWebBrowser : public CWnd {
public:
    enum ContentKind { kNone = 0, kFile = 1, kHtmlText = 2, kUrl = 3 };

    COCTRLPWebBrowser();
    ~COCTRLPWebBrowser() override;

    // A child window (control id 0) that shows the content when a kind is
    // given and the content is not empty; otherwise the blank page, with the
    // content emptied and the kind 0. FALSE when the window cannot be made.
    BOOL Create(const RECT& rect, CWnd* parent, LPCTSTR content, int kind);
    // Kind 0 or empty content: the blank page. Kind 1: the HTML file at the
    // path; 2: the HTML text; 3: a URL: a local (file:) URL is shown, an
    // http, https or mailto URL is handed to the user's browser and the page
    // stays as it was; other schemes are refused. FALSE when nothing could
    // be shown or opened, or without a browser.
    BOOL ShowContent(LPCTSTR content, int kind);

    // The rich-text view (the window's own; gone with it), or null.
    QTextBrowser* GetBrowser() const { return browser; }
    // The local file or URL shown last (empty for the blank page and text).
    CString GetShownLocation() const;

    CString content;
    int contentKind = kNone;

protected:
    int OnCreate(LPCREATESTRUCT createStruct) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    void ShowBlank();
    BOOL ShowLocalFile(const CString& path);
    void FollowLink(const CString& url);

    QTextBrowser* browser = nullptr;
};

// Hands a URL to the user's browser (the shell's open); TRUE when the shell
// reports success. Only http, https and mailto URLs are handed on.
BOOL OCTRLPOpenInUserBrowser(const char* url);
