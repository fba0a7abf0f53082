#include "utility_ui/message_box.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/ui/ui_application.h"

namespace {

// printf-style formatting into a string of whatever length it needs.
std::string Format(const char* format, va_list args)
{
    if (!format)
        return {};
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

int Show(const char* caption, UINT style, const char* format, va_list args)
{
    const std::string text = Format(format, args);
    return MessageBox(nullptr, text.c_str(), caption ? caption : "", style);
}

}  // namespace

#define OSP_SHOW(caption, style, format, result)   \
    va_list args;                                  \
    va_start(args, format);                        \
    result = Show(caption, style, format, args);   \
    va_end(args)

void OSPMessageBoxWarning(const char* caption, const char* format, ...)
{
    [[maybe_unused]] int result;
    OSP_SHOW(caption, OSP_MB_WARNING, format, result);
}

void OSPMessageBoxInfo(const char* caption, const char* format, ...)
{
    [[maybe_unused]] int result;
    OSP_SHOW(caption, OSP_MB_INFO, format, result);
}

BOOL OSPMessageBoxYesNo(const char* caption, const char* format, ...)
{
    int result;
    OSP_SHOW(caption, OSP_MB_YESNO, format, result);
    return result == IDYES;
}

BOOL OSPMessageBoxYesNoDefaultNo(const char* caption, const char* format, ...)
{
    int result;
    OSP_SHOW(caption, OSP_MB_YESNO | MB_DEFBUTTON2, format, result);
    return result == IDYES;
}

int OSPMessageBoxYesNoResult(const char* caption, const char* format, ...)
{
    int result;
    OSP_SHOW(caption, OSP_MB_YESNO, format, result);
    return result;
}

int OSPMessageBoxYesNoCancel(const char* caption, const char* format, ...)
{
    int result;
    OSP_SHOW(caption, OSP_MB_YESNOCANCEL, format, result);
    return result;
}

void OSPAppMessageBoxWarning(const char* format, ...)
{
    [[maybe_unused]] int result;
    OSP_SHOW(AfxGetAppName(), OSP_MB_WARNING, format, result);
}

void OSPAppMessageBoxInfo(const char* format, ...)
{
    [[maybe_unused]] int result;
    OSP_SHOW(AfxGetAppName(), OSP_MB_INFO, format, result);
}

BOOL OSPAppMessageBoxYesNo(const char* format, ...)
{
    int result;
    OSP_SHOW(AfxGetAppName(), OSP_MB_YESNO, format, result);
    return result == IDYES;
}
