#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dc_impl.h"
#include "gdi_object_data.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_font.h"

using qm::ui::GdiKind;
using qm::ui::GdiObjectData;

namespace qm::ui {

namespace {

// Windows face names that have no namesake here: their kind of face.
QFont::StyleHint HintFor(const LOGFONT& lf)
{
    switch (lf.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN: return QFont::Serif;
    case FF_MODERN: return QFont::Monospace;
    case FF_SCRIPT: return QFont::Cursive;
    case FF_DECORATIVE: return QFont::Decorative;
    default: break;
    }
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH)
        return QFont::Monospace;
    return QFont::SansSerif;
}

QString FamilyFor(const LOGFONT& lf)
{
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    QString name = QString::fromUtf8(face);
    static const char* const sans[] = {"", "System", "MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif",
                                       "Microsoft Sans Serif", "Segoe UI", "Tahoma", "Arial", "Verdana"};
    for (const char* s : sans)
        if (name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return QStringLiteral("DejaVu Sans");
    static const char* const mono[] = {"Courier New", "Courier", "Terminal", "Consolas", "Lucida Console", "Fixedsys"};
    for (const char* s : mono)
        if (name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return QStringLiteral("DejaVu Sans Mono");
    if (name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DejaVu Serif");
    return name;
}

// GDI renders no em taller than its TrueType rasteriser takes, and Qt's
// metrics wrap round beyond about this size: a stored font asking for more
// (a damaged record, a zoom of a zoom) gets the largest there is.
constexpr int kLargestFontPixels = 16384;
// Ten times the face's own width is wider than any label or caption asks
// for; at forty times, a thin face's glyphs overflow FreeType's rasteriser
// and Qt copies the failed glyph from a null bitmap.
constexpr int kWidestStretch = 1000;

int FontPixels(double height)
{
    if (!std::isfinite(height))
        return kLargestFontPixels;
    return static_cast<int>(std::lround(std::clamp(height, 1.0, double(kLargestFontPixels))));
}

}  // namespace

QFont MakeQFont(const LOGFONT& lf, double deviceScale)
{
    EnsureGuiApplication();
    QFont f(FamilyFor(lf));
    f.setStyleHint(HintFor(lf));
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH)
        f.setFixedPitch(true);
    double height = std::abs(static_cast<double>(lf.lfHeight)) * deviceScale;
    if (lf.lfHeight == 0)
        height = 12.0;  // the default character height
    const int pixels = FontPixels(height);
    f.setPixelSize(pixels);
    if (lf.lfHeight > 0) {
        // A positive height is the cell (ascent + descent): scale the em to fit.
        QFontMetrics fm(f);
        if (fm.height() > 0)
            f.setPixelSize(FontPixels(std::min(height, double(kLargestFontPixels)) * pixels / fm.height()));
    }
    LONG weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<LONG>(lf.lfWeight, 100, 900);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    f.setKerning(false);  // GDI text advances add up glyph by glyph
    if (lf.lfWidth != 0) {
        // An average character width: stretch the face to reach it.
        QFontMetrics fm(f);
        if (fm.averageCharWidth() > 0) {
            const double asked = 100.0 * std::abs(static_cast<double>(lf.lfWidth)) * deviceScale / fm.averageCharWidth();
            // Nor may the stretched em grow wider than the tallest one.
            const int widest = std::clamp(100 * kLargestFontPixels / std::max(1, f.pixelSize()), 1, kWidestStretch);
            f.setStretch(std::isfinite(asked) ? static_cast<int>(std::lround(std::clamp(asked, 1.0, double(widest)))) : widest);
        }
    }
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        f.setStyleStrategy(QFont::NoAntialias);
    else if (lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY)
        f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

}  // namespace qm::ui

BOOL CFont::CreateFontIndirect(const LOGFONT* font)
{
    if (!font)
        return FALSE;
    auto d = std::make_shared<GdiObjectData>(GdiKind::Font);
    d->font = *font;
    d->font.lfFaceName[LF_FACESIZE - 1] = '\0';
    SetData(std::move(d));
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* font, CDC* dc)
{
    if (!font)
        return FALSE;
    LOGFONT lf = *font;
    // lfHeight carries tenths of a point: turn them into logical units of the DC.
    int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : qm::ui::kScreenDpi;
    POINT pt{0, MulDiv(dpi, lf.lfHeight, 720)};
    POINT origin{0, 0};
    if (dc) {
        dc->DPtoLP(&pt);
        dc->DPtoLP(&origin);
    }
    lf.lfHeight = -std::abs(pt.y - origin.y);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* font) const
{
    const auto& d = Data();
    if (!d || !font)
        return 0;
    *font = d->font;
    return sizeof(LOGFONT);
}

CFont* CFont::FromHandle(HFONT handle)
{
    return dynamic_cast<CFont*>(CGdiObject::FromHandle(handle));
}
