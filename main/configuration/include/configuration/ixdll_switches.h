// The capture plug-ins' on/off switches as the site defaults and the default
// records use them. The capture layer's plug-in manager implements them over
// "<NAME>_IXDLLOnOff.CFG" and installs them at start-up; until then switching
// changes nothing and saving fails.
#pragma once

#include "platform/afx.h"

class ICaptureSwitches {
public:
    virtual ~ICaptureSwitches() = default;
    virtual void SetAll(BOOL on) = 0;
    // FALSE when no plug-in has that name.
    virtual BOOL Set(const char* name, BOOL on) = 0;
    virtual BOOL Save() = 0;
    virtual BOOL Load(const char* path) = 0;
};

ICaptureSwitches& GetCaptureSwitches();
// Null puts the inert set back. The set must outlive its installation.
void InstallCaptureSwitches(ICaptureSwitches* switches);
