#!/usr/bin/env python3
"""IMPORT through the real QuillmossKRM command line under Xvfb: after a
first start on an empty data root, the program runs again and each further
start hands it one IMPORT command; the result file's report is checked line
by line and the stored copies are found under the data root and read with
pydicom.

  import_test.py <QuillmossKRM> <source root>

A missing Xvfb, xdotool, ImageMagick or a Python with pydicom fails the test
under CI and skips it (exit 77) elsewhere."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail

SOP = "1.2.826.0.1.3680043.9.7777.310."


def python_with_pydicom():
    for candidate in ("/usr/bin/python3", sys.executable, shutil.which("python3")):
        if candidate and subprocess.run([candidate, "-c", "import pydicom, numpy"],
                                        capture_output=True).returncode == 0:
            return candidate
    return None


def make(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        fail("%s: %s" % (" ".join(command), result.stderr.strip()))


def stored(python, root, skip):
    """SOP instance UID -> (patient name, transfer syntax) of every DICOM
    file under root outside skip."""
    script = r"""
import os, sys, pydicom
root, skip = sys.argv[1], sys.argv[2]
for folder, names, files in os.walk(root):
    if folder.startswith(skip):
        continue
    for name in files:
        try:
            d = pydicom.dcmread(os.path.join(folder, name), stop_before_pixels=True)
            print(d.SOPInstanceUID, str(d.get("PatientName", "")), d.file_meta.TransferSyntaxUID, sep="\t")
        except Exception:
            pass
"""
    out = subprocess.run([python, "-c", script, root, skip], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        uid, name, syntax = line.split("\t")
        found.setdefault(uid, []).append((name, syntax))
    return found


def meta_faults(python, root, skip):
    """What the meta groups of the stored copies of the test's images say
    wrongly: each must name the file's own class, instance and syntax, and
    this program as writer."""
    script = r"""
import os, sys, pydicom
root, skip, prefix = sys.argv[1], sys.argv[2], sys.argv[3]
for folder, names, files in os.walk(root):
    if folder.startswith(skip):
        continue
    for name in files:
        if name.upper().endswith("STAMP"):
            continue
        try:
            d = pydicom.dcmread(os.path.join(folder, name), stop_before_pixels=True)
        except Exception:
            continue
        if not str(d.get("SOPInstanceUID", "")).startswith(prefix):
            continue
        print("checked", name)
        m = d.file_meta
        wanted = {"FileMetaInformationVersion": b"\x00\x01", "MediaStorageSOPClassUID": d.get("SOPClassUID"),
                  "MediaStorageSOPInstanceUID": d.get("SOPInstanceUID"), "ImplementationVersionName": "ORVANE-2"}
        for keyword, value in wanted.items():
            if m.get(keyword) != value:
                print(name, keyword, repr(m.get(keyword)), "instead of", repr(value))
        if not m.get("ImplementationClassUID") or not m.get("TransferSyntaxUID"):
            print(name, "lacks its implementation class or transfer syntax")
