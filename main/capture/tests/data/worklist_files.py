#!/usr/bin/env python3
"""Prints what pydicom reads of worklist item files, one line per value:
"<file name> <keyword>=<value>" for the file meta and the item's values."""
import os
import sys
import warnings

import pydicom

warnings.simplefilter("ignore")
KEYWORDS = ("SOPClassUID", "StudyInstanceUID", "PatientID", "PatientName", "PatientSex", "PatientBirthDate",
            "OtherPatientIDs", "MedicalAlerts", "PatientComments", "PregnancyStatus", "Modality",
            "AccessionNumber", "InstanceNumber", "ScheduledProcedureStepStartDate", "ScheduledStationAETitle",
            "RequestedProcedureID", "ScheduledProcedureStepID", "ReferringPhysicianName")
for path in sys.argv[1:]:
    ds = pydicom.dcmread(path)
    name = os.path.basename(path)
    meta = ds.file_meta
    for keyword in ("MediaStorageSOPClassUID", "ImplementationVersionName", "SourceApplicationEntityTitle",
                    "TransferSyntaxUID"):
        print(f"{name} {keyword}={getattr(meta, keyword, '<absent>')}")
    for keyword in KEYWORDS:
        if keyword not in ds:
            print(f"{name} {keyword}=<absent>")
            continue
        value = ds.data_element(keyword).value
        if isinstance(value, pydicom.multival.MultiValue):
            value = "\\".join(str(v) for v in value)
        print(f"{name} {keyword}={value}")
