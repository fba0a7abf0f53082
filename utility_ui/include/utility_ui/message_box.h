// The formatted message boxes through which warnings, notices and
// questions reach the user. Caption and format come translated from the
// caller; the text is formatted printf-style without a length limit. Every
// box has no owner and is task-modal, set to the foreground and top-most.
#pragma once

#include "platform/ui/message_box.h"

// The style words of the boxes.
constexpr UINT OSP_MB_WARNING = 0x52030;
constexpr UINT OSP_MB_INFO = 0x52040;
constexpr UINT OSP_MB_YESNO = 0x52024;
constexpr UINT OSP_MB_YESNOCANCEL = 0x52023;

void OSPMessageBoxWarning(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
void OSPMessageBoxInfo(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
// TRUE only when Yes was pressed.
BOOL OSPMessageBoxYesNo(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
// TRUE only when Yes was pressed; No is the default button, for questions
// whose Yes gives something up.
BOOL OSPMessageBoxYesNoDefaultNo(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
// IDYES or IDNO.
int OSPMessageBoxYesNoResult(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
// IDYES, IDNO or IDCANCEL.
int OSPMessageBoxYesNoCancel(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same with the application's name as the caption.
void OSPAppMessageBoxWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OSPAppMessageBoxInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
BOOL OSPAppMessageBoxYesNo(const char* format, ...) __attribute__((format(printf, 1, 2)));
