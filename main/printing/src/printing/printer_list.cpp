/*
 * Keeps one program-wide list of the system's printer names and fills combo boxes from it. Refresh
 * reads the names through Qt and warns when there are none; FillComboBox calls it on first use,
 * while GetPrinterName only reads what has already been loaded.
 */
#include "printing/printer_list.h"

#include <QPrinterInfo>
#include <QStringList>

#include "platform/ui/cursor.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

void NoPrinters()
{
    OSPMessageBoxWarning(OSPTranslate("Printer Detection").GetString(), "%s",
                         OSPTranslate("WARNING!  No printers were detected on the system!").GetString());
}

}  // namespace

COPPPrinterList& OPPPrinterList()
{
    static COPPPrinterList list;
    return list;
}

void COPPPrinterList::Refresh()
{
    CWaitCursor wait;
    m_names.RemoveAll();
    // Set even when no printer turns up, so later fills of a combo box neither query the system
    // again nor repeat the warning.
    m_refreshed = TRUE;
    const QStringList names = QPrinterInfo::availablePrinterNames();
    for (const QString& name : names)
        m_names.Add(CString(name.toUtf8().constData()));
    if (m_names.GetSize() == 0)
        NoPrinters();
}

// An index out of range gives the first printer, and an empty list gives an empty string.
CString COPPPrinterList::GetPrinterName(int index) const
{
    if (m_names.GetSize() == 0)
        return CString();
    if (index < 0 || index >= m_names.GetSize())
        return m_names[0];
    return m_names[index];
}

CString COPPPrinterList::GetDefaultPrinterName()
{
    return CString(QPrinterInfo::defaultPrinterName().toUtf8().constData());
}

void COPPPrinterList::FillComboBox(CComboBox* combo, const char* select)
{
    if (combo == nullptr)
        return;
    if (!m_refreshed)
        Refresh();
    combo->ResetContent();
    // Each item carries its index in m_names, because a sorting combo box may place it elsewhere.
    // With names "B", "A" sorted, "B" sits at position 1 with data 0, and the search below finds
    // it by that 0.
    for (INT_PTR i = 0; i < m_names.GetSize(); ++i) {
        const int item = combo->AddString(m_names[i].GetString());
        if (item >= 0)
            combo->SetItemData(item, static_cast<DWORD_PTR>(i));
    }
    const CString wanted = select != nullptr && *select ? CString(select) : GetDefaultPrinterName();
    int found = -1;
    for (INT_PTR i = 0; i < m_names.GetSize() && found < 0; ++i) {
        if (m_names[i] == wanted)
            found = static_cast<int>(i);
    }
    if (found >= 0) {
        for (int item = 0; item < combo->GetCount(); ++item) {
            if (combo->GetItemData(item) == static_cast<DWORD_PTR>(found)) {
                combo->SetCurSel(item);
                return;
            }
        }
    }
    combo->SetCurSel(0);
}
