/*
 * Offers two retake reason settings as check boxes, with a note below them on where the reason
 * list is kept. The constructor hands the base class a table that ties each control id and caption
 * to a configuration field, and this class adds just the note.
 */
#include "preferences/pages/pref_page_image_retake_reasons.h"

#include "controls/dialog_styling.h"
#include "utility/translator.h"

using F = CProgramConfigurationFields;

CPrefPageImageRetakeReasons::CPrefPageImageRetakeReasons()
    : CPreferenceCheckBoxPage(IDD, "CPrefPageImageRetakeReasons", "Retake Reasons",
                              {
                                  {IDC_REQUIRE_REASONS, "Require the user to enter reasons for retakes",
                                   &F::m_requireRetakeReasons, TRUE},
                                  {IDC_CUSTOM_REASONS, "Allow the user to type in custom reasons",
                                   &F::m_customRetakeReasons, TRUE},
                              })
{
}

void CPrefPageImageRetakeReasons::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    // CheckBoxesHeight supplies the top of the note, so it moves down when entries are added to
    // the table. The text is set later, in OnInitDialog.
    m_note.Create("", WS_CHILD | WS_VISIBLE, Units(7, CheckBoxesHeight(), 316, 22), this, IDC_NOTE);
}

BOOL CPrefPageImageRetakeReasons::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleNormalStatic(&m_note, FALSE, FALSE);
    m_note.SetTextNow(OSPTranslate("Note that the retake reason list is stored in the file 'RetakeReasons.TXT' in the "
                                   "application directory.  The reason list may be customized by editing that file. "));
    return TRUE;
}
