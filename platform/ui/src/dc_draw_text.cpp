// DrawText: lines, word breaks, alignment, tabs, prefixes and ellipses.
#include <QFontMetrics>

#include <cmath>
#include <cstring>

#include "dc_impl.h"

using qm::ui::ToQColor;

namespace {

const QString kEllipsis = QStringLiteral("...");

// The index counts in text as it stands after StripPrefix, so whoever splits or shortens the text
// must reset it to -1.
struct Line {
    QString text;
    int underline = -1;  // index of the character after a prefix '&'
};

// Measures, wraps and draws by one set of tab rules. It keeps a reference to the font metrics,
// which must outlive it.
class Layout {
public:
    Layout(const QFontMetrics& fm, UINT format) : m_fm(fm), m_format(format)
    {
        // With DT_TABSTOP, bits 8 to 15 hold the tab width in characters: 0x0480 gives 4, or 28
        // pixels at an average width of 7. Zero falls back to 8.
        int chars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
        // At least 1, since Width and Draw divide by it.
        m_tab = std::max(1, (chars ? chars : 8) * fm.averageCharWidth());
    }

    int Width(const QString& s) const
    {
        if (!(m_format & DT_EXPANDTABS) || !s.contains(QLatin1Char('\t')))
            return m_fm.horizontalAdvance(s);
        int x = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            x += m_fm.horizontalAdvance(parts[i]);
            // Moves to the next stop strictly beyond x: with stops every 28 pixels, 30 goes to 56,
            // and so does 28 itself.
            if (i + 1 < parts.size())
                x = (x / m_tab + 1) * m_tab;
        }
        return x;
    }

    // Draws a line whose left end is at x, tabs expanded.
    void Draw(QPainter& p, double x, double baseline, const QString& s) const
    {
        if (!(m_format & DT_EXPANDTABS) || !s.contains(QLatin1Char('\t'))) {
            p.drawText(QPointF(x, baseline), s);
            return;
        }
        // Counted from the line's start and stepped as in Width, so drawn and measured positions
        // agree. Change both together.
        int offset = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            p.drawText(QPointF(x + offset, baseline), parts[i]);
            offset += m_fm.horizontalAdvance(parts[i]);
            if (i + 1 < parts.size())
                offset = (offset / m_tab + 1) * m_tab;
        }
    }

    // Word-wraps one paragraph; a word wider than the width stays whole.
    QStringList Wrap(const QString& para, int width) const
    {
        QStringList lines;
        QString rest = para;
        while (true) {
            // best is the longest run of whole words that fits, firstEnd the end of the first
            // word, used when not even that one fits. If five characters fit, "aa bb cc" becomes
            // "aa bb" and "cc".
            int best = -1;
            int firstEnd = -1;
            for (qsizetype e = 1; e <= rest.size(); ++e) {
                bool wordEnd = !rest[e - 1].isSpace() && (e == rest.size() || rest[e].isSpace());
                if (!wordEnd)
                    continue;
                if (firstEnd < 0)
                    firstEnd = static_cast<int>(e);
                if (Width(rest.left(e)) <= width)
                    best = static_cast<int>(e);
                else
                    break;
            }
            if (best < 0)
                best = firstEnd;
            // An empty paragraph arrives here at once and yields one empty line, so blank lines
            // keep their height.
            if (best < 0) {  // only spaces left
                if (lines.isEmpty())
                    lines << rest;
                break;
            }
            lines << rest.left(best);
            rest = rest.mid(best);
            // The spaces at a break belong to neither line; those leading the paragraph stay.
            qsizetype skip = 0;
            while (skip < rest.size() && rest[skip].isSpace())
                ++skip;
            rest = rest.mid(skip);
            if (rest.isEmpty())
                break;
        }
        return lines;
    }

    // Tries the longest beginning first. The bare dots come back even when they are wider than
    // width.
    QString EndEllipsis(const QString& s, int width) const
    {
        for (qsizetype n = s.size(); n > 0; --n) {
            QString t = s.left(n) + kEllipsis;
            if (Width(t) <= width)
                return t;
        }
        return kEllipsis;
    }

    // Keeps the last path element whole where it can, dropping text before it.
    QString PathEllipsis(const QString& s, int width) const
    {
        qsizetype sep = std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char('/')));
        if (sep < 0) {
            // No path: drop characters from the middle.
            for (qsizetype keep = s.size() - 1; keep > 0; --keep) {
                // The front half gets the odd character: "abcdefg" is tried as "abc...efg", then
                // as "abc...fg".
                qsizetype head = (keep + 1) / 2;
                QString t = s.left(head) + kEllipsis + s.right(keep - head);
                if (Width(t) <= width)
                    return t;
            }
            return kEllipsis;
        }
        // The tail includes its separator: "C:\dir\file.txt" is tried as "C:\dir...\file.txt",
        // then "C:\di...\file.txt", down to "...\file.txt".
        QString tail = s.mid(sep);
        for (qsizetype n = sep; n >= 0; --n) {
            QString t = s.left(n) + kEllipsis + tail;
            if (Width(t) <= width)
                return t;
        }
        // Even the bare tail is too wide, so its end is cut as well.
        return EndEllipsis(kEllipsis + tail, width);
    }

private:
    const QFontMetrics& m_fm;
    UINT m_format;
    int m_tab;
};

// Removes prefix '&'s ("&&" is one '&'); returns where the underline goes.
QString StripPrefix(const QString& s, int& underline)
{
    QString out;
    underline = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            ++i;
            if (s[i] != QLatin1Char('&'))
                underline = static_cast<int>(out.size());
        } else if (s[i] == QLatin1Char('&')) {
            continue;
        }
        out += s[i];
    }
    return out;
}

}  // namespace

