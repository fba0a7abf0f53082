#include "utility_ui/window_search_criteria.h"

#include <QString>

namespace {

bool Empty(const char* text)
{
    return text == nullptr || *text == '\0';
}

// Both sides upper-cased; a non-empty pattern never occurs in an empty text.
bool Occurs(const char* pattern, const char* text)
{
    if (Empty(pattern))
        return true;
    if (Empty(text))
        return false;
    return QString::fromUtf8(text).toUpper().contains(QString::fromUtf8(pattern).toUpper());
}

}  // namespace

BOOL OSPMatchTitleAndClass(const char* titlePattern, const char* classPattern, const char* title,
                           const char* className)
{
    if (Empty(titlePattern) && Empty(classPattern))
        return FALSE;
    return Occurs(titlePattern, title) && Occurs(classPattern, className) ? TRUE : FALSE;
}
