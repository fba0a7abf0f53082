// The push buttons below a window whose caption does not fit: a caption cut
// to "Reset Passw" tells the operator nothing. The program's picture
// buttons are measured the way they lay themselves out (picture, gap and
// caption in their own font, inside the frame); plain push buttons inside
// the style's contents rectangle; help buttons by the caption's line beside
// their picture (unless they wrap it). A test that uses it links the
// control library and carries the program's pictures, so that the buttons
// hold the pictures they hold in the program.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <set>
#include <string>

#include "controls/bitmap_button.h"
#include "controls/button_with_help.h"
#include "controls/owner_drawn_button.h"
#include "platform/ui/dc.h"

namespace qm::test {

// The pixels kept clear between a caption and the button's frame.
constexpr int kCaptionClearance = 3;

inline std::string CaptionCut(const std::string& text, int needed, int room)
{
    return text + " (" + std::to_string(needed) + " pixels in " + std::to_string(room) + ")";
}

// What a picture button needs: its picture, the gaps and the caption in its
// own font (both button classes lay out alike: centred, picture and caption
// side by side; else picture at the left and the caption in the rest).
template <typename Button>
int PictureButtonNeeds(Button& button, CFont* font, const CString& caption)
{
    CClientDC dc(&button);
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    CRect measure(0, 0, 4000, 100);
    dc.DrawText(caption, measure, DT_CALCRECT | DT_SINGLELINE | DT_NOCLIP);
    if (old)
        dc.SelectObject(old);
    const int picture = button.image ? button.imageInfo.bmWidth : 0;
    return button.centerContent ? picture + button.gap + measure.Width() + 2 * kCaptionClearance
                                : 2 * button.gap + picture + measure.Width() + kCaptionClearance;
}

inline std::set<std::string> CutCaptions(QWidget* top)
{
    std::set<std::string> cut;
    if (!top)
        return cut;
    for (QAbstractButton* widget : top->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget))
            continue;
        const auto handle = reinterpret_cast<HWND>(widget->property("qmWindowHandle").value<quintptr>());
        CWnd* window = CWnd::FromHandle(handle);
        auto* picture = dynamic_cast<COCTRLPBitmapButton*>(window);
        auto* owner = dynamic_cast<COCTRLPButton*>(window);
        if (picture || owner) {
            CString caption;
            window->GetWindowText(caption);
            caption.Remove('&');
            if (caption.Trim().IsEmpty() || (owner && owner->hideCaption))
                continue;
            const int needed = picture ? PictureButtonNeeds(*picture, picture->font ? picture->font.get() : picture->GetFont(), caption)
                                       : PictureButtonNeeds(*owner, owner->font ? owner->font.get() : owner->GetFont(), caption);
            CRect client;
            window->GetClientRect(client);
            if (needed > client.Width())
                cut.insert(CaptionCut(caption.GetString(), needed, client.Width()));
            continue;
        }
        // A help button's caption stands on its own line right of the
        // picture; one that wraps its caption into lines is left out.
        if (auto* help = dynamic_cast<COCTRLPButtonWithHelp*>(window)) {
            CString caption;
            help->GetWindowText(caption);
            if (caption.Trim().IsEmpty() || help->captionWordWrap)
                continue;
            CRect client, box, text, arrow;
            help->GetClientRect(client);
            help->Layout(client, box, text, arrow);
            CClientDC dc(help);
            CFont* font = help->captionFont ? help->captionFont.get() : help->GetFont();
            CFont* old = font ? dc.SelectObject(font) : nullptr;
            CRect measure(0, 0, 4000, 100);
            dc.DrawText(caption, measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
            if (old)
                dc.SelectObject(old);
            if (measure.Width() > text.Width())
                cut.insert(CaptionCut(caption.GetString(), measure.Width(), text.Width()));
            continue;
        }
        const QString text = widget->text().remove('&').trimmed();
        if (text.isEmpty() || text.contains('\n') || !qobject_cast<QPushButton*>(widget))
            continue;
        QStyleOptionButton option;
        option.initFrom(widget);
        option.text = text;
        const int room = widget->style()->subElementRect(QStyle::SE_PushButtonContents, &option, widget).width();
        const int needed = widget->fontMetrics().horizontalAdvance(text) + 2 * kCaptionClearance;
        if (needed > room)
            cut.insert(CaptionCut(text.toStdString(), needed, room));
    }
    return cut;
}

}  // namespace qm::test
