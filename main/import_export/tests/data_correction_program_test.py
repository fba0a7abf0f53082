#!/usr/bin/env python3
"""Image data correction through the real QuillmossKRM under Xvfb, driven
with xdotool as an operator would, over two studies of one patient written
by pydicom and put into the database by IMPORT.

  data_correction_program_test.py <QuillmossKRM> <source root> CASE

CASE merge: the start page's "Advanced User Tools", "Data Correction"; in
"Image Data Correction" the patient ID typed, "Query For Images", both study
rows selected (the second with Ctrl), "Combine Selected Items", the study
merge chosen from its pop-up and confirmed. Every stored image then carries
the same study UID (pydicom), the rows say "<Item Changed>", a new query
finds one study, and every database entry agrees with its file.

CASE edit: /DISPLAY of the first study, its image's tile clicked on the
retrieved-images page, "Image Operations", "Edit Image Information", a new
last name typed and OK: the stored file holds the upper-cased name (pydicom)
and its database entry agrees with it.

The program's map of its windows (QUILLMOSS_WINDOW_MAP) gives commands,
buttons, rows, tiles and edit fields (by control id) by name. With
QM_IMPORT_EXPORT_DOC_DIR set, the dialogs are pictured there; with
QM_PICTURE_ON_FAILURE_DIR set, a wait that fails leaves its picture there.
A missing Xvfb, xdotool, ImageMagick or a Python with pydicom fails the
test under CI and skips it (exit 77) elsewhere."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "main", "app", "tests"))
import import_test  # noqa: E402  (IMPORT through the command line)
import smoke_test  # noqa: E402  (the program, display and window map helpers)

fail = smoke_test.fail
WRITER = os.path.join(SOURCE, "main", "import_export", "tests", "data", "write_correction_image.py")
ENTRIES = os.path.join(SOURCE, "main", "databases", "tests", "data", "image_entries.py")
PATIENT_ID = "QM-79"
STUDIES = ["1.2.826.0.1.3680043.9.7777.79.1", "1.2.826.0.1.3680043.9.7777.79.2"]
# The dialogs' edit fields, by their control ids.
CORRECTION_PATIENT_ID = "13089"
EDIT_LAST_NAME = "1267"


def prepare(program, display, base, python):
    root = smoke_test.first_start(program, display, base, None)
    files = os.path.join(base, "files")
    os.makedirs(files)
    for s, study in enumerate(STUDIES):
        for n in (1, 2):
            made = subprocess.run([python, WRITER, os.path.join(files, "s%d-%d.dcm" % (s, n)),
                                   "SOPInstanceUID=%s.1.%d" % (study, n), "StudyInstanceUID=" + study,
                                   "SeriesInstanceUID=%s.1" % study, "InstanceNumber=%d" % n,
                                   "PatientID=" + PATIENT_ID], capture_output=True, text=True)
            if made.returncode != 0:
                fail("writing the images: " + made.stderr)
    return root, files


def stored(python, root, files):
    """SOP instance UID -> (path, study UID, patient name) of the stored images."""
    script = r"""
import os, sys, pydicom
root, skip = sys.argv[1], sys.argv[2]
for folder, names, found in os.walk(root):
    if folder.startswith(skip):
        continue
    for name in found:
        path = os.path.join(folder, name)
        try:
            d = pydicom.dcmread(path, stop_before_pixels=True)
        except Exception:
            continue
        if "SOPInstanceUID" in d and str(d.get("PatientID", "")) == sys.argv[3]:
            print(d.SOPInstanceUID, path, d.StudyInstanceUID, str(d.PatientName), sep="\t")
