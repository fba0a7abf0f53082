#!/usr/bin/env python3
"""CONVERT through the real QuillmossKRM command line under Xvfb: after a
first start on an empty data root, the program runs again and each further
start hands it one CONVERT command; the result file and the converted
picture are read by ImageMagick's identify, xmllint and cmp.

  convert_test.py <QuillmossKRM> <source root>

A missing Xvfb, xdotool, ImageMagick or xmllint fails the test under CI and
skips it (exit 77) elsewhere."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail


def make(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        fail("%s: %s" % (" ".join(command), result.stderr.strip()))


def identify(path):
    result = subprocess.run(["identify", "-format", "%m %wx%h %Q", path], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else "unreadable: " + result.stderr.strip()


def convert(program, env, source, target, result, size="", quality=""):
    if os.path.exists(result):
        os.remove(result)
    value = ";".join([source, target, result, "QM_CONVERT_DONE", size, str(quality)])
    handed = subprocess.run([program, "/CONVERT", value], env=env, capture_output=True, timeout=60)
    if handed.returncode != 0:
        fail("the start with CONVERT ended with %d" % handed.returncode)
    deadline = time.time() + 30
    while time.time() < deadline:
        if os.path.exists(result):
            with open(result, encoding="latin-1") as f:
                text = f.read()
            if text:
                return text.strip()
        time.sleep(0.1)
    fail("no result file for CONVERT %s" % value)


def main():
    program, source = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool", "import", "identify", "convert", "xmllint"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-convert-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        files = os.path.join(base, "files")
        os.makedirs(files)
        cr = os.path.join(files, "cr12.dcm")
        make(sys.executable, os.path.join(source, "main", "import_export", "tests", "data", "write_cr12.py"), cr,
             "800", "600")
        jpeg = os.path.join(files, "photo.jpg")
        make("convert", "-size", "320x200", "gradient:red-blue", "-quality", "95", jpeg)
        bmp = os.path.join(files, "picture.bmp")
        make("convert", "-size", "300x200", "-seed", "7", "plasma:fractal", "BMP3:" + bmp)
        tiff = os.path.join(files, "picture.tif")
        make("convert", "-size", "120x90", "gradient:white-black", "-depth", "8", tiff)
        text = os.path.join(files, "notes.txt")
        with open(text, "w") as f:
            f.write("just some words\n")

        env = smoke_test.environment_for(base, display, root)
        run = smoke_test.Program(program, display, env)
        main_window = run.wait_window("^RIZadiriv")
        result = os.path.join(files, "result.txt")
        # source, size, quality, what identify reads, an XML file beside it
        cases = [
            (cr, "", 0, "JPEG 800x600 100", True),
            (cr, "", 150, "JPEG 800x600 100", True),
            (cr, "medium", 75, "JPEG 512x384 75", True),
            (jpeg, "", 90, "JPEG 320x200 90", False),
            (bmp, "", 80, "JPEG 300x200 80", False),
            (tiff, "", 100, "JPEG 120x90 100", False),
        ]
        for n, (picture, size, quality, identified, xml) in enumerate(cases, 1):
            target = os.path.join(files, "out%d.jpg" % n)
            answer = convert(program, env, picture, target, result, size, quality)
            if answer != "Success":
                fail("CONVERT %s %r %s: %r" % (os.path.basename(picture), size, quality, answer))
            if identify(target) != identified:
                fail("CONVERT %s %r %s gave %r" % (os.path.basename(picture), size, quality, identify(target)))
            xml_file = os.path.splitext(target)[0] + ".XML"
            if os.path.exists(xml_file) != xml:
                fail("XML file beside out%d.jpg: %s" % (n, os.path.exists(xml_file)))
            if xml and subprocess.run(["xmllint", "--noout", xml_file]).returncode != 0:
                fail("xmllint refused %s" % xml_file)

        # A JPEG at 100 without a size is the same file; at 90 it is not.
        copy = os.path.join(files, "copy.jpg")
        if convert(program, env, jpeg, copy, result, "", 100) != "Success" or not filecmp.cmp(jpeg, copy, False):
            fail("a JPEG at quality 100 without a size was not copied byte for byte")
        again = os.path.join(files, "again.jpg")
        if convert(program, env, jpeg, again, result, "", 90) != "Success" or filecmp.cmp(jpeg, again, False):
            fail("a JPEG at quality 90 was not encoded again")

        # What it cannot do is refused, and nothing is written: a size it cannot
        # read or that gives no box, a target named for another format.
        refusals = [
            (os.path.join(files, "huge.jpg"), "huge", "The size 'huge' cannot be used"),
            (os.path.join(files, "zero.jpg"), "0x0", "The size '0x0' cannot be used"),
            (os.path.join(files, "narrow.jpg"), "0x480", "The size '0x480' cannot be used"),
            (os.path.join(files, "out.png"), "", "The target must be a JPEG file"),
            (os.path.join(files, "out.TIF"), "small", "The target must be a JPEG file"),
        ]
        for target, size, begins in refusals:
            answer = convert(program, env, cr, target, result, size, 90)
            if not answer.startswith(begins) or os.path.exists(target):
                fail("CONVERT to %s at %r gave %r (written: %s)" % (os.path.basename(target), size, answer,
                                                                    os.path.exists(target)))
        upper = os.path.join(files, "upper.JPEG")
        if convert(program, env, bmp, upper, result, "150x150", 90) != "Success" or identify(upper) != "JPEG 150x100 90":
            fail("a .JPEG target with a box was not written fitted into it")

        answer = convert(program, env, text, os.path.join(files, "text.jpg"), result, "", 100)
        if answer != "An unknown source image format was detected.":
            fail("a text file gave %r" % answer)
        if run.process.poll() is not None:
            fail("the program ended during the conversions")
        code = run.close_with_escape(main_window)
        if code != 0:
            fail("exit code %d after the conversions" % code)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
