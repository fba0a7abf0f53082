#include "utility/status_display_manager.h"

uintptr_t COSPStatusDisplayManagerBase::SetUserData(uintptr_t value)
{
    const uintptr_t previous = m_userData;
    m_userData = value;
    return previous;
}
