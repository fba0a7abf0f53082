// Scoped switch of the calling thread's locale to the user's default locale
// (taken from LC_ALL, LC_* and LANG as the C library reads them), so that
// month and day names, AM/PM designators and date patterns come out in the
// user's language. The switch is per thread: other threads keep theirs.
#pragma once

#include <locale.h>

#include "platform/afx.h"

class COSPLocaleGuard {
public:
    // With the runtime flag all categories of the C library locale follow the
    // user's default; without it the thread's formatting locale does (the
    // same categories on this platform). When the user's locale cannot be
    // loaded nothing is changed.
    explicit COSPLocaleGuard(BOOL runtime);
    ~COSPLocaleGuard();
    COSPLocaleGuard(const COSPLocaleGuard&) = delete;
    COSPLocaleGuard& operator=(const COSPLocaleGuard&) = delete;

    // Sets back what the constructor changed; later calls do nothing.
    void Restore();

    BOOL IsSwitched() const { return m_userLocale != nullptr; }
    // The name of the C library locale in effect before the switch
    // (empty when nothing was switched).
    CString GetSavedRuntimeName() const { return m_savedRuntimeName; }

    // "language_COUNTRY.codeset" of the user's default locale, as the
    // C library resolves it; empty when it cannot be loaded.
    static CString GetUserDefaultLocaleName();

private:
    locale_t m_savedLocale = nullptr;  // the thread's locale before the switch
    locale_t m_userLocale = nullptr;   // ours, freed on restore
    CString m_savedRuntimeName;
    BOOL m_runtime = FALSE;
};
