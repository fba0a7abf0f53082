#!/usr/bin/env python3
"""PROCESSCT through the real QuillmossKRM program under Xvfb: after a first
start on an empty data root, the test capture plug-in SensorA is put into
the data root's "Bin" and the program runs again; later starts hand it
PROCESSCT for pydicom CT images. An image whose embedded files name the
plug-in is processed and written back (pydicom reads the plug-in's Image
Comments, the pixels unchanged) with "SUCCESS" in the status file; an image
no plug-in knows gets "ERROR" and the program's "Process CT" warning.

  process_ct_smoke_test.py <QuillmossKRM> <source root> <test plug-in folder>

Uses the start-up smoke test's display and program drivers. A missing Xvfb
or xdotool fails the test under CI and skips it (exit 77) elsewhere."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
PYTHON = "/usr/bin/python3"  # the system interpreter, which has pydicom


def main():
    program, source, plugins = sys.argv[1], sys.argv[2], sys.argv[3]
    sys.path.insert(0, os.path.join(source, "main", "app", "tests"))
    import smoke_test

    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                smoke_test.fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return SKIP
    script = os.path.join(source, "main", "capture", "tests", "data", "ct_images.py")

    def ct(path, uid, *embedded):
        subprocess.run([PYTHON, script, "write", path, uid, *embedded], check=True)

    def read(path):
        out = subprocess.run([PYTHON, script, "read", path], check=True, capture_output=True, text=True).stdout
        return dict(line.split("=", 1) for line in out.splitlines())

    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-process-ct-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        shutil.copy(os.path.join(plugins, "SensorA.IXDLL"), os.path.join(root, "Bin", "SensorA.IXDLL"))
        files = os.path.join(base, "files")
        os.makedirs(files)
        known = os.path.join(files, "known.dcm")
        unknown = os.path.join(files, "unknown.dcm")
        ct(known, "1.2.826.0.1.3680043.2.1143.81.1", "volume.raw", "SENSOR-A")
        ct(unknown, "1.2.826.0.1.3680043.2.1143.81.2", "OTHER-VENDOR")
        pixels = read(known)["Pixels"]

        env = smoke_test.environment_for(base, display, root)
        env["CAPTURE_TEST_CT_CHANGE"] = "1"
        run = smoke_test.Program(program, display, env)
        main_window = run.wait_window("^RIZadiriv")

        def process(image, status):
            handed = subprocess.run([program, "/PROCESSCT", "%s;;%s;;" % (image, status)], env=env,
                                    capture_output=True, timeout=60)
            if handed.returncode != 0:
                smoke_test.fail("the start with PROCESSCT ended with %d" % handed.returncode)
            deadline = time.time() + 30
            while time.time() < deadline:
                if os.path.exists(status) and os.path.getsize(status) > 0:
                    with open(status) as f:
                        return f.read()
                time.sleep(0.1)
            smoke_test.fail("no status file for PROCESSCT %s" % image)

        answer = process(known, os.path.join(files, "known.txt"))
        if answer != "SUCCESS\n\n\n\n":
            smoke_test.fail("the known CT image gave %r" % answer)
        after = read(known)
        if after["ImageComments"] != "Processed by SENSOR-A" or after["Pixels"] != pixels:
            smoke_test.fail("the processed CT image reads %r" % after)

        warning = None
        status = os.path.join(files, "unknown.txt")
        handed = subprocess.Popen([program, "/PROCESSCT", "%s;;%s;;" % (unknown, status)], env=env)
        warning = run.wait_window("^Process CT$")
        run.key("Return")
        handed.wait(timeout=60)
        with open(status) as f:
            answer = f.read()
        if answer != "ERROR\nA viable IXDLL could not be located to process the DICOM CT image\n\n\n":
            smoke_test.fail("the unknown CT image gave %r" % answer)
        if read(unknown)["ImageComments"] != "":
            smoke_test.fail("the unknown CT image was changed")
        # A file that is not there: the status keeps its four lines, the
        # loader's reason on the second, read byte for byte.
        status = os.path.join(files, "missing.txt")
        handed = subprocess.Popen([program, "/PROCESSCT", "%s;;%s;;" % (os.path.join(files, "gone.dcm"), status)],
                                  env=env)
        run.wait_window("^Process CT$")
        run.key("Return")
        handed.wait(timeout=60)
        with open(status, "rb") as f:
            answer = f.read().decode("latin-1")
        lines = answer.split("\n")
        if (len(lines) != 5 or lines[0] != "ERROR" or not lines[1].startswith("The DICOM file could not be loaded.")
                or lines[2:] != ["", "", ""] or "\r" in answer):
            smoke_test.fail("the missing CT file gave %r" % answer)
        if run.process.poll() is not None or not warning:
            smoke_test.fail("the program ended during the processing")
        code = run.close_with_escape(main_window)
        if code != 0:
            smoke_test.fail("exit code %d after the processing" % code)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
