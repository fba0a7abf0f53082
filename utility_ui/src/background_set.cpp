#include "utility_ui/background_set.h"

COSPBackground* COSPBackgroundSet::Add(int id1, int id2)
{
    auto background = std::make_unique<COSPBackground>();
    background->m_id1 = id1;
    background->m_id2 = id2;
    m_backgrounds.push_back(std::move(background));
    return m_backgrounds.back().get();
}

COSPBackground* COSPBackgroundSet::AddColor(int id1, int id2, COLORREF color)
{
    COSPBackground* background = Add(id1, id2);
    background->SetColor(color);
    return background;
}

COSPBackground* COSPBackgroundSet::Find(int id1, int id2) const
{
    if (m_backgrounds.empty())
        return nullptr;
    if (id1 == OSP_BACKGROUND_DEFAULT_ID1 && id2 == OSP_BACKGROUND_DEFAULT_ID2) {
        for (const auto& background : m_backgrounds) {
            if (background->m_default)
                return background.get();
        }
        return m_backgrounds.front().get();
    }
    for (const auto& background : m_backgrounds) {
        if (background->m_id1 == id1 && background->m_id2 == id2)
            return background.get();
    }
    return nullptr;
}

BOOL COSPBackgroundSet::Draw(int id1, int id2, CWnd* window, CDC* dc) const
{
    COSPBackground* background = Find(id1, id2);
    return background != nullptr ? background->DrawClipBox(window, dc) : FALSE;
}

BOOL COSPBackgroundSet::DrawDefault(CWnd* window, CDC* dc) const
{
    return Draw(OSP_BACKGROUND_DEFAULT_ID1, OSP_BACKGROUND_DEFAULT_ID2, window, dc);
}

COSPBackgroundSet& OSPGetBackgroundSet()
{
    static COSPBackgroundSet set;
    return set;
}
