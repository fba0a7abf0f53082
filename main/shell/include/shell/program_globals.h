// Objects of the program that the start-up sequence loads and that no lower
// library owns: the teeth definitions of the tooth charts, the DICOM
// communication log and the tracker of the program's temporary files.
#pragma once

class COSPTeethDefinition;
class CKoDicomLogging;
class COSPTempFileTracker;

COSPTeethDefinition& theTeethDefinition();
CKoDicomLogging& theDicomCommunicationLog();
COSPTempFileTracker& theTempFileTracker();
