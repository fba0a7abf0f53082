// The program-wide look settings that the dialog styling functions and the
// on-screen keyboards read. The application shell sets the title colour at
// start-up; the configuration store writes the rest from the interface
// preferences after every read of its per-computer file and whenever a
// changed configuration is applied; until then they hold the values below.
#pragma once

#include "platform/afx.h"

// Text colour of titles and labels of the styled controls (0x00BBGGRR).
inline constexpr COLORREF kProgramTitleColorAtStart = 0xDB8A37;
extern COLORREF programTitleColor;

// Interface font size in tenths of a point; 0 means none configured
// (otherwise 80, 100, 120, 140, 180 or 200).
extern int interfaceFontSize;

// The on-screen keyboard settings of the interface preferences: keys on a
// strict grid ("Block Keyboard") instead of staggered rows, whether the
// keyboard may follow the state of the physical keys, and the layout number
// (0 to 15).
extern BOOL onScreenKeyboardBlockLayout;
extern BOOL onScreenKeyboardAllowStateUpdates;
extern int onScreenKeyboardLanguage;
