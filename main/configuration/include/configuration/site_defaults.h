// The site defaults: "<Bin>/ConfigurationDefaults.INI", placed by an
// installer or administrator, applied to the store before a workstation's
// initial set-up. Absent keys leave the store as it is.
#pragma once

#include "configuration/dicom_server_list.h"
#include "platform/afx.h"

class CProgramConfiguration;

CString GetSiteDefaultsFilePath();
// Applies every key the file holds to the store, the server list and the
// capture switches; FALSE, nothing changed, when the file is missing.
// Invalid additional database folders and server definitions are reported
// one by one and skipped.
BOOL ApplySiteDefaults(CProgramConfiguration& store);
// [CONFIGURATION] USEDEFAULTSNOPROMPT is on.
BOOL UseDefaultsWithoutPrompt();
// "ENABLE", "1", "YES", "Y" or "TRUE" in any case; anything else is off.
BOOL ParseIniBoolean(const char* text);
// Name, host, port, AE title, client AE title[, client port, encryption,
// certificate file, state]; FALSE (reported) when a piece is missing.
BOOL ParseIniServerDefinition(const char* key, const char* value, CDicomServerDefinition& definition);
