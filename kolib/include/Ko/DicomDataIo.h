// Where the DICOM services read their input and write their output: an
// in-memory collection, a concurrent queue, a folder of files or a ZIP
// archive, chosen by the object given.
#pragma once

#include "Ko/DicomServices.h"
#include "Ko/Export.h"

// No source: a new empty dataset collection (reader and writer at once). An
// object answering Ko::IPath: a reader of the files of that existing folder
// (else 0x80070002). An object answering Ko::IConcurrentQueue: a reader of
// the datasets pushed into it, a null item ending them. Anything else: the
// refusal of the last query.
KO_API HRESULT Ko_CreateDicomDataReader(IUnknown* source, Ko::Dicom::Services::IDataReader** out);
// No target: a new dataset collection. Ko::IPath: a writer of files into that
// existing folder (else 0x80070002). Ko::IConcurrentQueue: a writer pushing
// each dataset, Close pushing the null end item. Ko::Zip::IArchive: a writer
// of one entry per dataset into the archive. Anything else: the refusal of
// the last query.
KO_API HRESULT Ko_CreateDicomDataWriter(IUnknown* target, Ko::Dicom::Services::IDataWriter** out);