"""
    out = subprocess.run([python, "-c", script, root, files, PATIENT_ID], capture_output=True, text=True,
                         check=True).stdout
    return {line.split("\t")[0]: line.split("\t")[1:] for line in out.splitlines()}


def entries_agree(python, root, paths):
    compared = subprocess.run([python, ENTRIES, "compare", os.path.join(root, "Databases", "KRMDatabase.KRMDB"),
                               *paths], capture_output=True, text=True).stdout.strip()
    if compared != "ok %d" % len(paths):
        fail("the database entries and the files differ:\n" + compared)


def picture(run, window, name):
    folder = os.environ.get("QM_IMPORT_EXPORT_DOC_DIR")
    if folder:
        run.picture(window, os.path.join(os.path.abspath(folder), name))


def entry_of(entries, kind, title, text):
    return next((e for e in entries if e["kind"] == kind and e["title"] == title and e["text"] == text), None)


def click_field_and_type(run, screen_map, title, field, text):
    # At rest for a while: the map may still show where a moved dialog stood.
    since = {}

    def settled(entries):
        found = entry_of(entries, "edits", title, field)
        if found is None or since.get("rect") != found["rect"]:
            since.update(rect=found["rect"] if found else None, time=time.time())
            return None
        return found if time.time() - since["time"] >= 1.0 else None

    entry = screen_map.wait("the field %s of '%s'" % (field, title), settled)
    smoke_test.click_screen(run, entry["rect"])
    run.key("ctrl+a")
    run.type(text)


def study_rows(entries):
    """The rows of the two studies, by the study UID in their texts."""
    return [e for e in entries if e["kind"] == "rows" and e["title"] == "Image Data Correction" and
            any(" | %s | " % study in e["text"] for study in STUDIES)]


def run_merge(program, run, python, root, files, screen_map):
    main_window = run.wait_window("^RIZadiriv")
    screen_map.command("Advanced User Tools")
    screen_map.command("Data Correction")
    dialog = run.wait_window("^Image Data Correction$")
    # Centred over the main window it would stand partly off the screen.
    run.xdotool("windowmove", "--sync", dialog, "0", "0", check=False)
    click_field_and_type(run, screen_map, "Image Data Correction", CORRECTION_PATIENT_ID, PATIENT_ID)
    screen_map.command("Query For Images")
    rows = screen_map.wait("both studies' rows", lambda entries: (
        lambda found: found if len(found) == 2 else None)(study_rows(entries)))
    smoke_test.click_screen(run, rows[0]["rect"])
    screen_map.wait("the first row selected", lambda entries: any(e["selected"] for e in study_rows(entries)))
    run.xdotool("keydown", "ctrl")
    smoke_test.click_screen(run, rows[1]["rect"])
    run.xdotool("keyup", "ctrl")
    screen_map.wait("both rows selected", lambda entries: (
        lambda found: len(found) == 2 and all(e["selected"] for e in found))(study_rows(entries)))
    picture(run, dialog, "image-data-correction.png")
    screen_map.command("Combine Selected Items")
    # The pop-up opens at the pointer with nothing chosen: its first entry
    # is the study merge.
    time.sleep(0.5)
    run.key("Down")
    run.key("Return")
    question = run.wait_window("^Merge Items$")
    run.xdotool("windowfocus", "--sync", question, check=False)
    run.key("Return")  # Yes
    screen_map.wait("the rows marked changed", lambda entries: (
        lambda found: len(found) == 2 and all("<Item Changed>" in e["text"] for e in found))(study_rows(entries)))

    images = stored(python, root, files)
    if len(images) != 4:
        fail("stored images of the patient: %r" % images)
    studies = {study for _, study, _ in images.values()}
    if len(studies) != 1 or not studies <= set(STUDIES):
        fail("after the merge the images are in the studies %r" % studies)
    entries_agree(python, root, [path for path, _, _ in images.values()])
    # A new query finds the one study left.
    screen_map.command("Query For Images")
    screen_map.wait("one study's row", lambda entries: (
        lambda found: len(found) == 1 and "<Item Changed>" not in found[0]["text"] and
        studies.pop() in found[0]["text"] if found else None)(study_rows(entries)))
    screen_map.command("Done")
    code = run.close_with_escape(main_window)
    if code != 0:
        fail("exit code %d at the end" % code)


# The page's images: its thumbnails, or the tiles of the layout views.
IMAGE_KINDS = ("thumbnails", "tiles")

def run_edit(program, run, python, root, files, screen_map, env):
    main_window = run.wait_window("^RIZadiriv")
    handed = subprocess.run([program, "/DISPLAY", STUDIES[0]], env=env, capture_output=True, timeout=60)
    if handed.returncode != 0:
        fail("the start with DISPLAY ended with %d" % handed.returncode)
    # The page shows the study's two images, as thumbnails or as the tiles of
    # the anatomical view a new installation starts in; the first is chosen.
    cell = screen_map.wait("the study's thumbnails", lambda entries: (
        lambda cells: cells[0] if len(cells) == 2 else None)(sorted(
            (e for e in entries if e["kind"] in IMAGE_KINDS and e["title"].startswith("RIZadiriv")),
            key=lambda e: e["text"])))
    smoke_test.click_screen(run, cell["rect"])
    screen_map.wait("the thumbnail selected", lambda entries: any(
        e["kind"] in IMAGE_KINDS and e["text"] == cell["text"] and e["selected"] for e in entries))
    for attempt in range(3):
        if not screen_map.has_command("Edit Image Information"):
            screen_map.command("Image Operations")
        if screen_map.poll(lambda entries: any(e["kind"] == "commands" and e["text"] == "Edit Image Information" and
                                               e["enabled"] for e in entries), 15):
            break
    screen_map.command("Edit Image Information")
    dialog = run.wait_window("^Edit Image Information$")
    # Centred over the main window it would stand partly off the screen.
    run.xdotool("windowmove", "--sync", dialog, "0", "0", check=False)
    click_field_and_type(run, screen_map, "Edit Image Information", EDIT_LAST_NAME, "Fern")
    picture(run, dialog, "edit-image-information.png")
    run.xdotool("windowfocus", "--sync", dialog, check=False)
    screen_map.command("OK")
    # The other image of the study keeps its former name: the question
    # whether to go on all the same is answered Yes.
    question = run.wait_window("^Edit Image\\(s\\)$")
    run.xdotool("windowfocus", "--sync", question, check=False)
    run.key("Return")
    images = {}
    deadline = time.time() + 30
    while time.time() < deadline:
        images = stored(python, root, files)
        if any(name == "FERN^JOHN" for _, _, name in images.values()):
            break
        time.sleep(0.3)
    renamed = sorted(uid for uid, (_, _, name) in images.items() if name == "FERN^JOHN")
    if len(renamed) != 1 or not renamed[0].startswith(STUDIES[0] + ".1."):
        path = os.path.join(os.environ.get("QM_PICTURE_ON_FAILURE_DIR", root), "failed.png")
        subprocess.run(["import", "-window", "root", path], env=run.environment, check=False)
        fail("after the edit (picture %s) the stored names are %r" % (path, images))
    entries_agree(python, root, [path for path, _, _ in images.values()])
    run.xdotool("windowfocus", "--sync", main_window, check=False)


def main():
    program, case = sys.argv[1], sys.argv[3]
    if case not in ("merge", "edit"):
        fail("unknown case %r" % case)
    python = import_test.python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool", "import")] + \
            [("a Python with pydicom", python)]:
        if not present:
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-data-correction-")
    run = None
    try:
        try:
            root, files = prepare(program, display, base, python)
            env = smoke_test.environment_for(base, display, root)
            env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")
            run = smoke_test.Program(program, display, env)
            run.wait_window("^RIZadiriv")
            answer = import_test.run_import(program, env, [files, "*.dcm", "TRUE", "FALSE"],
                                            os.path.join(base, "result.txt"))
            if answer.count(" - Imported") != 4:
                fail("IMPORT answered %r" % answer)
            screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)
            if case == "merge":
                run_merge(program, run, python, root, files, screen_map)
            else:
                run_edit(program, run, python, root, files, screen_map, env)
        except SystemExit as failure:
            if failure.code and run:
                print("program log:\n" + run.log_tail())
            raise
    finally:
        if run and run.process.poll() is None:
            run.process.kill()
            run.process.wait(10)
        display.close()
        if not os.environ.get("QM_KEEP"):
            shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
