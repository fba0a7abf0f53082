#!/usr/bin/env python3
"""The answers a bridge gets from commands handed to the real QuillmossKRM
under Xvfb by a second start, on a workstation just set up: the bridge makes
its event (a POSIX named semaphore) first, starts the program again with the
command and reads the result file once the event is signalled.

- With no image stored, PFL, E and T answer "no images" (an empty list, a
  teeth summary of zeros), not the reason of some earlier failure.
- An empty patient field is refused in the result file, as "::" is.
- A command too long for the hand-over record is answered with an error and
  the second start ends non-zero; a name longer than the query's field is
  cut, and the cut is logged.
- An image whose file is gone is left out of PFL, T and E alike.
- A Patient ID with a dash finds its images, written with or without it.
- A command handed over while a handed-over PROCESSCT's warning is open
  waits for it and runs when it is closed.
- A second start whose running program dies during its command ends
  non-zero and says so.

  hand_over_answers_test.py <QuillmossKRM> <source root>

A missing Xvfb, xdotool or a Python with pydicom fails the test under CI and
skips it (exit 77) elsewhere."""
import glob
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bridged_patient_test  # noqa: E402  (the bridge waiting on its event)
import import_test  # noqa: E402  (the IMPORT hand-over and the image writer)
import smoke_test  # noqa: E402  (the program and display helpers)
import start_page_command_test  # noqa: E402  (the configuration writer)

fail = smoke_test.fail
INVALID_PATIENT = "Invalid patient data specified"
# How long the second start waited for another sender before it gave up on
# its command: a start still waiting after this has kept its command.
SENDER_WAIT = 10


