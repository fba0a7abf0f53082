#!/usr/bin/env python3
"""One command of the start page in the real QuillmossKRM under Xvfb, driven
with xdotool: its button, or its entry of the Advanced User Tools list (and of
the forwarding sub-list), found by caption in the program's window map
(QUILLMOSS_WINDOW_MAP) and clicked; what the command does is then seen in the
window it opens, on the storescp it sends to, in the database it fills and in
the program it starts.

  start_page_command_test.py <QuillmossKRM> <source root> <command> [<file>]

commands:
  forward          10 images queued for a storescp on 127.0.0.1; Forward
                   Images sends them (the database child is <file>)
  fix-errors       Fix Forwarding Errors opens "Failed Forwards"
  list-forwarding  List Images For Forwarding opens "Images To Be Forwarded"
                   with the 10 queued images (the database child is <file>)
  import-patients  the patient-list plug-in <file> in Bin; Import Patient
                   List stores its two patients
  import-worklist  the worklist plug-in <file> in Bin; Import Worklist shows
                   the plug-in's entries to check
  clean            with database cleaning on, Clean Database asks first
  report           "KRM Report Generator.exe" in Bin is started with /d and
                   the database folder, and the program waits for it

With QM_SHELL_DOC_DIR set, the window's picture is written there. A missing
Xvfb or xdotool fails the test under CI and skips it (exit 77) elsewhere."""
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
import purge_tool_test  # noqa: E402  (storescp and its arrivals)

fail = smoke_test.fail

PICTURES = {
    "forward": "start-page-forward-images.png",
    "fix-errors": "start-page-failed-forwards.png",
    "list-forwarding": "start-page-images-to-be-forwarded.png",
    "import-patients": "start-page-import-patient-list.png",
    "import-worklist": "start-page-import-worklist.png",
    "clean": "start-page-clean-database.png",
}


def write_fields(source, kind, path, values):
    spec = os.path.join(os.path.dirname(path), "spec-%s.json" % kind)
    with open(spec, "w") as f:
        json.dump({"values": values}, f)
    writer = os.path.join(source, "main", "configuration", "tests", "data", "configuration_files.py")
    subprocess.run([sys.executable, writer, "make", kind, path, spec], check=True)


def tools(screen_map, *captions):
    """The tools list opened from its button, then each entry in turn."""
    screen_map.command("Advanced User Tools")
    for caption in captions:
        screen_map.command(caption)


def close(run, window, name):
    run.xdotool("windowfocus", "--sync", window)
    run.key("Escape")
    if not purge_tool_test.gone(run, name, 10):
        fail("%s stayed after Escape" % name)


