#!/usr/bin/env python3
"""Export as DICOM from the retrieved-images page of the real QuillmossKRM
under Xvfb, driven with xdotool as an operator would: a sign-in, IMPORT of a
14-bit DX and a 16-bit MR of one patient written by pydicom, a query of the
patient, View, then "Save and Export" and "Save / Export Image". The export
dialog says, under the format, that images of more than 8 bits are written
whole; its OK writes both files, which dcmdump reads with their stored Bits
Stored, their SOP Instance UIDs and their ORIGINAL image type.

  export_program_test.py <QuillmossKRM> <source root>

Commands and buttons are found by their captions in the program's window map
(QUILLMOSS_WINDOW_MAP). A missing Xvfb, xdotool, ImageMagick, dcmdump or a
Python with pydicom fails the test under CI and skips it (exit 77)
elsewhere."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "main", "app", "tests"))
sys.path.insert(0, os.path.join(SOURCE, "main", "pages", "tests"))
import import_test  # noqa: E402  (IMPORT through the command line)
import single_image_program_test as pages  # noqa: E402  (the sign-in)
import smoke_test  # noqa: E402  (the program and display helpers)
import study_mount_program_test as mount  # noqa: E402  (the query road)

fail = smoke_test.fail
CONFIGURATION = os.path.join(SOURCE, "main", "configuration", "tests", "data", "configuration_files.py")
NOTE = ("Images of more than 8 bits are written whole, with their stored bit depth and UIDs; the others as DERIVED "
        "copies with new SOP Instance UIDs.")
# (file, SOP Instance UID, modality, Bits Stored, series)
DEEP = [("dx14.dcm", "1.2.826.0.1.3680043.9.7777.156.8.1", "DX", 14, "1.2.826.0.1.3680043.9.7777.156.9"),
        ("mr16.dcm", "1.2.826.0.1.3680043.9.7777.156.8.2", "MR", 16, "1.2.826.0.1.3680043.9.7777.156.10")]


def write_deep_images(python, template, folder):
    """The patient's photograph as the model of two deep grey images."""
    script = ("import sys, numpy, pydicom\n"
              "ds = pydicom.dcmread(sys.argv[1])\n"
              "path, sop, modality, bits, series = sys.argv[2:7]\n"
              "bits = int(bits)\n"
              "ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = sop\n"
              "ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
              "ds.SeriesInstanceUID = series\n"
              "ds.Modality = modality\n"
              "ds.ImageType = ['ORIGINAL', 'PRIMARY']\n"
              "y, x = numpy.mgrid[0:ds.Rows, 0:ds.Columns]\n"
              "pixels = ((x * 37 + y * 91) % (1 << bits)).astype(numpy.uint16)\n"
              "ds.BitsAllocated = 16\n"
              "ds.BitsStored = bits\n"
              "ds.HighBit = bits - 1\n"
              "ds.PixelRepresentation = 0\n"
              "ds.PixelData = pixels.tobytes()\n"
              "ds.save_as(path)\n")
    for name, sop, modality, bits, series in DEEP:
        subprocess.run([python, "-c", script, template, os.path.join(folder, name), sop, modality, str(bits), series],
                       check=True)


def main():
    program = sys.argv[1]
    python = import_test.python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool", "import", "dcmdump")] + [
            ("a Python with pydicom", python)]:
        if not present:
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-export-")
    folder = os.path.join(base, "work")
    os.makedirs(folder)
    run = None
    try:
        root, files, images = mount.prepare(program, display, base, "export", python)
        deep = os.path.join(base, "deep")
        os.makedirs(deep)
        write_deep_images(python, next(i["path"] for i in images if i["modality"] == "XC"), deep)
        out = os.path.join(base, "exported")
        os.makedirs(out)
        configs = os.path.join(root, "Configs")
        computer = [p for p in os.listdir(configs) if p.endswith("_Configuration.CFG")][0]
        spec = os.path.join(base, "export-spec.json")
        with open(spec, "w") as f:
            # As the other program tests have it, and the target folder, DICOM
            # ("DCM"), the advanced options shown.
            json.dump({"values": {"48": 1, "49": 1, "140": out, "141": 4, "258": 1}}, f)
        subprocess.run([sys.executable, CONFIGURATION, "make", "computer", os.path.join(configs, computer), spec],
                       check=True)
        env = smoke_test.environment_for(base, display, root)
        env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")
        run = smoke_test.Program(program, display, env)
        window = pages.sign_in(run)
        answer = import_test.run_import(program, env, [deep, "*.dcm", "TRUE", "FALSE"],
                                        os.path.join(base, "result.txt"))
        if answer.count(" - Imported") != len(DEEP):
            fail("IMPORT answered %r" % answer)
        screen_map = mount.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], folder)
        mount.open_retrieved_images(run, window, folder, screen_map)
        for attempt in range(3):
            if not screen_map.has_command("Save / Export Image"):
                if not screen_map.has_command("Save and Export"):
                    screen_map.command("Image Operations")
                screen_map.command("Save and Export")
            screen_map.command("Save / Export Image")
            if mount.visible_window(run, "^Export Images$", 15):
                break
        run.wait_window("^Export Images$", 30)
        note = screen_map.wait("the export dialog's DICOM note", lambda entries: next(
            (e for e in entries if e["title"] == "Export Images" and e["text"].startswith("Images of more")), None))
        if note["text"] != NOTE:
            fail("the export dialog says %r" % note["text"])
        entry = screen_map.wait("the button 'OK' in 'Export Images'", lambda entries: next(
            (e for e in entries if e["kind"] == "buttons" and e["title"] == "Export Images" and e["text"] == "OK" and
             e["enabled"]), None))
        mount.click_screen(run, entry["rect"])
        mount.wait_until(run, folder, "two exported files",
                         lambda: len([n for n in os.listdir(out) if n.endswith(".DCM")]) >= len(DEEP), timeout=60)
        mount.wait_until(run, folder, "the export dialog to close", lambda: not run.xdotool(
            "search", "--onlyvisible", "--name", "^Export Images$", check=False))
        dumps = [subprocess.run(["dcmdump", "-q", os.path.join(out, n)], capture_output=True, text=True).stdout
                 for n in sorted(os.listdir(out)) if n.endswith(".DCM")]
        for name, sop, modality, bits, series in DEEP:
            dump = next((d for d in dumps if "(0008,0018) UI [%s]" % sop in d), None)
            if dump is None:
                fail("no exported file keeps the SOP Instance UID %s of the %s:\n%s" % (sop, modality,
                                                                                       "\n".join(dumps)[:4000]))
            for expected in ("(0028,0101) US %d" % bits, "(0008,0008) CS [ORIGINAL\\PRIMARY]",
                             "(0008,0060) CS [%s]" % modality):
                if expected not in dump:
                    fail("the exported %s lacks %s:\n%s" % (modality, expected, dump[:3000]))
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
