#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>
#include <cstring>

#include "dc_impl.h"

using qm::ui::kFont;
using qm::ui::ToQColor;

QFont CDC::Impl::DeviceFont() const
{
    return qm::ui::MakeQFont(s.objects[kFont]->font, std::abs(ScaleY()));
}

namespace {

QString ToQ(LPCTSTR text, int count)
{
    if (!text)
        return QString();
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    return QString::fromUtf8(text, count);
}

// A text drawn at a point, in device pixels, honouring escapement and alignment.
void DrawLine(const CDC::Impl& impl, QPainter& p, QPointF at, const QString& text, const QFont& font,
              const INT* dx, bool opaque)
{
    QFontMetrics fm(font);
    const int escapement = impl.s.objects[kFont]->font.lfEscapement;
    int width = 0;
    if (dx) {
        for (qsizetype i = 0; i < text.size(); ++i)
            width += static_cast<int>(std::lround(dx[i] * std::abs(impl.ScaleX())));
    } else {
        width = fm.horizontalAdvance(text);
    }
    const UINT align = impl.s.textAlign;
    double left = 0;
    if ((align & TA_CENTER) == TA_CENTER)
        left = -width / 2.0;
    else if (align & TA_RIGHT)
        left = -width;
    double top = 0;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = -fm.ascent();
    else if (align & TA_BOTTOM)
        top = -fm.height();
    p.save();
    p.translate(at);
    if (escapement != 0)
        p.rotate(-escapement / 10.0);
    if (opaque)
        p.fillRect(QRectF(left, top, width, fm.height()), ToQColor(impl.s.bk));
    p.setFont(font);
    p.setPen(ToQColor(impl.s.text));
    if (dx) {
        double x = left;
        for (qsizetype i = 0; i < text.size(); ++i) {
            p.drawText(QPointF(x, top + fm.ascent()), QString(text[i]));
            x += dx[i] * std::abs(impl.ScaleX());
        }
    } else {
        p.drawText(QPointF(left, top + fm.ascent()), text);
    }
    p.restore();
}

}  // namespace

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    return TextOut(x, y, text.GetString(), text.GetLength());
}

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count)
{
    return ExtTextOut(x, y, 0, nullptr, text, static_cast<UINT>(count < 0 ? 0 : count), nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const INT* dx)
{
    return ExtTextOut(x, y, options, rect, text.GetString(), static_cast<UINT>(text.GetLength()), dx);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count, const INT* dx)
{
    Impl& d = *m_impl;
    if (!d.Surface() && !d.PagePainter())
        return FALSE;
    QRect box;
    if (rect)
        box = d.DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (rect && (options & ETO_OPAQUE))
        d.PaintDirect([&](QPainter& p) { p.fillRect(box, ToQColor(d.s.bk)); });
    QString q = ToQ(text, static_cast<int>(count));
    if (q.isEmpty())
        return TRUE;
    const bool updateCp = (d.s.textAlign & TA_UPDATECP) != 0;
    QPointF at = updateCp ? d.ToDeviceF(d.s.position.x, d.s.position.y) : d.ToDeviceF(x, y);
    QFont font = d.DeviceFont();
    d.PaintDirect([&](QPainter& p) {
        if (rect && (options & ETO_CLIPPED))
            p.setClipRect(box, Qt::IntersectClip);
        DrawLine(d, p, at, q, font, dx, d.s.bkMode == OPAQUE);
    });
    if (updateCp) {
        QFontMetrics fm(font);
        int advance = static_cast<int>(std::lround(fm.horizontalAdvance(q) / std::abs(d.ScaleX())));
        d.s.position.x += advance;
    }
    return TRUE;
}

CSize CDC::GetTextExtent(const CString& text) const
{
    return GetTextExtent(text.GetString(), text.GetLength());
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const
{
    QFontMetrics fm(m_impl->DeviceFont());
    QString q = ToQ(text, count);
    SIZE size{fm.horizontalAdvance(q), fm.height()};
    DPtoLP(&size);
    return CSize(size);
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC metrics) const
{
    if (!metrics)
        return FALSE;
    QFont font = m_impl->DeviceFont();
    QFontMetrics fm(font);
    const LOGFONT& lf = m_impl->s.objects[kFont]->font;
    const double sy = std::abs(m_impl->ScaleY());
    const double sx = std::abs(m_impl->ScaleX());
    auto ly = [&](int v) { return static_cast<LONG>(std::lround(v / sy)); };
    auto lx = [&](int v) { return static_cast<LONG>(std::lround(v / sx)); };
    *metrics = TEXTMETRIC{};
    metrics->tmHeight = ly(fm.height());
    metrics->tmAscent = ly(fm.ascent());
    metrics->tmDescent = ly(fm.descent());
    metrics->tmInternalLeading = std::max<LONG>(0, ly(fm.height() - font.pixelSize()));
    metrics->tmExternalLeading = std::max<LONG>(0, ly(fm.leading()));
    metrics->tmAveCharWidth = lx(fm.averageCharWidth());
    metrics->tmMaxCharWidth = lx(fm.maxWidth());
    metrics->tmWeight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    metrics->tmDigitizedAspectX = m_impl->dpi;
    metrics->tmDigitizedAspectY = m_impl->dpi;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = '?';
    metrics->tmBreakChar = ' ';
    metrics->tmItalic = lf.lfItalic;
    metrics->tmUnderlined = lf.lfUnderline;
    metrics->tmStruckOut = lf.lfStrikeOut;
    // GDI's pitch bit is set for variable-pitch fonts.
    metrics->tmPitchAndFamily = static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | (QFontInfo(font).fixedPitch() ? 0 : 1));
    metrics->tmCharSet = lf.lfCharSet;
    return TRUE;
}

int CDC::GetTextFace(int count, LPTSTR faceName) const
{
    const LOGFONT& lf = m_impl->s.objects[kFont]->font;
    int length = static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE));
    if (!faceName || count <= 0)
        return length + 1;
    int n = std::min(length, count - 1);
    std::memcpy(faceName, lf.lfFaceName, static_cast<size_t>(n));
    faceName[n] = '\0';
    return n;
}
