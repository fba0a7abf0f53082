#!/usr/bin/env python3
"""Sign-ins in the audit trail of the real QuillmossKRM under Xvfb: after a
first start, the shared file turns audit trails on towards a Python audit
listener on 127.0.0.1, and a second user makes every start ask who signs in.
At that start a wrong password is typed for "admin", then the right one: the
listener must receive a general message (type 0) for the failed sign-in,
with its reason and without the password, and then one for the successful
sign-in, both before the start page opens.

  sign_in_audit_test.py <QuillmossKRM> <source root>

A missing Xvfb or xdotool fails the test under CI and skips it (exit 77)
elsewhere."""
import glob
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = sys.argv[2]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "main", "preferences", "tests"))
import audit_trail_program_test as audit  # noqa: E402  (the audit listener)
import smoke_test  # noqa: E402  (the program, display and window map helpers)

fail = smoke_test.fail
WRONG = "Not#The1Password"


def packets_until(listener, text, timeout=30):
    """Every packet (decoded) up to the first whose text is `text`."""
    seen = []
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            line = listener.lines.get(timeout=max(0.1, deadline - time.time()))
        except queue.Empty:
            break
        if line.startswith("PACKET "):
            seen.append(json.loads(line.split(" ", 2)[2]))
            if seen[-1]["text"] == text:
                return seen
    fail("the audit listener got no '%s' within %d s; it got %s" % (text, timeout, [p["text"] for p in seen]))


def main():
    program = sys.argv[1]
    for tool in ("Xvfb", "xdotool", "import", "xprop"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-sign-in-audit-")
    listener = None
    try:
        root = smoke_test.first_start(program, display, base, None)
        configs = os.path.join(root, "Configs")
        computer = glob.glob(os.path.join(configs, "*_Configuration.CFG"))[0]
        shared = os.path.join(configs, "Configuration.PUBCFG")
        listener = audit.Listener()
        audit.write_fields("computer", computer, {"48": 1, "49": 1}, base)
        # On, towards the listener (99 on, 97 address, 98 port, 190 the server);
        # 93 and 100 as the smoke test's signed-in start.
        audit.write_fields("shared", shared, {"93": 1, "99": 1, "97": "127.0.0.1", "98": listener.port, "190": 0,
                                              "100": 0}, base)
        users = os.path.join(SOURCE, "main", "databases", "tests", "data", "users.py")
        subprocess.run([sys.executable, users, "write", os.path.join(root, "Databases", "KRMDatabaseUsers.KRMDB"),
                        os.path.join(configs, "UsersRecord.key"), "1", "0", "jdoe", "Jane Doe", "Second#User1",
                        "0x8000"], check=True)

        env = smoke_test.environment_for(base, display, root)
        run = smoke_test.Program(program, display, env)
        smoke_test.sign_in(run, "admin", WRONG)
        run.wait_window("^Invalid User Login Provided$")
        run.key("Return")
        smoke_test.sign_in(run, "admin", smoke_test.PASSWORD)
        main_window = run.wait_window("^RIZadiriv")
        packets = packets_until(listener, "User 'admin' logged in")
        texts = [p["text"] for p in packets]
        failed = [p for p in packets if p["text"].startswith("Failed login as 'admin': ")]
        if len(failed) != 1 or "An invalid password was specified" not in failed[0]["text"]:
            fail("no one failed sign-in of admin with its reason before the successful one: %s" % texts)
        for p in packets:
            if WRONG in json.dumps(p) or smoke_test.PASSWORD in json.dumps(p):
                fail("a packet carries a password: %s" % p)
        if failed[0]["type"] != 0 or packets[-1]["type"] != 0:
            fail("the sign-ins were not general messages: %s" % [(p["type"], p["text"]) for p in packets])
        if texts.index(failed[0]["text"]) > texts.index("User 'admin' logged in"):
            fail("the failed sign-in came after the successful one: %s" % texts)
        code = run.close_with_escape(main_window)
        if code != 0:
            fail("exit code %d after the run" % code)
    finally:
        if listener:
            listener.close()
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
