/*
 * Shows SysLink markup in a rich-text QLabel. Show parses the markup into plain and link parts and
 * renders them as HTML in which each link's href is its index in the part list. A click or Enter
 * brings such an index to Activate, which sends the parent an NMLINK with the link's number, id
 * and address. Text messages work on the original markup, not on the shown text.
 */
#include "platform/ui/link_ctrl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <functional>

#include "control_support.h"
#include "platform/common_control_messages.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_font.h"

using namespace qm::platform::ui::detail;

namespace {

// The value of name="value" (or name='value') inside a tag's attributes.
QString Attribute(const QString& attributes, const QString& name)
{
    qsizetype from = 0;
    while (from < attributes.size()) {
        const qsizetype at = attributes.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0)
            return {};
        qsizetype i = at + name.size();
        const bool starts = at == 0 || attributes[at - 1].isSpace();
        while (i < attributes.size() && attributes[i].isSpace())
            ++i;
        if (!starts || i >= attributes.size() || attributes[i] != '=') {
            from = at + 1;
            continue;
        }
        ++i;
        while (i < attributes.size() && attributes[i].isSpace())
            ++i;
        if (i >= attributes.size())
            return {};
        const QChar quote = attributes[i];
        if (quote == '"' || quote == '\'') {
            const qsizetype end = attributes.indexOf(quote, i + 1);
            // Without a closing quote the value runs to the end of the attributes.
            return attributes.mid(i + 1, end < 0 ? -1 : end - i - 1);
        }
        // An unquoted value ends at the next space.
        qsizetype end = i;
        while (end < attributes.size() && !attributes[end].isSpace())
            ++end;
        return attributes.mid(i, end - i);
    }
    return {};
}

// An opening tag "<a" followed by a space or '>' at the position.
bool OpensLink(const QString& markup, qsizetype at)
{
    return at + 2 < markup.size() + 1 && markup.mid(at, 2).compare("<a", Qt::CaseInsensitive) == 0 &&
           at + 2 < markup.size() && (markup[at + 2] == '>' || markup[at + 2].isSpace());
}

QString Html(const std::vector<LinkMarkupPart>& parts)
{
    QString html;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Escaping comes first, so that markup characters in the text stay literal while the line
        // breaks added next remain tags.
        QString shown = parts[i].text.toHtmlEscaped();
        shown.replace('\n', "<br>");
        // The index counts all parts, not just links. The text is filled in last, so a "%1" inside
        // it is not taken for a placeholder.
        html += parts[i].link ? QString("<a href=\"%1\">%2</a>").arg(i).arg(shown) : shown;
    }
    return html;
}

QString Shown(const std::vector<LinkMarkupPart>& parts)
{
    QString text;
    for (const LinkMarkupPart& part : parts)
        text += part.text;
    return text;
}

// Enter on the focused control: the handler says whether it took the key.
class EnterFilter final : public QObject {
public:
    // The owner is the Qt parent and so deletes the filter.
    EnterFilter(QObject* owner, std::function<bool()> handler) : QObject(owner), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The handler may end the control (and this filter) with it.
                const std::function<bool()> handler = m_handler;
                if (handler())
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_handler;
};

}  // namespace

// Splits the markup in one pass: See <a id="x">here</a>. gives plain "See ", a link "here" with id
// x, and plain ".". Empty plain runs make no part.
std::vector<LinkMarkupPart> ReadLinkMarkup(const QString& markup)
{
    std::vector<LinkMarkupPart> parts;
    QString plain;
    qsizetype i = 0;
    while (i < markup.size()) {
        const qsizetype open = markup.indexOf('<', i);
        if (open < 0) {
            plain += markup.mid(i);
            break;
        }
        const qsizetype close = OpensLink(markup, open) ? markup.indexOf('>', open) : -1;
        if (close < 0) {
            // This '<' opens no complete link tag, so it is kept as plain text and the search goes
            // on behind it.
            plain += markup.mid(i, open - i + 1);
            i = open + 1;
            continue;
        }
        plain += markup.mid(i, open - i);
        if (!plain.isEmpty())
            parts.push_back({plain, false, {}, {}});
        plain.clear();
        const QString attributes = markup.mid(open + 2, close - open - 2);
        const qsizetype end = markup.indexOf("</a>", close + 1, Qt::CaseInsensitive);
        LinkMarkupPart link;
        link.link = true;
        // Without a closing tag, the rest of the markup becomes the link's text.
        link.text = markup.mid(close + 1, end < 0 ? -1 : end - close - 1);
        link.url = Attribute(attributes, "href");
        link.id = Attribute(attributes, "id");
        parts.push_back(link);
        i = end < 0 ? markup.size() : end + 4;
    }
    if (!plain.isEmpty())
        parts.push_back({plain, false, {}, {}});
    return parts;
}

