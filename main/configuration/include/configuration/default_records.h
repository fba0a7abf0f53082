// The default configuration records: a copy of one workstation's
// per-computer file ("<Configs>/PRIVATEConfigDefaults.DATA") and of its
// capture switch file ("<Configs>/IXDLLConfigDefaults.DATA") that a new
// workstation sharing the Configs folder takes at its first start.
//
// The operations on the configuration record answer FALSE (the per-computer
// file's existence TRUE) until the store is pre-initialised. Every copy
// replaces its target whole, so an interrupted one leaves the old file.
#pragma once

#include "platform/afx.h"

CString GetDefaultConfigurationPath();
CString GetCaptureSwitchDefaultsPath();
BOOL DefaultConfigurationExists();
BOOL ComputerConfigurationExists();
BOOL CaptureSwitchDefaultsExist();
// Makes this workstation's per-computer file the default, asking first
// when a default exists.
BOOL SetDefaultConfiguration();
// Reads the default into the store and writes it as this workstation's file.
BOOL AssignDefaultConfiguration();
BOOL SetCaptureSwitchDefaults();
BOOL AssignCaptureSwitchDefaults();
// At start-up, before the load: a workstation without its own file takes the
// default, asking unless the site defaults say not to.
BOOL UseDefaultConfigurationOnFirstRun();
