/*
 * Defines the program-wide starting values for title color, font size and on-screen keyboard.
 */
#include "controls/program_look.h"

COLORREF programTitleColor = kProgramTitleColorAtStart;
int interfaceFontSize = 0;
BOOL onScreenKeyboardBlockLayout = FALSE;
BOOL onScreenKeyboardAllowStateUpdates = FALSE;
int onScreenKeyboardLanguage = 0;
