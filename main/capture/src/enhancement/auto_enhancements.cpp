#include "capture/auto_enhancements.h"

#include <memory>

#include "capture/enhancement_filters.h"
#include "configuration/program_configuration.h"
#include "controls/graphic_button_list.h"
#include "utility/buffered_file.h"
#include "utility_ui/status_indicator.h"
#include "utility/status_model.h"
#include "utility/translator.h"

namespace {

constexpr UINT kFirstButton = 165;
constexpr UINT kLastButton = 204;
constexpr UINT kEnhancementBitmap = 13088;
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kNoBackground = 0xFFFFFFFF;
// No filter set is shorter than its count.
constexpr int kSmallestSetBytes = 4;

template <class Filter>
Filter* Append(CImageFilters& chain)
{
    auto* filter = new Filter;
    chain.Add(filter);
    return filter;
}

CImageFilters* NewChain(const char* name)
{
    auto* chain = new CImageFilters;
    chain->m_name = OSPTranslate(name);
    return chain;
}

CImageFilters* AdaptiveChain(const char* name, int32_t percent)
{
    CImageFilters* chain = NewChain(name);
    Append<CFilter_NoiseRemovalFast>(*chain);
    auto* normalize = Append<CFilter_NormalizeAdaptive>(*chain);
    normalize->m_lowPercent = normalize->m_highPercent = percent;
    return chain;
}

CImageFilters* GammaChain(const char* name, double factor)
{
    CImageFilters* chain = NewChain(name);
    Append<CFilter_NoiseRemovalFast>(*chain);
    Append<CFilter_Gamma>(*chain)->m_factor = factor;
    return chain;
}

}  // namespace

BOOL CAutoEnhancements::Read(COSPBufferedFile& file)
{
    RemoveAll();
    DWORD count = 0;
    if (!file.IsOpenForReading() || !file.Read(count))
        count = 0;
    // A damaged count must not send the reader on to four thousand million
    // chains past the end: each chain needs its bytes in the file.
    const int start = file.GetPosition();
    const int end = file.SeekFromEnd(0);
    file.Seek(start);
    for (DWORD i = 0; i < count; ++i) {
        const int position = file.GetPosition();
        if (position < 0 || end - position < kSmallestSetBytes)
            break;
        auto* chain = new CImageFilters;
        if (chain->Read(&file))
            m_chains.Add(chain);
        else
            delete chain;
        if (file.GetPosition() == position)
            break;
    }
    return TRUE;
}

void CAutoEnhancements::GetFileName(CString& path)
{
    // The "Configs" folder beside the program is the data root's.
    path.Format("%s/%s", theConfiguration.GetConfigsFolder().GetString(), "AutoEnhancements.DAT");
}

BOOL CAutoEnhancements::Write(COSPBufferedFile& file)
{
    if (!file.Write(static_cast<DWORD>(m_chains.GetSize())))
        return FALSE;
    for (INT_PTR i = 0; i < m_chains.GetSize(); ++i)
        if (!m_chains[i]->Write(&file))
            return FALSE;
    return TRUE;
}

void CAutoEnhancements::RemoveAll()
{
    for (INT_PTR i = 0; i < m_chains.GetSize(); ++i)
        delete m_chains[i];
    m_chains.RemoveAll();
}

int CAutoEnhancements::FindByName(const char* name) const
{
    for (INT_PTR i = 0; i < m_chains.GetSize(); ++i)
        if (m_chains[i]->m_name.CompareNoCase(name ? name : "") == 0)
            return static_cast<int>(i);
    return -1;
}

int CAutoEnhancements::IndexOf(const CImageFilters* chain) const
{
    for (INT_PTR i = 0; i < m_chains.GetSize(); ++i)
        if (m_chains[i] == chain)
            return static_cast<int>(i);
    return -1;
}

int CAutoEnhancements::FindByKey(uint64_t key) const
{
    for (INT_PTR i = 0; i < m_chains.GetSize(); ++i)
        if (m_chains[i]->m_identifier == key)
            return static_cast<int>(i);
    return -1;
}

void CAutoEnhancements::AddIfNew(CImageFilters* chain, BOOL checkName)
{
    if (!chain)
        return;
    if (chain->GetSize() == 0 || (checkName && FindByName(chain->m_name) >= 0)) {
        delete chain;
        return;
    }
    m_chains.Add(chain);
}

