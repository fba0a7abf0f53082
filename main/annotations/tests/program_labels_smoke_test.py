#!/usr/bin/env python3
"""The real QuillmossKRM program under Xvfb with an implant library written
by the Python peer in the data root's "Bin/Implants" and the diagnostic
marker in "Bin": the first start (set-up, shortcut question, administrator
password) and the program's own close write the label defaults file beside
the configuration file, 9,800 bytes with the four kinds' signatures. The
file is then replaced by one written by the Python peer of its table with
arrow width 9; a second start reads it and its close writes it back, still
with arrow width 9. The diagnostic log times the label and implant steps.

  program_labels_smoke_test.py <QuillmossKRM> <source root>

Uses the start-up smoke test's display and program drivers. A missing Xvfb
or xdotool fails the test under CI and skips it (exit 77) elsewhere."""
import glob
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SKIP = 77


def main():
    program, source = sys.argv[1], sys.argv[2]
    sys.path.insert(0, os.path.join(source, "main", "app", "tests"))
    import smoke_test
    data = os.path.join(source, "main", "annotations", "tests", "data")

    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                smoke_test.fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return SKIP

    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-labels-")
    try:
        root = os.path.join(base, "root")
        implants = os.path.join(root, "Bin", "Implants")
        os.makedirs(implants)
        open(os.path.join(root, "Bin", "OrvaneDiagnostic.TXT"), "w").close()
        library = {"manufacturer": "Nordic Dental", "implants": [
            {"name": "Conical 4.3", "family": "Conical", "diameter": 4.3, "length": 11.5,
             "shapes": [[[0, 0], [4, 0], [4, 10], [2, 12], [0, 10]], [[1, 1], [3, 1], [3, 3]]]},
            {"name": "Straight 3.5", "family": "Straight", "diameter": 3.5, "length": 8,
             "shapes": [[[0, 0], [3, 0], [3, 8], [0, 8]]]}]}
        subprocess.run([sys.executable, os.path.join(data, "implant_peer.py"), "library",
                        os.path.join(implants, "nordic.IPlantLib"), json.dumps(library)], check=True)
        env = smoke_test.environment_for(base, display, root)

        run = smoke_test.Program(program, display, env)
        run.wait_window("^RIZadiriv Initial Setup$")
        run.key("Return")
        prompt = run.wait_window("^Setup Application Shortcuts\\?$")
        run.xdotool("mousemove", "--window", prompt, "16", "215", "click", "1")
        run.key("Escape")
        run.wait_window("^Administrator Password$")
        run.type(smoke_test.PASSWORD)
        run.key("Tab")
        run.type(smoke_test.PASSWORD)
        run.key("Return")
        code = run.close_with_escape(run.wait_window("^RIZadiriv"))
        if code != 0:
            smoke_test.fail("exit code %d after closing the main dialog" % code)

        configs = glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))
        if len(configs) != 1:
            smoke_test.fail("per-computer configuration files: %s" % configs)
        labels = configs[0] + "Labels"
        if not os.path.isfile(labels):
            smoke_test.fail("no label defaults file beside %s" % configs[0])
        content = open(labels, "rb").read()
        if len(content) != 9800:
            smoke_test.fail("the label defaults file has %d bytes" % len(content))
        for offset, signature in ((9356, 0xAEBEA001), (9448, 0xAEBECE01), (9592, 0xFBEC0000), (9700, 0xEAEAE000)):
            word = struct.unpack_from("<I", content, offset)[0]
            if word != signature:
                smoke_test.fail("0x%08X at %d, not 0x%08X" % (word, offset, signature))

        peer = os.path.join(data, "label_defaults_peer.py")
        subprocess.run([sys.executable, peer, "write", labels,
                        json.dumps({"set": [["arrow", "type", 8, "I", 9], ["arrow", "common", 28, "I", 0x00123456]]})],
                       check=True)
        run = smoke_test.Program(program, display, env)
        code = run.close_with_escape(run.wait_window("^RIZadiriv"))
        if code != 0:
            smoke_test.fail("exit code %d after the second start" % code)
        account = json.loads(subprocess.run([sys.executable, peer, "read", labels], capture_output=True, text=True,
                                            check=True).stdout)
        if account["length"] != 9800 or account["arrow"]["width"] != 9 or account["arrow"]["color"] != 0x00123456:
            smoke_test.fail("the defaults written back: %s" % account)
        if account["implant"]["typeword"] != 0xAEBEA001:
            smoke_test.fail("the implant block's signature was not written: %s" % account["implant"])

        logs = glob.glob(os.path.join(root, "Bin", "*_Diagnostic.LOG"))
        text = "".join(open(p, errors="replace").read() for p in logs)
        for step in ("Label initialization", "Implant initialization"):
            if step not in text:
                smoke_test.fail("the diagnostic log %s has no %r" % (logs, step))
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
