#!/usr/bin/env python3
"""Audit trails switched on in the preferences of the real QuillmossKRM under
Xvfb, driven with xdotool as an administrator would: after a first start,
the shared file names a Python audit listener on 127.0.0.1 at a port of its
own choosing, with audit trails off. The administrator signs in, opens
Preferences from the tools list, signs in again, shows the Audit Trail
category, ticks "Enable audit trails*" and presses OK; the listener must then
receive "Preferences edited", and the shared file must hold audit trails on.

  audit_trail_program_test.py <QuillmossKRM> <source root>

A missing Xvfb, xdotool or ImageMagick fails the test under CI and skips it
(exit 77) elsewhere."""
import glob
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SOURCE = sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "main", "app", "tests"))
import smoke_test  # noqa: E402  (the program, display and window map helpers)

fail = smoke_test.fail
TITLE = "Preferences and Options"
LAYOUTS = os.path.join(SOURCE, "main", "configuration", "tests", "data", "configuration_files.py")
LISTENER = os.path.join(SOURCE, "main", "databases", "tests", "data", "audit_listener.py")


class Listener:
    """The audit listener, its packets' texts gathered as they come."""

    def __init__(self):
        self.process = subprocess.Popen([sys.executable, LISTENER, "read"], stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        first = self.process.stdout.readline().split()
        if len(first) != 2 or first[0] != "PORT":
            self.close()
            fail("the audit listener said %r" % first)
        self.port = int(first[1])
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line)

    def wait_text(self, text, timeout=30):
        """The packets' texts up to the first that is `text`."""
        seen = []
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                line = self.lines.get(timeout=max(0.1, deadline - time.time()))
            except queue.Empty:
                break
            if line.startswith("PACKET "):
                seen.append(json.loads(line.split(" ", 2)[2])["text"])
                if seen[-1] == text:
                    return seen
        fail("the audit listener got no '%s' within %d s; it got %s" % (text, timeout, seen))

    def close(self):
        self.process.kill()
        self.process.wait(10)


def write_fields(kind, path, values, base):
    spec = os.path.join(base, "spec.json")
    with open(spec, "w") as f:
        json.dump({"values": values}, f)
    subprocess.run([sys.executable, LAYOUTS, "make", kind, path, spec], check=True)


def read_fields(kind, path):
    return json.loads(subprocess.run([sys.executable, LAYOUTS, "dump", kind, path], capture_output=True, text=True,
                                     check=True).stdout)["fields"]


def switch_audit_on(run, screen_map):
    """Tools list, Preferences, the second sign-in, the Audit Trail category, its box ticked, OK."""
    screen_map.command("Advanced User Tools")
    screen_map.command("Preferences")
    smoke_test.sign_in(run, None, smoke_test.PASSWORD)
    run.wait_window("^%s$" % TITLE)
    screen_map.command("Audit Trail")
    box = screen_map.wait("the audit trail box, unticked", lambda entries: (
        lambda found: found if found and not found["selected"] and found["enabled"] else None)(
            smoke_test.button(entries, TITLE, "Enable audit trails*")))
    time.sleep(0.3)  # the page at rest where the category put it
    box = screen_map.wait("the audit trail box", lambda entries: smoke_test.button(entries, TITLE,
                                                                                   "Enable audit trails*"))
    smoke_test.click_screen(run, (box["rect"][0], box["rect"][1], box["rect"][0] + 16, box["rect"][3]))
    screen_map.wait("the audit trail box ticked", lambda entries: (
        smoke_test.button(entries, TITLE, "Enable audit trails*") or {"selected": False})["selected"])
    ok = screen_map.wait("the preferences' OK", lambda entries: smoke_test.button(entries, TITLE, "OK"))
    smoke_test.click_screen(run, ok["rect"])
    # The administrator's session ends with the preferences.
    smoke_test.sign_in(run, "admin", smoke_test.PASSWORD)
    run.wait_window("^RIZadiriv")


def main():
    program = sys.argv[1]
    for tool in ("Xvfb", "xdotool", "import", "xprop"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-audit-")
    listener = None
    try:
        root = smoke_test.first_start(program, display, base, None)
        configs = os.path.join(root, "Configs")
        computer = glob.glob(os.path.join(configs, "*_Configuration.CFG"))[0]
        shared = os.path.join(configs, "Configuration.PUBCFG")
        listener = Listener()
        write_fields("computer", computer, {"48": 1, "49": 1}, base)
        # Off, towards the listener: 99 on/off, 97 address, 98 port, 190 the
        # destination (0 the server); 93 and 100 as the smoke test's signed-in start.
        write_fields("shared", shared, {"93": 1, "99": 0, "97": "127.0.0.1", "98": listener.port, "190": 0, "100": 0},
                     base)

        # A second user, so that the program asks who signs in (as the smoke test's second start).
        users = os.path.join(SOURCE, "main", "databases", "tests", "data", "users.py")
        subprocess.run([sys.executable, users, "write", os.path.join(root, "Databases", "KRMDatabaseUsers.KRMDB"),
                        os.path.join(configs, "UsersRecord.key"), "1", "0", "jdoe", "Jane Doe", "Second#User1",
                        "0x8000"], check=True)

        env = smoke_test.environment_for(base, display, root)
        env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "audit.map")
        run = smoke_test.Program(program, display, env)
        screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)
        smoke_test.sign_in(run, "admin", smoke_test.PASSWORD)
        main_window = run.wait_window("^RIZadiriv")
        switch_audit_on(run, screen_map)
        texts = listener.wait_text("Preferences edited")
        # Trails were off while the preferences opened: nothing of that editing came before.
        if "Editing preferences" in texts:
            fail("the listener got 'Editing preferences' from a program whose trails were off: %s" % texts)
        code = run.close_with_escape(main_window)
        if code != 0:
            fail("exit code %d after the run" % code)
        fields = read_fields("shared", shared)
        if fields.get("99") != 1 or fields.get("97") != "127.0.0.1" or fields.get("98") != listener.port:
            fail("the shared file holds audit trails %r towards %r:%r" %
                 (fields.get("99"), fields.get("97"), fields.get("98")))
    finally:
        if listener:
            listener.close()
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
