#include "utility_ui/status_window_display.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/wnd.h"
#include "utility_ui/status_progress_ctrl.h"

// Windows lets the display draw straight onto the host window at any time;
// a Qt widget paints only from its own paint event. The layer is that
// surface: a child covering the host's client area, below the bars, that
// fills the host's background and draws the captions of the visible bars.
class COSPStatusCaptionLayer : public CWnd {
public:
    explicit COSPStatusCaptionLayer(COSPStatusGenericWndStatusDisplayManager& manager) : m_manager(manager) {}

    void OnPaint() override
    {
        QWidget* widget = GetWidget();
        if (widget == nullptr)
            return;
        QImage surface(widget->size(), QImage::Format_RGB32);
        if (surface.isNull())
            return;
        {
            CDC dc;
            dc.AttachImage(&surface);
            CRect client;
            GetClientRect(&client);
            dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
            CFont* previous = dc.SelectObject(m_manager.CaptionFont());
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
            for (const tagOSPStatusLevelDisplay& level : m_manager.m_levels) {
                if (!level.shown || level.bar == nullptr || level.caption[0] == '\0')
                    continue;
                QWidget* bar = level.bar->GetWidget();
                if (bar == nullptr || bar->isHidden())
                    continue;
                CRect rect = level.captionRect;
                dc.DrawText(level.caption, -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
            }
            dc.SelectObject(previous);
            dc.DetachImage();
        }
        QPainter painter(widget);
        painter.drawImage(0, 0, surface);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

private:
    COSPStatusGenericWndStatusDisplayManager& m_manager;
};

namespace {

constexpr UINT kLayerId = 0xFFF0;

bool Live(const CWnd* window)
{
    return window != nullptr && IsWindow(window->GetSafeHwnd());
}

void CopyCaption(char (&target)[256], const char* source)
{
    const size_t length = std::min(std::strlen(source), sizeof(target) - 1);
    std::memcpy(target, source, length);
    target[length] = '\0';
}

}  // namespace

COSPStatusGenericWndStatusDisplayManager::COSPStatusGenericWndStatusDisplayManager()
{
    for (tagOSPStatusLevelDisplay& level : m_levels)
        level = tagOSPStatusLevelDisplay{};
    std::memset(&m_fontDescription, 0, sizeof(m_fontDescription));
    m_fontDescription.lfHeight = -10;
    m_fontDescription.lfWeight = FW_NORMAL;
    m_fontDescription.lfQuality = CLEARTYPE_QUALITY;
    std::strcpy(m_fontDescription.lfFaceName, "MS Shell Dlg");
}

COSPStatusGenericWndStatusDisplayManager::~COSPStatusGenericWndStatusDisplayManager()
{
    for (UINT index = 0; index < OSP_STATUS_LEVEL_COUNT; ++index) {
        delete m_levels[index].bar;
        m_levels[index].bar = nullptr;
    }
    DropLayer();
    m_captionFont.reset();
}

COSPStatusGenericWndStatusDisplayManager& COSPStatusGenericWndStatusDisplayManager::Global()
{
    static auto* manager = new COSPStatusGenericWndStatusDisplayManager;
    return *manager;
}

bool COSPStatusGenericWndStatusDisplayManager::HostLive() const
{
    return Live(m_host);
}

CFont* COSPStatusGenericWndStatusDisplayManager::CaptionFont()
{
    if (!m_captionFont) {
        auto font = std::make_unique<CFont>();
        if (!font->CreateFontIndirect(&m_fontDescription))
            return nullptr;
        m_captionFont = std::move(font);
    }
    return m_captionFont.get();
}

COSPStatusCaptionLayer* COSPStatusGenericWndStatusDisplayManager::Layer()
{
    if (!HostLive())
        return nullptr;
    if (m_layer && (!Live(m_layer.get()) || m_layer->GetParent() != m_host))
        DropLayer();
    CRect client;
    m_host->GetClientRect(&client);
    if (!m_layer) {
        auto layer = std::make_unique<COSPStatusCaptionLayer>(*this);
        if (!layer->Create("Static", "", WS_CHILD | WS_VISIBLE, client, m_host, kLayerId))
            return nullptr;
        m_layer = std::move(layer);
    }
    m_layer->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOREDRAW);
    if (QWidget* widget = m_layer->GetWidget())
        widget->lower();
    return m_layer.get();
}

void COSPStatusGenericWndStatusDisplayManager::DropLayer()
{
    // A layer whose host was destroyed has lost its window already.
    if (m_layer && Live(m_layer.get()))
        m_layer->DestroyWindow();
    m_layer.reset();
}

BOOL COSPStatusGenericWndStatusDisplayManager::ShowLevel(UINT index)
{
    if (index >= OSP_STATUS_LEVEL_COUNT || !HostLive())
        return FALSE;
    tagOSPStatusLevelDisplay& level = m_levels[index];
    if (level.shown)
        return TRUE;
    if (!CreateLevelControl(index))
        return FALSE;
    level.shown = TRUE;
    level.bar->SetRange(0, 100);
    UpdatePosition(index);
    Layout();
    if (m_autoHideHost && CountShownLevels() > 0 && HostLive())
        m_host->ShowWindow(SW_SHOW);
    return TRUE;
}

void COSPStatusGenericWndStatusDisplayManager::HideLevel(UINT index)
{
    if (index >= OSP_STATUS_LEVEL_COUNT)
        return;
    tagOSPStatusLevelDisplay& level = m_levels[index];
    if (level.bar == nullptr || !level.shown)
        return;
    if (Live(level.bar))
        level.bar->ShowWindow(SW_HIDE);
    level.shown = FALSE;
    Layout();
    if (m_autoHideHost && CountShownLevels() == 0 && HostLive())
        m_host->ShowWindow(SW_HIDE);
}

void COSPStatusGenericWndStatusDisplayManager::UpdateLevel(UINT index, BOOL textChanged)
{
    if (index >= OSP_STATUS_LEVEL_COUNT)
        return;
    if (!m_levels[index].shown && !ShowLevel(index))
        return;
    if (textChanged) {
        const tagOSPStatusLevel* model = COSPStatus::Global().GetLevel(index);
        CopyCaption(m_levels[index].caption, model != nullptr ? model->caption : "");
        Layout();
    } else {
        UpdatePosition(index);
    }
}

void COSPStatusGenericWndStatusDisplayManager::HideAll()
{
    for (UINT index = 0; index < OSP_STATUS_LEVEL_COUNT; ++index) {
        if (m_levels[index].bar != nullptr)
            HideLevel(index);
    }
}

void COSPStatusGenericWndStatusDisplayManager::DestroyAll()
{
    for (UINT index = 0; index < OSP_STATUS_LEVEL_COUNT; ++index) {
        if (m_levels[index].bar != nullptr)
            DestroyLevel(index);
    }
}

void COSPStatusGenericWndStatusDisplayManager::DestroyLevel(UINT index)
{
    if (index >= OSP_STATUS_LEVEL_COUNT)
        return;
    HideLevel(index);
    tagOSPStatusLevelDisplay& level = m_levels[index];
    if (level.bar != nullptr && Live(level.bar))
        level.bar->DestroyWindow();
    delete level.bar;
    level.bar = nullptr;
}

BOOL COSPStatusGenericWndStatusDisplayManager::CreateLevelControl(UINT index)
{
    if (index >= OSP_STATUS_LEVEL_COUNT)
        return FALSE;
    tagOSPStatusLevelDisplay& level = m_levels[index];
    if (level.bar != nullptr) {
        // A bar whose host went away is made anew.
        if (Live(level.bar)) {
            level.caption[0] = '\0';
            return TRUE;
        }
        delete level.bar;
        level.bar = nullptr;
    }
    if (!HostLive())
        return FALSE;
    level = tagOSPStatusLevelDisplay{};
    CRect client;
    m_host->GetClientRect(&client);
    const CRect rect(client.right - 1, client.top, client.right, client.bottom);
    auto* bar = new COSPGSWSDMProgressCtrl;
    if (!bar->Create(WS_CHILD | PBS_SMOOTH, rect, m_host, index)) {
        delete bar;
        return FALSE;
    }
    level.bar = bar;
    return TRUE;
}

void COSPStatusGenericWndStatusDisplayManager::UpdatePosition(UINT index)
{
    if (index >= OSP_STATUS_LEVEL_COUNT)
        return;
    tagOSPStatusLevelDisplay& level = m_levels[index];
    if (level.bar == nullptr || !level.shown || !Live(level.bar))
        return;
    const tagOSPStatusLevel* model = COSPStatus::Global().GetLevel(index);
    level.bar->SetPos(static_cast<int>(model->fraction * 100.0));
    DrawCaption(&level);
}

void COSPStatusGenericWndStatusDisplayManager::Layout()
{
    if (!HostLive())
        return;
    UINT n = CountShownLevels();
    for (tagOSPStatusLevelDisplay& level : m_levels) {
        if (level.bar != nullptr && Live(level.bar))
            level.bar->ShowWindow(SW_HIDE);
    }
    COSPStatusCaptionLayer* layer = Layer();
    if (n == 0) {
        if (layer != nullptr)
            layer->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return;
    }
    if (m_maxVisibleLevels != 0 && m_maxVisibleLevels < n)
        n = m_maxVisibleLevels;
    CFont* font = CaptionFont();
    CDC measure;
    measure.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    CFont* previous = font != nullptr ? measure.SelectObject(font) : nullptr;
    CRect client;
    m_host->GetClientRect(&client);
    CRect inner = client;
    inner.left += 5;
    inner.right -= 2;
    const int w = m_barWidth != 0 ? m_barWidth : inner.Width() / static_cast<int>(n);

    int x = 0;
    UINT used = 0;
    for (tagOSPStatusLevelDisplay& level : m_levels) {
        if (used >= n)
            break;
        if (!level.shown || level.bar == nullptr || !Live(level.bar))
            continue;
        const CSize extent = measure.GetTextExtent(level.caption, static_cast<int>(std::strlen(level.caption)));
        const int captionWidth = extent.cx < w - 4 ? extent.cx : (w - 4) / 2;
        level.captionRect = CRect(x + 2, client.top, x + 2 + captionWidth, client.bottom);
        level.barRect = CRect(level.captionRect.right + 5, client.top + 2, x + w - 2, client.bottom - 2);
        level.bar->SetWindowPos(nullptr, level.barRect.left, level.barRect.top, level.barRect.Width(),
                                level.barRect.Height(), SWP_NOZORDER | SWP_NOREDRAW);
        x += w;
        ++used;
    }
    if (previous != nullptr)
        measure.SelectObject(previous);

    used = 0;
    for (tagOSPStatusLevelDisplay& level : m_levels) {
        if (used >= n)
            break;
        if (!level.shown || level.bar == nullptr || !Live(level.bar))
            continue;
        level.bar->ShowWindow(SW_SHOWNA);
        DrawCaption(&level);
        ++used;
    }
    // The captions of levels that went away are painted over.
    if (layer != nullptr)
        layer->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void COSPStatusGenericWndStatusDisplayManager::DrawCaption(tagOSPStatusLevelDisplay* display)
{
    if (display == nullptr || !HostLive() || !display->shown || display->bar == nullptr || !Live(display->bar))
        return;
    CaptionFont();
    display->bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    if (display->caption[0] == '\0')
        return;
    if (COSPStatusCaptionLayer* layer = Layer())
        layer->RedrawWindow(&display->captionRect, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void COSPStatusGenericWndStatusDisplayManager::RedrawLevel(UINT index)
{
    if (index < OSP_STATUS_LEVEL_COUNT && m_levels[index].shown && m_levels[index].bar != nullptr && HostLive())
        DrawCaption(&m_levels[index]);
}

CWnd* COSPStatusGenericWndStatusDisplayManager::SetStatusWindow(CWnd* window)
{
    CWnd* previous = m_host;
    m_host = window;
    // The bars and the layer are children of the old host.
    DestroyAll();
    DropLayer();
    return previous;
}

void COSPStatusGenericWndStatusDisplayManager::SetBarWidth(int width)
{
    m_barWidth = width;
}

void COSPStatusGenericWndStatusDisplayManager::SetMaxVisibleLevels(UINT count)
{
    m_maxVisibleLevels = count;
}

void COSPStatusGenericWndStatusDisplayManager::SetAutoHideHost(BOOL autoHide)
{
    m_autoHideHost = autoHide ? TRUE : FALSE;
}

tagOSPStatusLevelDisplay* COSPStatusGenericWndStatusDisplayManager::GetLevelDisplay(UINT index)
{
    return index < OSP_STATUS_LEVEL_COUNT ? &m_levels[index] : nullptr;
}

BOOL COSPStatusGenericWndStatusDisplayManager::IsLevelShown(UINT index)
{
    return index < OSP_STATUS_LEVEL_COUNT && m_levels[index].shown ? TRUE : FALSE;
}

UINT COSPStatusGenericWndStatusDisplayManager::CountShownLevels()
{
    UINT count = 0;
    for (const tagOSPStatusLevelDisplay& level : m_levels)
        count += level.shown ? 1 : 0;
    return count;
}