void CAutoEnhancements::Remove(CImageFilters* chain)
{
    const int index = IndexOf(chain);
    if (index < 0)
        return;
    delete chain;
    m_chains.RemoveAt(index);
}

void CAutoEnhancements::AddDefaults()
{
    CImageFilters* equalize = NewChain("Standard Equalize");
    Append<CFilter_NoiseRemovalFast>(*equalize);
    Append<CFilter_Equalize>(*equalize);
    AddIfNew(equalize, TRUE);
    AddIfNew(AdaptiveChain("Standard Adaptive Normalize (1%)", 1), TRUE);
    AddIfNew(AdaptiveChain("Standard Adaptive Normalize (2%)", 2), TRUE);
    AddIfNew(AdaptiveChain("Standard Adaptive Normalize (5%)", 5), TRUE);
    AddIfNew(GammaChain("Standard Sample Gamma 1.5", 1.5), TRUE);
    AddIfNew(GammaChain("Standard Sample Gamma 0.7", 0.7), TRUE);

    CImageFilters* endo = NewChain("Standard Endo Enhancement");
    Append<CFilter_NoiseRemoval>(*endo);
    auto* normalize = Append<CFilter_NormalizeAdaptive>(*endo);
    normalize->m_lowPercent = normalize->m_highPercent = 1;
    auto* sharpen = Append<CFilter_Sharpen>(*endo);
    sharpen->m_maskSize = 5;
    sharpen->m_level = 75;
    Append<CFilter_Gamma>(*endo)->m_factor = 0.7;
    Append<CFilter_Level>(*endo)->m_maximum = 225;
    AddIfNew(endo, TRUE);
}

COIPImage* CAutoEnhancements::ApplyByKey(uint64_t key, const COIPImage* image, CString& outputName)
{
    const int index = FindByKey(key);
    if (index < 0)
        return nullptr;
    COSPStatusIndicator status(OSPTranslate("Applying filter"));
    outputName = m_chains[index]->m_name;
    COIPImage* result =
        m_chains[index]->ApplyToCopy(image, "", "", COSPStatus::GetPositionCallback(status.GetLevel()));
    status.End();
    return result;
}

CString CAutoEnhancements::GetNameForKey(uint64_t key) const
{
    const int index = FindByKey(key);
    return index < 0 ? CString() : m_chains[index]->m_name;
}

void CAutoEnhancements::AddFilterButtons(COCTRLPGraphicButtonListCtrl* list, COLORREF first,
                                         COLORREF second) const
{
    if (!list || m_chains.GetSize() == 0)
        return;
    if (list->GetCount() > 0)
        list->AddSeparator(0, 0);
    for (INT_PTR i = 0; i < m_chains.GetSize() && kFirstButton + i <= kLastButton; ++i) {
        const UINT id = static_cast<UINT>(kFirstButton + i);
        list->AddButton(id, kEnhancementBitmap, m_chains[i]->m_name, m_chains[i]->GetDescription(", "), 0, TRUE,
                        first, second, nullptr, nullptr, kMagenta);
        // The list's user values are 32 bits: they hold the enhancement's index.
        list->SetButtonData(id, static_cast<DWORD>(i));
    }
}

void CAutoEnhancements::UpdateFilterButtons(COCTRLPGraphicButtonListCtrl* list, COLORREF on) const
{
    if (!list)
        return;
    const uint64_t selected = static_cast<uint64_t>(theConfiguration.m_defaultRealTimeFilterId);
    for (INT_PTR i = 0; i < m_chains.GetSize() && kFirstButton + i <= kLastButton; ++i) {
        const UINT id = static_cast<UINT>(kFirstButton + i);
        const bool isOn = selected != 0 && m_chains[i]->m_identifier == selected;
        CString caption;
        caption.Format(OSPTranslate(isOn ? "ON - %s" : "OFF - %s"), m_chains[i]->m_name.GetString());
        list->SetButtonText(id, caption);
        list->SetButtonBackground(id, isOn ? on : kNoBackground);
    }
}

uint64_t CAutoEnhancements::GetKeyForButton(UINT id) const
{
    if (id >= kFirstButton && id <= kLastButton && id - kFirstButton < m_chains.GetSize())
        return m_chains[id - kFirstButton]->m_identifier;
    return 0;
}

CAutoEnhancements& GetAutoEnhancements()
{
    static CAutoEnhancements list;
    return list;
}