BOOL CLinkCtrl::Create(LPCTSTR markup, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    if (!CreateOverWidget(label, style, rect, parent, id, "SysLink"))
        return FALSE;
    // Must follow CreateOverWidget, since Show finds the label through GetWidget.
    Show(ToQt(markup));
    // The label's links carry their part's index as href; a click names it.
    QObject::connect(label, &QLabel::linkActivated, internals(),
                     [this](const QString& href) { Activate(href.toInt(), NM_CLICK); });
    label->installEventFilter(new EnterFilter(label, [this] {
        // Enter takes the first link of the markup.
        for (size_t i = 0; i < m_parts.size(); ++i)
            if (m_parts[i].link) {
                Activate(static_cast<int>(i), NM_RETURN);
                return true;
            }
        return false;
    }));
    return TRUE;
}

// Takes an index into the parts and ignores one that is out of range or plain. The number sent
// counts links only: with plain, link, plain, link, part 3 is reported as link 1.
void CLinkCtrl::Activate(int part, UINT code)
{
    if (part < 0 || static_cast<size_t>(part) >= m_parts.size() || !m_parts[static_cast<size_t>(part)].link)
        return;
    NMLINK note{};
    note.item.mask = LIF_ITEMINDEX | LIF_ITEMID | LIF_URL;
    for (int i = 0; i < part; ++i)
        if (m_parts[static_cast<size_t>(i)].link)
            ++note.item.iLink;
    const LinkMarkupPart& link = m_parts[static_cast<size_t>(part)];
    // Cut to leave room for the terminator, which the zeroed record already supplies.
    const QString id = link.id.left(MAX_LINKID_TEXT - 1);
    const QString url = link.url.left(L_MAX_URL_LENGTH - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(id.utf16()), id.size(), note.item.szID);
    std::copy_n(reinterpret_cast<const char16_t*>(url.utf16()), url.size(), note.item.szUrl);
    NotifyParent(this, &note.hdr, code);
}

// The markup, parts and label must change together, because the label's hrefs index the part list.
void CLinkCtrl::Show(const QString& markup)
{
    m_markup = markup;
    m_parts = ReadLinkMarkup(markup);
    if (auto* label = qobject_cast<QLabel*>(GetWidget()))
        label->setText(Html(m_parts));
}

// A limit of 0 or less measures a single line; a positive one wraps at that width. Returns the
// height, and stores both measures if size is given. Empty text measures 0 x 0.
int CLinkCtrl::GetIdealSize(int maximumWidth, SIZE* size) const
{
    // Measured as DrawText measures the other controls' texts, in the font
    // the control was given.
    const QByteArray shown = Shown(m_parts).toUtf8();
    CRect bounds(0, 0, maximumWidth > 0 ? maximumWidth : 0, 0);
    if (!shown.isEmpty() && GetWidget()) {
        CClientDC dc(const_cast<CLinkCtrl*>(this));
        CFont* old = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
        dc.DrawText(shown.constData(), static_cast<int>(shown.size()), &bounds,
                    DT_CALCRECT | DT_NOPREFIX | (maximumWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
        // The former font must be selected back before the device context ends.
        if (old)
            dc.SelectObject(old);
    } else {
        bounds = CRect();
    }
    if (size)
        *size = SIZE{bounds.Width(), bounds.Height()};
    return bounds.Height();
}

LRESULT CLinkCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        Show(QString::fromUtf8(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        return TRUE;
    case WM_GETTEXTLENGTH:
    case WM_GETTEXT: {
        // Lengths are in UTF-8 bytes, so "é" counts as 2.
        const QByteArray text = m_markup.toUtf8();
        if (message == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(text.size());
        return static_cast<LRESULT>(qm::platform::ui::CopyTextToBuffer(
            text.constData(), static_cast<size_t>(text.size()), reinterpret_cast<char*>(lParam), wParam));
    }
    case LM_GETIDEALSIZE: {
        // INT_MAX stands for no limit and is passed on as 0, the single-line case.
        const auto maximum = static_cast<int>(static_cast<INT_PTR>(wParam));
        return GetIdealSize(maximum == INT_MAX ? 0 : maximum, reinterpret_cast<SIZE*>(lParam));
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