class Answers:
    """The second starts of one test, each with a bridge of its own."""

    def __init__(self, program, env, base):
        self.program, self.env, self.base = program, env, base
        self.count = 0

    def target(self):
        self.count += 1
        event = "QMAnswer%d" % self.count
        result = os.path.join(self.base, "answer%d" % self.count)
        # A file the answer must replace: left as it is, no answer came.
        with open(result, "w") as f:
            f.write("stale")
        return bridged_patient_test.Bridge(event), event, result

    def start(self, *arguments):
        return subprocess.Popen([self.program, *arguments], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def ask(self, make_arguments, what, exit_zero=True):
        """Hands over the command make_arguments(event, result) gives; the bytes of its answer and what the second
        start printed."""
        bridge, event, result = self.target()
        try:
            second = self.start(*make_arguments(event, result))
            try:
                _, err = second.communicate(timeout=60)
            except subprocess.TimeoutExpired:
                second.kill()
                fail("%s: the second start did not end" % what)
            err = err.decode(errors="replace")
            if exit_zero and second.returncode != 0:
                fail("%s: the second start ended with %d: %s" % (what, second.returncode, err))
            if not exit_zero and second.returncode == 0:
                fail("%s: the second start ended with 0" % what)
            if not bridge.wait(30):
                fail("%s: the bridge's event was never signalled" % what)
            with open(result, "rb") as f:
                return f.read(), err
        finally:
            bridge.close()


def teeth_summary(data, what):
    if len(data) != 1240:
        fail("%s: the teeth summary has %d bytes: %r" % (what, len(data), data[:200]))
    fields = struct.unpack("<I1024s32I20II", data)
    return fields[0], fields[1].split(b"\0", 1)[0].decode(), list(fields[2:54]), fields[54]


def list_lines(data, what):
    text = data.decode("latin-1")
    if text and not text.endswith("\n"):
        fail("%s: the list does not end with a line feed: %r" % (what, text))
    for line in text.splitlines():
        if not line.endswith(")") or ";TEETH(" not in line:
            fail("%s: answered %r" % (what, text))
    return text.splitlines()


def no_images(answers, images_folder):
    """A fresh data root: empty answers, not an earlier failure's text; an empty patient refused in the file."""
    patient = "DOE, JOHN::QM-H1"
    for switch, fields, expected in (
            (["/QUERYLOCAL", "/PFL"], ";all", "list"),
            (["/PFL"], "", "list"),
            (["/T"], ";ALL;0", "list"),
            (["/T"], ";OTHER;0", "list"),
            (["/E"], "", "teeth")):
        what = "%s on a data root without images" % " ".join(switch)
        data, _ = answers.ask(lambda e, r: switch + ["%s;%s;%s%s" % (patient, e, r, fields)], what)
        if expected == "list" and data != b"":
            fail("%s answered %r instead of an empty list" % (what, data))
        if expected == "teeth":
            size, folder, counts, no_teeth = teeth_summary(data, what)
            if size != 1240 or os.path.realpath(folder) != os.path.realpath(images_folder) or any(counts) or no_teeth:
                fail("%s answered %r" % (what, (size, folder, counts, no_teeth)))
    for switch, fields in (("/PFL", ";all"), ("/E", ""), ("/T", ";ALL;0")):
        what = "%s with an empty patient field" % switch
        data, _ = answers.ask(lambda e, r: [switch, ";%s;%s%s" % (e, r, fields)], what)
        if data != INVALID_PATIENT.encode():
            fail("%s answered %r" % (what, data))


def too_long(answers, root):
    """A command the record cannot hold is answered with an error; a name longer than its field is cut and logged."""
    for what, value in (("a patient ID of 5,000 characters", "DOE, JOHN::" + "7" * 5000),
                        ("a result file named after 1,279 characters", "DOE, JOHN::QM-H1" + " " * 1300)):
        data, err = answers.ask(lambda e, r: ["/PFL", "%s;%s;%s;all" % (value, e, r)], "PFL with " + what,
                                exit_zero=False)
        text = data.decode("latin-1")
        if "too long" not in text or "1279" not in text:
            fail("PFL with %s answered %r" % (what, text))
        if "too long" not in err:
            fail("PFL with %s: the second start printed %r" % (what, err))
    long_name = "N" * 150 + ", " + "M" * 148
    data, _ = answers.ask(lambda e, r: ["/PFL", "%s::QM-H1;%s;%s;all" % (long_name, e, r)],
                          "PFL with a name of 300 characters")
    if data != b"":
        fail("PFL with a name of 300 characters answered %r" % data)
    logs = glob.glob(os.path.join(root, "Logs", "*_CommandLine.LOG"))
    logged = "".join(open(p, encoding="latin-1").read() for p in logs)
    if "patient's name" not in logged or "63" not in logged:
        fail("the cut name was not logged: %s %r" % (logs, logged))


def gone_files(answers, program, env, base, root):
    """Two images of one patient, one file deleted: PFL, T and E see one image."""
    python = import_test.python_with_pydicom()
    writer = os.path.join(sys.argv[2], "main", "import_export", "tests", "data", "write_export_sources.py")
    images = os.path.join(base, "images")
    os.makedirs(images)
    for n in (1, 2):
        import_test.make(python, writer, "cr12", os.path.join(images, "%d.dcm" % n),
                         "sop=%s%d" % (import_test.SOP, n), "name=ROE^RITA", "id=4711", "width=16", "height=16")
    answer = import_test.run_import(program, env, [images, "*.dcm", "TRUE", "FALSE"], os.path.join(base, "i.txt"))
    if answer.count("Imported") != 2:
        fail("IMPORT answered %r" % answer)
    patient = "ROE, RITA::4711"
    lines = list_lines(answers.ask(lambda e, r: ["/PFL", "%s;%s;%s;all" % (patient, e, r)], "PFL")[0], "PFL")
    if len(lines) != 2:
        fail("PFL of two imported images answered %r" % lines)
    os.remove(lines[0].split(";TEETH(", 1)[0])
    for switch, fields in (("/PFL", ";all"), ("/T", ";ALL;0"), ("/T", ";NONE;0")):
        what = "%s %s with one image file gone" % (switch, fields)
        left = list_lines(answers.ask(lambda e, r: [switch, "%s;%s;%s%s" % (patient, e, r, fields)], what)[0], what)
        if left != lines[1:]:
            fail("%s answered %r, not %r" % (what, left, lines[1:]))
    data, _ = answers.ask(lambda e, r: ["/E", "%s;%s;%s" % (patient, e, r)], "E with one image file gone")
    _, _, counts, no_teeth = teeth_summary(data, "E with one image file gone")
    if any(counts) or no_teeth != 1:
        fail("E with one image file gone counted %r and %d without teeth" % (counts, no_teeth))


def dashed_ids(answers, program, env, base):
    """Images whose Patient IDs hold a dash, as images from outside keep them: PFL, T and E find each patient by
    the ID as written and by its letters and digits, since "Strip ID numbers of all punctuation" (on as shipped)
    takes the dash out of the ID the command names; another ID finds nothing."""
    python = import_test.python_with_pydicom()
    writer = os.path.join(sys.argv[2], "main", "import_export", "tests", "data", "write_export_sources.py")
    images = os.path.join(base, "dashed")
    os.makedirs(images)
    for n, patient_id in ((1, "QM-H2"), (2, "QM-12")):
        import_test.make(python, writer, "cr12", os.path.join(images, "%d.dcm" % n),
                         "sop=%s9%d" % (import_test.SOP, n), "name=DASH^DORA", "id=" + patient_id, "width=16",
                         "height=16")
    answer = import_test.run_import(program, env, [images, "*.dcm", "TRUE", "FALSE"], os.path.join(base, "d.txt"))
    if answer.count("Imported") != 2:
        fail("IMPORT of the dashed IDs answered %r" % answer)
    # T and E query as PFL does: each is asked for one ID that finds and one that does not.
    for patient_id, found, switches in (("QM-H2", 1, ("/PFL", "/T", "/E")), ("QMH2", 1, ("/PFL",)),
                                        ("qm-h2", 1, ("/PFL",)), ("QM-12", 1, ("/PFL",)),
                                        ("QM-H3", 0, ("/PFL", "/T", "/E"))):
        patient = "DASH, DORA::" + patient_id
        for switch in switches:
            what = "%s for the ID %s" % (switch, patient_id)
            fields = {"/PFL": ";all", "/T": ";ALL;0", "/E": ""}[switch]
            data, _ = answers.ask(lambda e, r: [switch, "%s;%s;%s%s" % (patient, e, r, fields)], what)
            if switch == "/E":
                _, _, counts, no_teeth = teeth_summary(data, what)
                if any(counts) or no_teeth != found:
                    fail("%s counted %r and %d without teeth" % (what, counts, no_teeth))
            elif len(list_lines(data, what)) != found:
                fail("%s answered %r" % (what, data))


def process_ct_warning(answers, run, base):
    """A handed-over PROCESSCT on a missing file leaves its warning open; the second start holding it waits."""
    status = os.path.join(base, "ct-status.txt")
    holder = answers.start("/PROCESSCT", "%s;N;%s" % (os.path.join(base, "missing.dcm"), status))
    box = run.wait_window("^Process CT$")
    return holder, box


def message_box_open(answers, run, base):
    """A PFL handed over behind the open warning runs when the warning is closed."""
    holder, box = process_ct_warning(answers, run, base)
    bridge, event, result = answers.target()
    try:
        waiting = answers.start("/PFL", "DOE, JOHN::QM-H1;%s;%s;all" % (event, result))
        deadline = time.time() + SENDER_WAIT + 2
        while time.time() < deadline:
            if waiting.poll() is not None:
                fail("the PFL handed over behind the open warning ended with %d before the warning was closed: %s"
                     % (waiting.returncode, waiting.stderr.read().decode(errors="replace")))
            time.sleep(0.2)
        if open(result).read() != "stale":
            fail("the PFL ran while the warning was open")
        run.xdotool("windowfocus", "--sync", box)
        run.key("Return")
        for second, what in ((holder, "PROCESSCT"), (waiting, "the waiting PFL")):
            try:
                code = second.wait(30)
            except subprocess.TimeoutExpired:
                fail("%s did not end after the warning was closed" % what)
            if code != 0:
                fail("%s ended with %d: %s" % (what, code, second.stderr.read().decode(errors="replace")))
        if not bridge.wait(30):
            fail("the waiting PFL's event was never signalled")
        if open(result).read() != "":
            fail("the waiting PFL answered %r" % open(result).read())
    finally:
        bridge.close()


def running_program_dies(answers, run, base):
    holder, _ = process_ct_warning(answers, run, base)
    run.process.send_signal(signal.SIGKILL)
    run.process.wait(30)
    try:
        _, err = holder.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        holder.kill()
        fail("the second start did not end after the running program died")
    err = err.decode(errors="replace")
    if holder.returncode == 0:
        fail("the second start ended with 0 after the running program died during its command")
    if "PROCESSCT" not in err or "ended" not in err:
        fail("the second start printed %r" % err)


def main():
    program, source = sys.argv[1], sys.argv[2]
    python = import_test.python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool")] + [("a Python with pydicom", python)]:
        if not present:
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-answers-")
    try:
        root = smoke_test.set_up_root(program, display, base)
        computer = glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0]
        start_page_command_test.write_fields(source, "computer", computer, {"48": 1, "49": 1})
        env = smoke_test.environment_for(base, display, root)
        run = smoke_test.Program(program, display, env)
        run.wait_window("^RIZadiriv")
        answers = Answers(program, env, base)
        no_images(answers, os.path.join(root, "Databases", "Images"))
        too_long(answers, root)
        gone_files(answers, program, env, base, root)
        dashed_ids(answers, program, env, base)
        message_box_open(answers, run, base)
        running_program_dies(answers, run, base)
    finally:
        display.close()
        if not os.environ.get("QM_KEEP_TEST_FOLDER"):
            shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