int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    return DrawText(text.GetString(), text.GetLength(), rect, format);
}

// Breaks the text into lines, shortens them if asked, measures, then either reports the size or
// paints. Layout is done in device pixels; the rectangle and the returned height are logical
// units.
int CDC::DrawText(LPCTSTR text, int count, LPRECT rect, UINT format)
{
    Impl& d = *m_impl;
    if (!rect || !text)
        return 0;
    // count is in bytes of UTF-8, not characters; a negative one means the text ends at its null.
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    const QString all = QString::fromUtf8(text, count);
    const QFont font = d.DeviceFont();
    const QFontMetrics fm(font);
    const Layout layout(fm, format);
    const QRect box = d.DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    const int lineHeight = fm.height() + ((format & DT_EXTERNALLEADING) ? fm.leading() : 0);
    const bool single = (format & DT_SINGLELINE) != 0;

    QStringList paragraphs;
    if (single) {
        QString one = all;
        one.remove(QLatin1Char('\r'));
        one.remove(QLatin1Char('\n'));
        paragraphs << one;
    } else {
        QString normal = all;
        // Pairs go first, or each "\r\n" would turn into two line breaks.
        normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        paragraphs = normal.split(QLatin1Char('\n'));
        if (paragraphs.size() > 1 && paragraphs.last().isEmpty())
            paragraphs.removeLast();  // a closing line break adds no line
    }

    std::vector<Line> lines;
    for (const QString& raw : paragraphs) {
        int underline = -1;
        QString para = raw;
        // Done before wrapping and measuring, so a prefix takes up no width.
        if (!(format & DT_NOPREFIX))
            para = StripPrefix(raw, underline);
        if ((format & DT_WORDBREAK) && !single) {
            const QStringList wrapped = layout.Wrap(para, box.width());
            // The index refers to the whole paragraph, so it is kept only when wrapping left one
            // line.
            for (qsizetype i = 0; i < wrapped.size(); ++i)
                lines.push_back(Line{wrapped[i], (i == 0 && wrapped.size() == 1) ? underline : -1});
            if (wrapped.isEmpty())
                lines.push_back(Line{});
        } else {
            lines.push_back(Line{para, underline});
        }
    }
    // Splitting an empty text still gives one empty paragraph; clearing it makes the height 0.
    if (all.isEmpty())
        lines.clear();

    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        for (Line& line : lines) {
            if (layout.Width(line.text) <= box.width())
                continue;
            // DT_PATH_ELLIPSIS wins over the other two flags, which are treated alike.
            line.text = (format & DT_PATH_ELLIPSIS) ? layout.PathEllipsis(line.text, box.width())
                                                    : layout.EndEllipsis(line.text, box.width());
            line.underline = -1;
        }
    }

    int widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, layout.Width(line.text));
    const int height = static_cast<int>(lines.size()) * lineHeight;
    const double sy = std::abs(d.ScaleY());
    const double sx = std::abs(d.ScaleX());

    // Only right and bottom change and nothing is painted. A widest line of 90 pixels at a scale
    // of 1.5 sets a width of 60.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + static_cast<LONG>(std::lround(widest / sx));
        rect->bottom = rect->top + static_cast<LONG>(std::lround(height / sy));
        return static_cast<int>(std::lround(height / sy));
    }

    int top = box.top();
    // QRect::bottom() is the last row inside, hence the + 1: a box at 10 with height 20 and a line
    // of 16 starts the text at 14. Centred, it starts at 12.
    if (single && (format & DT_BOTTOM))
        top = box.bottom() + 1 - lineHeight;
    else if (single && (format & DT_VCENTER))
        top = box.top() + (box.height() - lineHeight) / 2;

    d.PaintDirect([&](QPainter& p) {
        // Intersecting keeps a clip already set on the painter in force.
        if (!(format & DT_NOCLIP))
            p.setClipRect(box, Qt::IntersectClip);
        p.setFont(font);
        p.setPen(ToQColor(d.s.text));
        int y = top;
        for (const Line& line : lines) {
            const int w = layout.Width(line.text);
            int x = box.left();
            if (format & DT_RIGHT)
                x = box.left() + box.width() - w;
            else if (format & DT_CENTER)
                x = box.left() + (box.width() - w) / 2;
            if (d.s.bkMode == OPAQUE && w > 0)
                p.fillRect(QRect(x, y, w, lineHeight), ToQColor(d.s.bk));
            layout.Draw(p, x, y + fm.ascent(), line.text);
            // Wrapping may have dropped a trailing space that carried the underline: "a& " ends as
            // "a" with index 1, which is past its end.
            if (line.underline >= 0 && !(format & DT_HIDEPREFIX) && line.underline < line.text.size()) {
                // Measured with Width, so tabs before the character count.
                int ux = x + layout.Width(line.text.left(line.underline));
                int uw = fm.horizontalAdvance(line.text[line.underline]);
                p.fillRect(QRect(ux, y + fm.ascent() + 1, uw, 1), ToQColor(d.s.text));
            }
            y += lineHeight;
        }
    });
    // Distance from the top of the box to the end of the text: 4 + 16 = 20 for a 16-pixel line at
    // the bottom of a 20-pixel box.
    int bottom = (top - box.top()) + height;
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return static_cast<int>(std::lround(bottom / sy));
    return static_cast<int>(std::lround(height / sy));
}
