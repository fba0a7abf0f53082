/*
 * Switches the calling thread to the locale set in the user's environment and puts the earlier one
 * back on Restore or destruction. Because uselocale acts on the calling thread, an object must be
 * created and restored on the same thread.
 */
#include "utility/locale_guard.h"

#include <langinfo.h>

namespace {

CString LocaleName(locale_t locale)
{
    // This value only marks a thread without a locale of its own; nl_langinfo_l cannot take it, so
    // setlocale is queried instead.
    if (locale == LC_GLOBAL_LOCALE) {
        const char* name = setlocale(LC_TIME, nullptr);
        return name ? CString(name) : CString();
    }
    const char* name = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), locale);
    return name ? CString(name) : CString();
}

}  // namespace

COSPLocaleGuard::COSPLocaleGuard(BOOL runtime) : m_runtime(runtime)
{
    // Both forms switch every category of this thread only: a process-wide
    // setlocale would race with formatting on other threads.
    const int categories = LC_ALL_MASK;
    m_userLocale = newlocale(categories, "", static_cast<locale_t>(nullptr));
    if (!m_userLocale)
        return;
    m_savedLocale = uselocale(m_userLocale);
    if (!m_savedLocale) {
        freelocale(m_userLocale);
        m_userLocale = nullptr;
        return;
    }
    if (m_runtime)
        m_savedRuntimeName = LocaleName(m_savedLocale);
}

COSPLocaleGuard::~COSPLocaleGuard()
{
    Restore();
}

void COSPLocaleGuard::Restore()
{
    if (!m_userLocale)
        return;
    // The thread must leave m_userLocale before it is freed. Clearing the pointer afterwards makes
    // a second call, such as the destructor's, do nothing.
    uselocale(m_savedLocale);
    freelocale(m_userLocale);
    m_userLocale = nullptr;
    m_savedLocale = nullptr;
    m_savedRuntimeName.Empty();
}

CString COSPLocaleGuard::GetUserDefaultLocaleName()
{
    locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (!user)
        return CString();
    CString name = LocaleName(user);
    freelocale(user);
    return name;
}
