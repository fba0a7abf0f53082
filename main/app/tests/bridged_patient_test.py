#!/usr/bin/env python3
"""Patients handed over on the command line of the real QuillmossKRM program
under Xvfb, with the test capture plug-in SensorA in the data root's "Bin":

- /BRIDGEDCAPTURE on the program's own command line and handed over by a
  later start: the capture starts without a click, the plug-in is handed
  the bridged patient and modality, the page header names that patient,
  and after "Go Back" saves the image the bridge, waiting on its event as
  docs/command-line.md tells it to, finds "Success" in its result file;
- /C fills the worklist page's fields without capturing ("Capture Images"
  then captures that patient);
- /B, /V and /P fill the query page's fields: the automatic query on
  bridged data lists the bridged patient's study and no other.

  bridged_patient_test.py <QuillmossKRM> <source root> <test plug-in folder>

A missing Xvfb, xdotool or pydicom fails the test under CI and skips it
(exit 77) elsewhere."""
import ctypes
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail
PYTHON = "/usr/bin/python3"  # the system interpreter, which has pydicom
O_CREAT = 0o100


class Timespec(ctypes.Structure):
    _fields_ = [("tv_sec", ctypes.c_long), ("tv_nsec", ctypes.c_long)]


class Bridge:
    """An outside program that waits for a result as docs/command-line.md
    says: the POSIX named semaphore "/qm-<uid>-event-<name>", created before
    the command starts."""

    def __init__(self, event):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.libc.sem_open.restype = ctypes.c_void_p
        self.libc.sem_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
        self.libc.sem_timedwait.argtypes = [ctypes.c_void_p, ctypes.POINTER(Timespec)]
        self.libc.sem_close.argtypes = [ctypes.c_void_p]
        self.libc.sem_unlink.argtypes = [ctypes.c_char_p]
        self.name = ("/qm-%d-event-%s" % (os.getuid(), event.lower())).encode()
        self.libc.sem_unlink(self.name)
        self.sem = self.libc.sem_open(self.name, O_CREAT, 0o600, 0)
        if not self.sem or self.sem == ctypes.c_void_p(-1).value:
            fail("sem_open %s failed" % self.name)

    def wait(self, seconds):
        deadline = time.time() + seconds
        spec = Timespec(int(deadline), int((deadline % 1) * 1e9))
        return self.libc.sem_timedwait(self.sem, ctypes.byref(spec)) == 0

    def close(self):
        self.libc.sem_close(self.sem)
        self.libc.sem_unlink(self.name)


def captures(source, log):
    """The capture calls the plug-in logged, with the patient record each was handed."""
    if not os.path.exists(log):
        return []
    reader = os.path.join(source, "main", "pages", "tests", "data", "capture_records.py")
    out = subprocess.run([PYTHON, reader, log], capture_output=True, text=True, check=True).stdout
    return [dict(field.split("=", 1) for field in line.split("\t")) for line in out.splitlines()]


