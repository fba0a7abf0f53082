#include "preferences/pages/pref_page_note.h"

#include <algorithm>

#include "controls/dialog_units.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

CPrefPageNote::CPrefPageNote() : COCTRLPScrollableOptionsDialog(IDD, nullptr) { templateName = "CPrefPageNote"; }

CPrefPageNote::CPrefPageNote(LPCTSTR title, LPCTSTR note, COLORREF colour, BOOL largeText, int bold, CWnd* parent)
    : COCTRLPScrollableOptionsDialog(IDD, parent),
      m_noteText(note ? note : ""),
      m_title(title ? title : ""),
      m_colour(colour),
      m_bold(bold),
      m_largeText(largeText)
{
    templateName = "CPrefPageNote";
}

CPrefPageNote::~CPrefPageNote() = default;

namespace {

// Dialog units: the design width, the note's left edge and the gap on its
// right, and the narrowest page that still reads well (about the width of
// the option pages beside it).
constexpr int kDesignWidth = 480;
constexpr int kNoteLeft = 46;
constexpr int kNoteRightGap = 4;
constexpr int kNarrowestWidth = 300;

}  // namespace

CRect CPrefPageNote::Units(int left, int top, int width, int height)
{
    return qm::controls::DialogUnits(*this, left, top, width, height);
}

void CPrefPageNote::CreateControls()
{
    const CRect size = Units(0, 0, kDesignWidth, 70);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_picture.Create("", "", WS_CHILD | WS_VISIBLE, Units(2, 2, 40, 65), this, IDC_PICTURE);
    m_note.Create("", WS_CHILD | WS_VISIBLE, Units(kNoteLeft, 2, kDesignWidth - kNoteLeft - kNoteRightGap, 65), this,
                  IDC_NOTE);
}

int CPrefPageNote::GetRequiredWidth(int, int leftOffset)
{
    return leftOffset + Units(0, 0, kNarrowestWidth, 0).Width();
}

CPoint CPrefPageNote::Layout(int x, int y, int width, const CRect& listClient)
{
    const int fitted = std::clamp(width - x, Units(0, 0, kNarrowestWidth, 0).Width(),
                                  Units(0, 0, kDesignWidth, 0).Width());
    // The base places the page by its design rectangle: it becomes the fitted one.
    initialClientRect.right = initialClientRect.left + fitted;
    if (m_note.GetSafeHwnd()) {
        CRect note;
        m_note.GetWindowRect(note);
        const CRect edges = Units(kNoteLeft, 0, kNoteRightGap, 0);
        m_note.SetWindowPos(nullptr, 0, 0, std::max(0, fitted - edges.left - edges.Width()), note.Height(),
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return COCTRLPScrollableOptionsDialog::Layout(x, y, width, listClient);
}

BOOL CPrefPageNote::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_picture.SetBitmap(kPicture, 0xC0C0C0);
    m_picture.SetAlignment(COCTRLPBitmap::kLeft | COCTRLPBitmap::kTop);
    m_note.SetVerticalCenter(TRUE);
    if (m_largeText) {
        // Twelve points; the height follows from the size when the font is made.
        m_note.fontDescription.lfHeight = 0;
        m_note.fontDescription.lfWidth = 120;
        m_note.ResetFont();
    }
    m_note.SetTextAndFont(m_noteText, m_colour, m_bold == 1);
    return TRUE;
}

BOOL CPrefPageNote::SaveOptions() { return TRUE; }

void CPrefPageNote::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate(m_title), "");
}