def main():
    program, source, command = sys.argv[1], sys.argv[2], sys.argv[3]
    extra = sys.argv[4] if len(sys.argv) > 4 else None
    pictures = os.environ.get("QM_SHELL_DOC_DIR")
    needed = ["Xvfb", "xdotool", "import"]
    if command in ("forward", "list-forwarding"):
        needed += ["storescp", "dcmdump"]
    for tool in needed:
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    storescp = None
    base = tempfile.mkdtemp(prefix="quillmoss-start-page-")
    picture = pictures and os.path.join(os.path.abspath(pictures), PICTURES.get(command, "unused.png"))
    try:
        root = smoke_test.set_up_root(program, display, base)
        computer = glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0]
        shared = os.path.join(root, "Configs", "Configuration.PUBCFG")
        # set-up done, shortcut question answered; forwarding (94) on
        write_fields(source, "computer", computer, {"48": 1, "49": 1, "94": 1})
        if command == "clean":
            write_fields(source, "shared", shared, {"64": 1})
        databases = os.path.join(root, "Databases")
        received = os.path.join(base, "received")
        queued = ["1.2.826.0.1.3680043.10.1234.61.4.%d" % i for i in range(1, 11)]
        if command in ("forward", "list-forwarding"):
            os.makedirs(received)
            storescp, port = purge_tool_test.start_storescp(received)
            prepared = subprocess.run([extra, databases, "prepare", str(port), "10", "0"], capture_output=True,
                                      text=True)
            if prepared.returncode != 0 or "prepared" not in prepared.stdout:
                fail("the database could not be prepared: %d %s" % (prepared.returncode, prepared.stderr))
        if command in ("import-patients", "import-worklist"):
            shutil.copy(extra, os.path.join(root, "Bin"))
        record = os.path.join(base, "report-generator.txt")
        if command == "report":
            generator = os.path.join(root, "Bin", "KRM Report Generator.exe")
            with open(generator, "w") as f:
                f.write("#!/bin/sh\nsleep 2\n{ printf '%%s|' \"$@\"; echo; pwd; } > '%s'\n" % record)
            os.chmod(generator, 0o755)

        env = smoke_test.environment_for(base, display, root)
        env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")
        run = smoke_test.Program(program, display, env)
        screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)
        main_window = run.wait_window("^RIZadiriv")
        time.sleep(0.5)

        if command == "forward":
            screen_map.command("Forward Images")
            deadline = time.time() + 60
            while time.time() < deadline and purge_tool_test.arrivals(received) != set(queued):
                time.sleep(0.3)
            if purge_tool_test.arrivals(received) != set(queued):
                fail("storescp received %s" % sorted(purge_tool_test.arrivals(received)))
            # The sub-list with the status under its entry, after the send.
            tools(screen_map, "Forward images")
            screen_map.wait("the forwarding sub-list", lambda es: [
                e for e in es if e["text"] == "Fix Forwarding Errors"])
            run.picture("root", picture, settle=0.3)
            run.key("Escape")
        elif command == "fix-errors":
            tools(screen_map, "Forward images", "Fix Forwarding Errors")
            window = run.wait_window("^Failed Forwards$", 15)
            run.picture(window, picture, settle=0.5)
            close(run, window, "^Failed Forwards$")
        elif command == "list-forwarding":
            tools(screen_map, "Forward images", "List Images For Forwarding")
            window = run.wait_window("^Images To Be Forwarded$", 15)
            run.picture(window, picture, settle=0.8)
            close(run, window, "^Images To Be Forwarded$")
            if purge_tool_test.arrivals(received):
                fail("listing the queue sent images")
        elif command == "import-patients":
            tools(screen_map, "Import Patient List")
            box = run.wait_window("^Import Patient List$", 30)
            run.picture(box, picture, settle=0.3)
            run.xdotool("windowfocus", "--sync", box)
            run.key("Return")
            if not purge_tool_test.gone(run, "^Import Patient List$"):
                fail("the import's report stayed after OK")
        elif command == "import-worklist":
            tools(screen_map, "Import Worklist")
            window = run.wait_window("^Check Worklist Import List$", 30)
            run.picture(window, picture, settle=0.5)
            close(run, window, "^Check Worklist Import List$")
        elif command == "clean":
            tools(screen_map, "Clean Database")
            box = run.wait_window("Clean", 15)
            run.picture(box, picture, settle=0.3)
            run.xdotool("windowfocus", "--sync", box)
            run.key("n")
            time.sleep(0.5)
        elif command == "report":
            tools(screen_map, "Report Generator")
            deadline = time.time() + 20
            while time.time() < deadline and not os.path.exists(record):
                time.sleep(0.2)
            if not os.path.exists(record):
                fail("the report generator was not started")
            with open(record) as f:
                text = f.read()
            expected = "/d|%s|\n%s\n" % (databases, os.path.join(root, "Bin"))
            if text != expected:
                fail("the report generator got %r, not %r" % (text, expected))
        else:
            fail("no command %s" % command)

        if run.process.poll() is not None:
            fail("the program ended after the command")
        code = run.close_with_escape(main_window)
        if code != 0:
            fail("exit code %d after the command" % code)
    finally:
        if storescp:
            storescp.terminate()
            storescp.wait(10)
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
