// The index record the DCMTK side of a storing benchmark appends for each
// image, so that it returns with a durable entry as ours does: the image's
// keys, 100 bytes apart, in a record of 1,024 bytes.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <algorithm>
#include <cstring>

inline void FillIndexRecord(DcmDataset& dataset, char (&record)[1024])
{
    static const DcmTagKey keys[] = {DCM_SOPInstanceUID, DCM_StudyInstanceUID, DCM_SeriesInstanceUID, DCM_SOPClassUID,
                                     DCM_PatientName,    DCM_PatientID,        DCM_StudyDate,         DCM_StudyTime,
                                     DCM_Modality,       DCM_InstanceNumber};
    std::memset(record, 0, sizeof record);
    size_t at = 0;
    for (const DcmTagKey& key : keys) {
        OFString value;
        dataset.findAndGetOFString(key, value);
        const size_t length = std::min<size_t>(value.length(), 64);
        std::memcpy(record + at, value.c_str(), length);
        at += 100;
    }
}