def wait_for(what, condition, run, screen_map, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if run.process.poll() is not None:
            fail("the program ended (exit code %d) waiting for %s; it printed:\n%s" %
                 (run.process.returncode, what, run.log_tail()))
        found = condition()
        if found:
            return found
        time.sleep(0.2)
    # The map's own failure: a picture of the screen and what the map shows.
    screen_map.wait(what, lambda entries: None, 0)


def hand_over(program, env, *arguments):
    handed = subprocess.run([program, *arguments], env=env, capture_output=True, timeout=60)
    if handed.returncode != 0:
        fail("the start with %s ended with %d" % (" ".join(arguments), handed.returncode))


def header_title(screen_map, text):
    return lambda entries: next((e for e in entries if e["kind"] == "headers" and e["title"].startswith("RIZadiriv")
                                 and e["text"] == text), None)


def expect_patient(call, name, patient_id, birth, sex, what):
    # 19700101 is OLE date 25569, 19800202 is 29253.
    got = (call.get("name"), call.get("id"), float(call.get("birth", "0")), call.get("sex"))
    if got != (name, patient_id, birth, sex):
        fail("%s: the plug-in was handed %s, not %s" % (what, got, (name, patient_id, birth, sex)))


def main():
    program, source, plugins = sys.argv[1], sys.argv[2], sys.argv[3]
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    if subprocess.run([PYTHON, "-c", "import pydicom"]).returncode != 0:
        if os.environ.get("CI") == "true":
            fail("pydicom is missing")
        print("SKIP: pydicom is missing")
        return smoke_test.SKIP

    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-bridged-")
    bridges = []
    try:
        root = smoke_test.first_start(program, display, base, None)
        shutil.copy(os.path.join(plugins, "SensorA.IXDLL"), os.path.join(root, "Bin", "SensorA.IXDLL"))
        # The automatic image query on bridged data (per-computer field 191),
        # and "P" leading to the query page (field 116 "Go to view images").
        configs = os.path.join(root, "Configs")
        writer = os.path.join(source, "main", "configuration", "tests", "data", "configuration_files.py")
        spec = os.path.join(base, "spec.json")
        with open(spec, "w") as f:
            f.write('{"values": {"48": 1, "49": 1, "116": 0, "191": 1}}')
        subprocess.run([sys.executable, writer, "make", "computer",
                        glob.glob(os.path.join(configs, "*_Configuration.CFG"))[0], spec], check=True)
        files = os.path.join(base, "files")
        os.makedirs(files)

        def next_image(uid):
            # The plug-in reads the file when it captures: each capture
            # delivers an image of its own.
            subprocess.run([PYTHON, os.path.join(source, "main", "capture", "tests", "data", "capture_images.py"),
                            "write", files, "gray:Bitewing:" + uid], check=True)

        next_image("2.25.4417")
        log = os.path.join(base, "plugin.log")
        env = smoke_test.environment_for(base, display, root)
        env["CAPTURE_TEST_LOG"] = log
        env["CAPTURE_TEST_IMAGES"] = os.path.join(files, "image1.dcm")
        env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")

        # A bridged capture on the program's own command line.
        result = os.path.join(files, "result.txt")
        bridge = Bridge("MyEvent")
        bridges.append(bridge)
        run = smoke_test.Program(program, display, env, [
            "/BRIDGEDCAPTURE", "SMITH, JOHN::BP627431::::19700101::M;MyEvent;%s;IO;TRUE" % result])
        screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)
        main_window = run.wait_window("^RIZadiriv")
        calls = wait_for("a capture without a click", lambda: captures(source, log), run, screen_map)
        if len(calls) != 1 or calls[0]["modality"] != "IO":
            fail("the bridged capture made the calls %s" % calls)
        expect_patient(calls[0], "SMITH^JOHN", "BP627431", 25569.0, "M", "/BRIDGEDCAPTURE on the command line")
        # While capturing, the header names the patient being captured.
        screen_map.wait("the header naming SMITH^JOHN", lambda entries: next(
            (e for e in entries if e["kind"] == "headers" and e["text"] == "SMITH^JOHN / BP627431"), None))
        if os.path.exists(result):
            fail("a result was written before the images were saved: %r" % open(result).read())
        screen_map.command("Save  Go Back")
        if not bridge.wait(60):
            fail("the bridge waiting on /qm-<uid>-event-myevent was never signalled")
        with open(result, encoding="latin-1") as f:
            answer = f.read()
        if answer != "Success":
            fail("the bridged capture answered %r" % answer)
        stored = glob.glob(os.path.join(root, "**", "*.DIC"), recursive=True)
        if len(stored) != 1:
            fail("stored images after the bridged capture: %s" % stored)
        dump = subprocess.run([PYTHON, os.path.join(source, "main", "capture", "tests", "data", "capture_images.py"),
                               "read", stored[0]], capture_output=True, text=True, check=True).stdout
        if "PatientName=SMITH^JOHN" not in dump or "PatientID=BP627431" not in dump:
            fail("the stored image holds:\n" + dump)

        # The same handed over by a later start.
        next_image("2.25.4418")
        bridge = Bridge("SecondEvent")
        bridges.append(bridge)
        hand_over(program, env, "/BRIDGEDCAPTURE",
                  "ROE, RITA::R77::::19800202::F;SecondEvent;%s;IO;TRUE" % result)
        calls = wait_for("the handed-over capture", lambda: captures(source, log)[1:], run, screen_map)
        expect_patient(calls[0], "ROE^RITA", "R77", 29253.0, "F", "/BRIDGEDCAPTURE handed over")
        screen_map.wait("the header naming ROE^RITA", lambda entries: next(
            (e for e in entries if e["kind"] == "headers" and e["text"] == "ROE^RITA / R77"), None))
        screen_map.command("Save  Go Back")
        if not bridge.wait(60):
            fail("the second bridge was never signalled")
        with open(result, encoding="latin-1") as f:
            answer = f.read()
        if answer != "Success":
            fail("the handed-over capture answered %r" % answer)

        # /C: the worklist page with the patient's fields, and no capture.
        next_image("2.25.4419")
        hand_over(program, env, "/C", "DOE, JANE::D100::::19800202::F")
        screen_map.command("Capture Images", rest=1.0)
        calls = wait_for("the capture after 'Capture Images'", lambda: captures(source, log)[2:], run, screen_map)
        if len(calls) != 1:
            fail("/C and 'Capture Images' made the calls %s" % calls)
        expect_patient(calls[0], "DOE^JANE", "D100", 29253.0, "F", "/C")
        screen_map.command("Save  Go Back")
        screen_map.wait("the worklist page again", lambda entries: next(
            (e for e in entries if e["kind"] == "buttons" and e["text"] == "Capture Images"), None))
        if len(captures(source, log)) != 3:
            fail("the worklist page captured on its own after /C")

        # /B, /V and /P: the query page takes the patient, and the automatic
        # query lists that patient's study only.
        def listed(entries):
            rows = [e["text"] for e in entries if e["kind"] == "rows"]
            return rows if any("^" in r for r in rows) else None

        for switch, patient, shown, hidden in (("/B", "SMITH, JOHN::BP627431", "SMITH^JOHN", "DOE^JANE"),
                                               ("/V", "DOE, JANE::D100", "DOE^JANE", "SMITH^JOHN"),
                                               ("/P", "ROE, RITA::R77", "ROE^RITA", "SMITH^JOHN")):
            hand_over(program, env, switch, patient)
            screen_map.command("Query For Images", rest=1.0)
            rows = screen_map.wait("the query results after %s" % switch,
                                   lambda entries: (lambda r: r if r and any(shown in t for t in r) else None)(
                                       listed(entries)))
            if any(hidden in t for t in rows):
                fail("%s %s lists %s" % (switch, patient, rows))
        if len(captures(source, log)) != 3:
            fail("a query command started a capture")

        code = run.close_with_escape(main_window, 60)
        if code != 0:
            fail("exit code %d after closing the main dialog" % code)
    finally:
        for bridge in bridges:
            bridge.close()
        display.close()
        if not os.environ.get("QM_KEEP_TEST_FOLDER"):
            shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
