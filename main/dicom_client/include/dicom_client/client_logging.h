// The communication log's blocks over the client's own records: a server
// or printer definition and a query result tree, written with the conventions of
// CKoDicomLogging (title at the block's indent, steps of 5, nothing when the
// log is not open).
#pragma once

#include "dicom_adapters/dicom_logging.h"

class CKoDicomServerEntry;
class CKoDicomPrintServerEntry;
class CKoDicomQueryRetrieveResultsMap;
class CKoDicomQueryRetrieveResults_StudyEntry;
class CKoDicomQueryRetrieveResults_SeriesEntry;
class CKoDicomQueryRetrieveResults_ImageEntry;

void LogServerDefinition(CKoDicomLogging& log, int indent, const char* title, const CKoDicomServerEntry* server);
void LogPrinterDefinition(CKoDicomLogging& log, int indent, const char* title,
                          const CKoDicomPrintServerEntry* printer);
void LogResults(CKoDicomLogging& log, int indent, const char* title, const CKoDicomQueryRetrieveResultsMap* map);
void LogStudyResult(CKoDicomLogging& log, int indent, const CKoDicomQueryRetrieveResults_StudyEntry& study);
void LogSeriesResult(CKoDicomLogging& log, int indent, const CKoDicomQueryRetrieveResults_SeriesEntry& series);
void LogImageResult(CKoDicomLogging& log, int indent, const CKoDicomQueryRetrieveResults_ImageEntry& image);
