#include "utility/status_model.h"

#include <cstring>
#include <string_view>

#include "platform/codepage.h"
#include "utility/status_display_manager.h"

namespace {

void CopyCaption(char (&target)[256], const char* caption)
{
    const std::string_view text = caption ? caption : "";
    const size_t length = qm::platform::Utf8TruncatedLength(text, sizeof(target) - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

// One plain function per level: the callbacks carry no context.
template <UINT Level>
int32_t MoveLevel(double position)
{
    COSPStatus::Global().SetPosition(Level, position);
    return 0;
}

int32_t IgnorePosition(double)
{
    return 0;
}

}  // namespace

COSPStatus::COSPStatus()
{
    std::memset(m_levels, 0, sizeof(m_levels));
}

COSPStatus& COSPStatus::Global()
{
    static COSPStatus status;
    return status;
}

UINT COSPStatus::BeginLevel(const char* caption, double total, uintptr_t ownerValue)
{
    if (!m_enabled)
        return OSP_STATUS_NO_LEVEL;
    for (UINT index = 0; index < OSP_STATUS_LEVEL_COUNT; ++index) {
        tagOSPStatusLevel& level = m_levels[index];
        if (level.inUse)
            continue;
        level.inUse = TRUE;
        level.barColor = 0xFF0000;
        level.backgroundColor = 0xFFFFFF;
        level.ownerValue = ownerValue;
        RestartLevel(index, caption, total);
        return index;
    }
    return OSP_STATUS_NO_LEVEL;
}

void COSPStatus::EndLevel(UINT level)
{
    if (level >= OSP_STATUS_LEVEL_COUNT)
        return;
    m_levels[level].inUse = FALSE;
    if (m_manager != nullptr)
        m_manager->HideLevel(level);
}

void COSPStatus::SetPosition(UINT level, double position)
{
    if (!Active(level))
        return;
    tagOSPStatusLevel& record = m_levels[level];
    const double fraction = position / record.total;
    const bool redraw = (fraction == 0.0 && record.earlierFraction != 0.0) ||
                        fraction >= record.fraction + m_minimumStep || fraction >= 1.0;
    if (!redraw)
        return;
    record.earlierFraction = record.fraction;
    record.fraction = fraction > 1.0 ? 1.0 : fraction;
    NotifyDisplay(level, FALSE);
}

void COSPStatus::RestartLevel(UINT level, const char* caption, double total)
{
    if (!Active(level))
        return;
    tagOSPStatusLevel& record = m_levels[level];
    CopyCaption(record.caption, caption);
    record.total = total;
    record.fraction = 0.0;
    record.earlierFraction = 0.0;
    NotifyDisplay(level, TRUE);
}

CString COSPStatus::SetCaption(UINT level, const char* caption)
{
    if (!Active(level))
        return CString();
    CString previous(m_levels[level].caption);
    CopyCaption(m_levels[level].caption, caption);
    NotifyDisplay(level, TRUE);
    return previous;
}

COLORREF COSPStatus::SetBarColor(UINT level, COLORREF colour)
{
    if (!Active(level))
        return 0;
    const COLORREF previous = m_levels[level].barColor;
    m_levels[level].barColor = colour;
    NotifyDisplay(level, FALSE);
    return previous;
}

COLORREF COSPStatus::SetBackgroundColor(UINT level, COLORREF colour)
{
    if (!Active(level))
        return 0;
    const COLORREF previous = m_levels[level].backgroundColor;
    m_levels[level].backgroundColor = colour;
    NotifyDisplay(level, FALSE);
    return previous;
}

tagOSPStatusLevel* COSPStatus::GetLevel(UINT level)
{
    return level < OSP_STATUS_LEVEL_COUNT ? &m_levels[level] : nullptr;
}

void COSPStatus::NotifyDisplay(UINT level, BOOL textChanged)
{
    if (Active(level) && m_manager != nullptr)
        m_manager->UpdateLevel(level, textChanged);
}

COSPStatusDisplayManagerBase* COSPStatus::SetDisplayManager(COSPStatusDisplayManagerBase* manager)
{
    COSPStatusDisplayManagerBase* previous = m_manager;
    if (previous != nullptr)
        previous->DestroyAll();
    m_manager = manager;
    return previous;
}

OSPPositionCallback COSPStatus::GetPositionCallback(UINT level)
{
    static constexpr OSPPositionCallback callbacks[OSP_STATUS_LEVEL_COUNT] = {
        &MoveLevel<0>, &MoveLevel<1>, &MoveLevel<2>, &MoveLevel<3>, &MoveLevel<4>, &MoveLevel<5>};
    return level < OSP_STATUS_LEVEL_COUNT ? callbacks[level] : &IgnorePosition;
}
