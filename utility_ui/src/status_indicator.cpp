#include "utility_ui/status_indicator.h"

#include <cstdarg>

#include "utility/status_model.h"

COSPStatusIndicator::COSPStatusIndicator(const char* caption, uintptr_t ownerValue)
    : m_level(COSPStatus::Global().BeginLevel(caption, 1.0, ownerValue))
{
}

COSPStatusIndicator::~COSPStatusIndicator()
{
    COSPStatus::Global().EndLevel(m_level);
}

CString COSPStatusIndicator::SetCaption(const char* caption)
{
    return COSPStatus::Global().SetCaption(m_level, caption);
}

CString COSPStatusIndicator::SetCaptionFormat(const char* format, ...)
{
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    return SetCaption(text);
}

COLORREF COSPStatusIndicator::SetBarColor(COLORREF colour)
{
    return COSPStatus::Global().SetBarColor(m_level, colour);
}

COLORREF COSPStatusIndicator::SetBackgroundColor(COLORREF colour)
{
    return COSPStatus::Global().SetBackgroundColor(m_level, colour);
}

void COSPStatusIndicator::SetPosition(float position)
{
    SetPosition(static_cast<double>(position));
}

void COSPStatusIndicator::SetPosition(int32_t position)
{
    SetPosition(static_cast<double>(position));
}

void COSPStatusIndicator::SetPosition(uint32_t position)
{
    SetPosition(static_cast<double>(position));
}

void COSPStatusIndicator::SetPosition(double position)
{
    COSPStatus::Global().SetPosition(m_level, position);
}

// Forgets the level once closed: a later indicator may take the same index,
// and this one's destructor must not close it.
void COSPStatusIndicator::End()
{
    COSPStatus::Global().EndLevel(m_level);
    m_level = OSP_STATUS_NO_LEVEL;
}

void COSPStatusIndicator::Reset()
{
    Restart("", 1.0);
}

void COSPStatusIndicator::Restart(const char* caption)
{
    Restart(caption, 1.0);
}

void COSPStatusIndicator::Restart(const char* caption, int32_t total)
{
    Restart(caption, static_cast<double>(total));
}

void COSPStatusIndicator::Restart(const char* caption, uint32_t total)
{
    Restart(caption, static_cast<double>(total));
}

void COSPStatusIndicator::Restart(const char* caption, double total)
{
    COSPStatus::Global().RestartLevel(m_level, caption, total);
}
