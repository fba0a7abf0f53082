#!/usr/bin/env python3
"""The real QuillmossKRM started on a data root one of whose files was
damaged on the disk after the program wrote it: the patients database cut
exactly where a record ends, or with one byte of a record flipped, the per-computer configuration file with its last 12 bytes
flipped, the shared configuration file emptied. Each start must say what is
wrong in a box naming the file and what was kept, keep the file as it was
found beside it (one copy), and neither empty nor take the damaged data.

The set-up start runs under Xvfb, driven with xdotool; the damaged starts
run on Qt's offscreen platform, where every box is answered by its default
button and its caption and text are printed, which is what is read here.

  damaged_files_test.py <QuillmossKRM> <source root> <databases_test_child>

A missing Xvfb or xdotool fails the test under CI and skips it (exit 77)
elsewhere."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "databases", "tests", "data")
PATIENT_SLOT = 296 + 4
RECORDS = 12


def krmdb_dump(path):
    return subprocess.run([sys.executable, os.path.join(DATA, "krmdb.py"), "dump", path], capture_output=True,
                          text=True, check=True).stdout


def used_slots(path):
    return [line.split()[1] for line in krmdb_dump(path).splitlines() if line.startswith("slot ")]


def fill_records(child, root):
    """Patients written by the program's own engine (with their checks); the
    forwarding queue would lose its records of images that are nowhere to
    the start-up's repair."""
    patients = os.path.join(root, "Databases", "KRMDatabasePatient.KRMDB")
    subprocess.run([child, "patients-add", patients] + ["QM-%d" % i for i in range(RECORDS)], input=b"\n",
                   check=True, capture_output=True)
    if len(used_slots(patients)) != RECORDS:
        fail("the records were not written: %s" % krmdb_dump(patients))


def cut(path, length):
    with open(path, "r+b") as f:
        f.truncate(length)


def flip(path, offset, count):
    with open(path, "r+b") as f:
        f.seek(offset)
        data = bytearray(f.read(count))
        f.seek(offset)
        f.write(bytes(b ^ 0xFF for b in data))


def computer_file(root):
    return glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0]


def shared_file(root):
    return os.path.join(root, "Configs", "Configuration.PUBCFG")


def patients_file(root):
    return os.path.join(root, "Databases", "KRMDatabasePatient.KRMDB")


def first_five_kept(path):
    # The kept copy holds the cut file; the file itself keeps the 5 records.
    if used_slots(path) != ["0", "1", "2", "3", "4"]:
        return "the patients database lost more than its cut end:\n" + krmdb_dump(path)
    return None


def patients_kept(path):
    slots = used_slots(path)
    if "3" not in slots or len(slots) != RECORDS:
        return "the patients database was changed:\n" + krmdb_dump(path)
    return None


# What is damaged, how, the box's caption and what its text must say,
# whether a copy of the file as found is kept beside it (a file whose
# damaged records are never written over is itself what was found), and
# what the file must still hold after the start.
CASES = [
    ("patients database cut where record 5 ends", patients_file, lambda p: cut(p, 16 + 5 * PATIENT_SLOT),
     "Damaged Database", "is damaged: it is cut short before record 5, and the", True, first_five_kept),
    ("patients database with a byte of record 3 flipped", patients_file,
     lambda p: flip(p, 16 + 3 * PATIENT_SLOT + 4 + 100, 1), "Damaged Database",
     "1 records of the database file '%s' are damaged and are not used. 11 records were kept.", False,
     patients_kept),
    ("per-computer configuration file with its last 12 bytes flipped", computer_file,
     lambda p: flip(p, os.path.getsize(p) - 12, 12), "Damaged Configuration File", "is damaged: its seal is damaged",
     True, None),
    ("shared configuration file emptied", shared_file, lambda p: cut(p, 0), "Damaged Configuration File",
     "is damaged: it is empty", True, None),
]


def damaged_start(program, base, root, pristine, what, target, damage, caption, said, copied, still_holds):
    shutil.rmtree(root)
    shutil.copytree(pristine, root, symlinks=True)
    path = target(root)
    damage(path)
    before = open(path, "rb").read()
    env = offscreen_environment(base, root)
    log_path = os.path.join(base, "damaged.log")
    with open(log_path, "wb") as log:
        process = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
    text = ""
    line = "message box answered by its default button: %s: " % caption
    deadline = time.time() + 60
    try:
        while time.time() < deadline and line not in text:
            if process.poll() is not None:
                break
            time.sleep(0.2)
            text = open(log_path, encoding="utf-8", errors="replace").read()
        # What the start goes on to show after the warning (the set-up, the
        # main dialog) is of no matter here; the warning came once, early.
        time.sleep(1.0)
    finally:
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    text = open(log_path, encoding="utf-8", errors="replace").read()
    expected = said % path if "%s" in said else said
    shown = [entry for entry in text.split("message box answered by its default button: ")[1:]
             if entry.startswith(caption + ": ")]
    if len(shown) != 1:
        fail("%s: %d '%s' boxes, not one; the program printed:\n%s" % (what, len(shown), caption, text[-4000:]))
    if path not in shown[0] or expected not in shown[0]:
        fail("%s: the box does not say '%s' of '%s':\n%s" % (what, expected, path, shown[0]))
    kept = sorted(set(glob.glob(path + "DAMAGED*") + glob.glob(os.path.splitext(path)[0] + "*DAMAGED")))
    if not copied and kept:
        fail("%s: a copy was made of a file that is left as it was: %s" % (what, kept))
    if copied:
        if len(kept) != 1:
            fail("%s: %d copies of the damaged file kept, not one: %s" % (what, len(kept), kept))
        if open(kept[0], "rb").read() != before:
            fail("%s: the kept copy is not the file as it was found" % what)
        if "kept as '%s'" % kept[0] not in shown[0]:
            fail("%s: the box does not name the kept copy '%s':\n%s" % (what, kept[0], shown[0]))
    if still_holds:
        problem = still_holds(path)
        if problem:
            fail("%s: %s" % (what, problem))


def offscreen_environment(base, root):
    home = os.path.join(base, "home")
    os.makedirs(home, exist_ok=True)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "WAYLAND", "DISPLAY"))}
    env.update({
        "HOME": home,
        "QT_QPA_PLATFORM": "offscreen",
        "QUILLMOSS_DATA_ROOT": root,
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "TMPDIR": os.path.join(base, "tmp"),
        "XDG_RUNTIME_DIR": os.path.join(base, "runtime"),
    })
    os.makedirs(env["TMPDIR"], exist_ok=True)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def main():
    program, child = sys.argv[1], sys.argv[3]
    for tool in ("Xvfb", "xdotool", "import", "xprop"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-damaged-files-")
    try:
        # The data root as a first start leaves it, with records written by
        # the program's engine; each damaged start copies it to the same
        # place (the configuration names its folders by their full paths).
        root = smoke_test.first_start(program, display, base, None)
        display.close()
        display = None
        fill_records(child, root)
        pristine = os.path.join(base, "pristine")
        shutil.copytree(root, pristine, symlinks=True)
        for what, target, damage, caption, said, copied, still_holds in CASES:
            damaged_start(program, base, root, pristine, what, target, damage, caption, said, copied, still_holds)
    finally:
        if display:
            display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