"""
    out = subprocess.run([python, "-c", script, root, skip, SOP], capture_output=True, text=True,
                         check=True).stdout
    lines = out.splitlines()
    checked = [line for line in lines if line.startswith("checked ")]
    return [line for line in lines if line not in checked], len(checked)


def run_import(program, env, fields, result):
    if os.path.exists(result):
        os.remove(result)
    value = ";".join(fields + [result, "QM_IMPORT_DONE"])
    handed = subprocess.run([program, "/IMPORT", value], env=env, capture_output=True, timeout=60)
    if handed.returncode != 0:
        fail("the start with IMPORT ended with %d" % handed.returncode)
    deadline = time.time() + 60
    while time.time() < deadline:
        if os.path.exists(result):
            with open(result, encoding="latin-1") as f:
                text = f.read()
            if text:
                return text.strip()
        time.sleep(0.1)
    fail("no result file for IMPORT %s" % value)


def main():
    program, source = sys.argv[1], sys.argv[2]
    python = python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool", "import", "convert")] + \
            [("a Python with pydicom", python)]:
        if not present:
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    writer = os.path.join(source, "main", "import_export", "tests", "data", "write_export_sources.py")
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-import-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        files = os.path.join(base, "files")
        first = os.path.join(files, "first")
        nested = os.path.join(first, "nested")
        os.makedirs(nested)
        make(python, writer, "cr12", os.path.join(first, "a.dcm"), "sop=%s1" % SOP, "name=Moss^quill", "id=QM-31",
             "width=64", "height=48")
        make(python, writer, "colour", os.path.join(first, "b.dcm"), "sop=%s2" % SOP, "name=Fern^ada", "id=QM-32",
             "width=32", "height=16")
        make(python, writer, "cr12", os.path.join(first, "c.ima"), "sop=%s3" % SOP, "width=32", "height=16")
        make(python, writer, "cr12", os.path.join(first, "thumb.STAMP"), "sop=%s4" % SOP, "width=16", "height=16")
        make(python, writer, "cr12", os.path.join(nested, "d.dcm"), "sop=%s5" % SOP, "width=16", "height=16")
        make("convert", "-size", "20x10", "xc:red", os.path.join(first, "photo.jpg"))
        with open(os.path.join(first, "notes.txt"), "w") as f:
            f.write("just some words\n")

        env = smoke_test.environment_for(base, display, root)
        run = smoke_test.Program(program, display, env)
        main_window = run.wait_window("^RIZadiriv")
        result = os.path.join(base, "result.txt")

        # The pattern picks the files; subfolders are not walked.
        answer = run_import(program, env, [first, "*.dcm", "TRUE", "TRUE"], result)
        lines = sorted(answer.splitlines())
        expected = sorted([os.path.join(first, "a.dcm") + " - Imported", os.path.join(first, "b.dcm") + " - Imported"])
        if lines != expected:
            fail("IMPORT *.dcm reported %r" % answer)
        found = stored(python, root, files)
        for n in (1, 2):
            if len(found.get(SOP + str(n), [])) != 1:
                fail("image %d stored %d times: %r" % (n, len(found.get(SOP + str(n), [])), found))
        for n in (3, 4, 5):
            if SOP + str(n) in found:
                fail("image %d was stored by IMPORT *.dcm" % n)
        # Patient names upper-cased; both compressed by the site settings.
        for n, patient in ((1, "MOSS^QUILL"), (2, "FERN^ADA")):
            name, syntax = found[SOP + str(n)][0]
            if name != patient or not syntax.startswith(("1.2.840.10008.1.2.4.", "1.2.840.10008.1.2.5")):
                fail("image %d was stored as %r" % (n, found[SOP + str(n)]))

        # Every file: what is not a DICOM image or is a stamp is skipped by name.
        answer = run_import(program, env, [first, "*.*", "TRUE", "FALSE"], result)
        lines = answer.splitlines()
        for line in (os.path.join(first, "c.ima") + " - Imported",
                     os.path.join(first, "thumb.STAMP") + " - Skipped(stamp file)",
                     os.path.join(first, "photo.jpg") + " - Skipped(non-DICOM image file)",
                     os.path.join(first, "notes.txt") + " - Skipped(non-DICOM image file)"):
            if line not in lines:
                fail("IMPORT *.* lacks %r in %r" % (line, answer))
        if any("nested" in line for line in lines):
            fail("IMPORT walked a subfolder: %r" % answer)
        found = stored(python, root, files)
        if len(found.get(SOP + "3", [])) != 1 or SOP + "4" in found or SOP + "5" in found:
            fail("after IMPORT *.*: %r" % found)
        # As it came: the fourth field FALSE keeps the file's own syntax.
        if found[SOP + "3"][0][1] != "1.2.840.10008.1.2.1":
            fail("IMPORT as-is stored %r" % (found[SOP + "3"],))

        # Refused commands answer through the result file.
        for fields, expected in [
            ([os.path.join(files, "missing"), "*.*", "TRUE", "TRUE"], "Source path did not exist"),
            ([first, "", "TRUE", "TRUE"], None),
        ]:
            answer = run_import(program, env, fields, result)
            if expected is not None and answer != expected:
                fail("IMPORT %r answered %r" % (fields, answer))
            if expected is None and ("Imported" in answer or not answer):
                fail("IMPORT without a pattern answered %r" % answer)

        # Every stored copy names what it holds and this program as its writer,
        # whatever the importing writer's meta group said (pydicom's here).
        faults, checked = meta_faults(python, root, files)
        if faults or checked < 3:
            fail("stored files with a wrong meta group (%d checked): %r" % (checked, faults))

        if run.process.poll() is not None:
            fail("the program ended during the imports")
        code = run.close_with_escape(main_window)
        if code != 0:
            fail("exit code %d after the imports" % code)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
