/*
 * Hosts a Qt text browser inside a window and decides what may appear in it: local HTML files and
 * HTML strings are displayed, while http, https and mailto addresses go to the user's own browser.
 * ShowContent picks the route by kind; clicked links come back through FollowLink, because the
 * view never follows them itself. The view lives from OnCreate to OnDestroy, so the display
 * methods test the browser pointer first.
 */
#include "controls/web_browser.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include "platform/ui/dc_window.h"
#include "utility/shell_open.h"

namespace {

// Resources only from local files: a page's remote pictures, style sheets
// and frames are never fetched.
class LocalOnlyBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // The name is resolved against the current page only for the test; the base class gets it
    // unchanged. On a page from disk, "a.png" resolves to a file and passes, while an http picture
    // yields an empty variant.
    QVariant loadResource(int type, const QUrl& name) override
    {
        const QUrl resolved = source().isEmpty() ? name : source().resolved(name);
        if (!resolved.isLocalFile() && !resolved.isRelative())
            return {};
        return QTextBrowser::loadResource(type, name);
    }
};

// Compares case-sensitively, so the caller passes the scheme in lower case.
bool IsBrowserScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

}  // namespace

BOOL OCTRLPOpenInUserBrowser(const char* url)
{
    // Null becomes empty text, which makes an invalid QUrl and so returns FALSE. StrictMode
    // refuses malformed addresses instead of repairing them.
    const QUrl parsed(QString::fromUtf8(url ? url : ""), QUrl::StrictMode);
    if (!parsed.isValid() || !IsBrowserScheme(parsed.scheme().toLower()))
        return FALSE;
    // The byte array has to stay alive through Open, which receives a pointer into it.
    const QByteArray encoded = parsed.toString(QUrl::FullyEncoded).toUtf8();
    COSPShellExecute shell;
    return shell.Open(encoded.constData(), "", "", 1);
}

COCTRLPWebBrowser::COCTRLPWebBrowser() = default;

COCTRLPWebBrowser::~COCTRLPWebBrowser() = default;

BOOL COCTRLPWebBrowser::Create(const RECT& rect, CWnd* parent, LPCTSTR text, int kind)
{
    if (!CreateEx(0, "", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, 0))
        return FALSE;
    // CreateEx has already run OnCreate here, so the view exists. The result of ShowContent is
    // dropped: TRUE reports the window, not the content.
    if (kind != kNone && text && *text) {
        content = text;
        contentKind = kind;
        ShowContent(content, contentKind);
    } else {
        content.Empty();
        contentKind = kNone;
    }
    return TRUE;
}

int COCTRLPWebBrowser::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CWnd::OnCreate(createStruct) == -1 || !GetWidget())
        return -1;
    auto* view = new LocalOnlyBrowser(GetWidget());
    // Links are ours to follow: local pages here, the rest elsewhere.
    view->setOpenLinks(false);
    view->setOpenExternalLinks(false);
    view->setFrameShape(QFrame::NoFrame);
    // The view is also the connection's context object, so the lambda and its captured pointer go
    // when the view is deleted.
    QObject::connect(view, &QTextBrowser::anchorClicked, view,
                     [this](const QUrl& url) { FollowLink(CString(url.toString().toUtf8().constData())); });
    browser = view;
    ShowBlank();
    CRect client;
    GetClientRect(client);
    browser->setGeometry(0, 0, client.Width(), client.Height());
    browser->show();
    return 0;
}

void COCTRLPWebBrowser::OnDestroy()
{
    if (browser) {
        // Deletion waits for the event loop, so a destroy started from one of the view's own
        // signals can unwind first. The null pointer makes the other methods treat the view as
        // gone at once.
        browser->deleteLater();
        browser = nullptr;
    }
    CWnd::OnDestroy();
}

void COCTRLPWebBrowser::ShowBlank()
{
    if (!browser)
        return;
    browser->setSource(QUrl());
    browser->clear();
}

BOOL COCTRLPWebBrowser::ShowLocalFile(const CString& path)
{
    const QFileInfo file(QString::fromUtf8(path.GetString()));
    if (!browser || !file.isFile() || !file.isReadable())
        return FALSE;
    // The absolute path becomes the base for the page's relative links, and HtmlResource makes the
    // file read as HTML whatever its extension.
    browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()), QTextDocument::HtmlResource);
    return TRUE;
}

BOOL COCTRLPWebBrowser::ShowContent(LPCTSTR text, int kind)
{
    if (!browser)
        return FALSE;
    const CString shown = text ? text : "";
    if (kind == kNone || shown.IsEmpty()) {
        ShowBlank();
        return TRUE;
    }
    switch (kind) {
    case kFile: return ShowLocalFile(shown);
    case kHtmlText:
        // Without this reset, relative links in the text would resolve against the page shown
        // before.
        browser->setSource(QUrl());
        browser->setHtml(QString::fromUtf8(shown.GetString()));
        return TRUE;
    case kUrl: {
        const QUrl url(QString::fromUtf8(shown.GetString()));
        if (url.isLocalFile())
            return ShowLocalFile(CString(url.toLocalFile().toUtf8().constData()));
        if (url.scheme() == QLatin1String("about") && url.path() == QLatin1String("blank")) {
            ShowBlank();
            return TRUE;
        }
        return OCTRLPOpenInUserBrowser(shown.GetString());
    }
    default: return FALSE;
    }
}

void COCTRLPWebBrowser::FollowLink(const CString& link)
{
    if (!browser)
        return;
    QUrl url(QString::fromUtf8(link.GetString()));
    if (url.isRelative() && !browser->source().isEmpty())
        url = browser->source().resolved(url);
    if (url.isLocalFile()) {
        // On /a/p.html the link "#top" resolves to the same file plus a fragment, so the view
        // scrolls instead of loading the page again.
        if (url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == browser->source().adjusted(QUrl::RemoveFragment))
            browser->scrollToAnchor(url.fragment());
        else
            ShowLocalFile(CString(url.toLocalFile().toUtf8().constData()));
        return;
    }
    // Still relative here means the page has no source, as with HTML text, so the fragment can
    // only point into that text.
    if (url.isRelative() && url.hasFragment()) {
        browser->scrollToAnchor(url.fragment());
        return;
    }
    OCTRLPOpenInUserBrowser(url.toString().toUtf8().constData());
}

CString COCTRLPWebBrowser::GetShownLocation() const
{
    if (!browser || browser->source().isEmpty())
        return CString();
    return CString(browser->source().toString().toUtf8().constData());
}

void COCTRLPWebBrowser::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (browser) {
        CRect client;
        GetClientRect(client);
        browser->setGeometry(0, 0, client.Width(), client.Height());
        browser->show();
        UpdateWindow();
    }
}

void COCTRLPWebBrowser::OnPaint()
{
    // Constructed even when the view covers everything, because it validates the update region;
    // otherwise WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (!browser)
        dc.FillSolidRect(GetPaintRect(), RGB(255, 255, 255));
}

BOOL COCTRLPWebBrowser::OnEraseBkgnd(CDC*)
{
    return TRUE;
}
