// The DICOM query a command line may ask for before it lists a patient's
// images (QUERYDICOM, QUERYDICOMSERVER, then PFL, E or T): the patient's
// images on the DICOM servers are looked up and those the local image
// database lacks are downloaded into it, within an age limit in days.
//
// The query goes level by level under the patient root, each level with the
// unique keys of the level above (patients, their studies, their series,
// their images), because a conformant hierarchical archive refuses an image
// query without them; each image is retrieved by its own study, series and
// instance UIDs (UIDs take no wildcards). An image without an acquisition
// date is dated by its content date, then its study date.
//
// What happened goes to "KRMQueryDICOMCommandLineLog" in the temporary
// folder. Runs on the user-interface thread.
#pragma once

#include "platform/afx.h"
#include "platform/ole_date_time.h"

class CKoDicomServerEntry;

// The images downloaded from one server definition.
DWORD RunDicomQuery(const CKoDicomServerEntry& server, const char* firstName, const char* lastName,
                    const char* patientId, DATE birthDate, const char* sex, DWORD days);
// Every enabled data retrieval server, in list order.
DWORD RunDicomQueryAllServers(const char* firstName, const char* lastName, const char* patientId, DATE birthDate,
                              const char* sex, DWORD days);
// The server definition of that exact name (none: nothing), or every
// server for an empty name.
DWORD RunDicomQueryByServerName(const char* serverName, const char* firstName, const char* lastName,
                                const char* patientId, DATE birthDate, const char* sex, DWORD days);
