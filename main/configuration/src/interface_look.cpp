/*
 * Passes the interface settings of a configuration on to the global variables for the list font
 * and the on-screen keyboard.
 */
#include "configuration/interface_look.h"

#include "controls/program_look.h"

namespace {
constexpr int kListFontSizes[] = {0, 80, 100, 120, 140, 180, 200};
constexpr int kListFontChoices = sizeof(kListFontSizes) / sizeof(kListFontSizes[0]);
}  // namespace

int ListControlFontSizeOfChoice(int choice)
{
    // Choice 2 gives 100 and choice 6 gives 200. A negative or too large choice, such as -1 or 9,
    // also gives the last size, 200.
    return choice >= 0 && choice < kListFontChoices - 1 ? kListFontSizes[choice] : kListFontSizes[kListFontChoices - 1];
}

void PublishInterfaceLook(const CProgramConfigurationFields& fields)
{
    interfaceFontSize = ListControlFontSizeOfChoice(fields.m_listFontSize);
    // The file keeps 0 for the block keyboard and 1 for the standard one.
    onScreenKeyboardBlockLayout = fields.m_onScreenKeyboardKind == 0;
    onScreenKeyboardLanguage = fields.m_onScreenKeyboardLayout;
    onScreenKeyboardAllowStateUpdates = fields.m_allowKeyboardStateUpdates != 0;
}
