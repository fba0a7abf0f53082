#include "preferences/pages/pref_page_note.h"

#include "utility/translator.h"
#include "utility/window_translation.h"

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

void CPrefPageNote::CreateControls()
{
    auto units = [this](int left, int top, int width, int height) {
        CRect rect(left, top, left + width, top + height);
        MapDialogRect(rect);
        return rect;
    };
    const CRect size = units(0, 0, 480, 70);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_picture.Create("", "", WS_CHILD | WS_VISIBLE, units(2, 2, 40, 65), this, IDC_PICTURE);
    m_note.Create("", WS_CHILD | WS_VISIBLE, units(46, 2, 430, 65), this, IDC_NOTE);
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
