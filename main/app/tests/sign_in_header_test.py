#!/usr/bin/env python3
"""The start page's header names the account signed in to the real
QuillmossKRM under Xvfb: with a second account and "Require a user to login
at application startup" ticked, the start asks for a sign-in and the header
names "admin"; the administrator's sign-in for the preferences cancelled
leaves nobody signed in, and while the program asks again the header says
"<Nobody>", never the system's user; the next sign-in ("jdoe") is named.

  sign_in_header_test.py <QuillmossKRM> <source root>

A missing Xvfb or xdotool fails the test under CI and skips it (exit 77)
elsewhere."""
import getpass
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail


def main():
    program, source = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-sign-in-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        configs = os.path.join(root, "Configs")
        writer = os.path.join(source, "main", "configuration", "tests", "data", "configuration_files.py")
        spec = os.path.join(base, "spec.json")
        with open(spec, "w") as f:
            f.write('{"values": {"48": 1, "49": 1}}')
        subprocess.run([sys.executable, writer, "make", "computer",
                        glob.glob(os.path.join(configs, "*_Configuration.CFG"))[0], spec], check=True)
        with open(spec, "w") as f:
            f.write('{"values": {"93": 1}}')  # "Require a user to login at application startup"
        subprocess.run([sys.executable, writer, "make", "shared", os.path.join(configs, "Configuration.PUBCFG"), spec],
                       check=True)
        users = os.path.join(source, "main", "databases", "tests", "data", "users.py")
        subprocess.run([sys.executable, users, "write", os.path.join(root, "Databases", "KRMDatabaseUsers.KRMDB"),
                        os.path.join(configs, "UsersRecord.key"), "1", "0", "jdoe", "Jane Doe", "Second#User1",
                        "0x8000"], check=True)

        env = smoke_test.environment_for(base, display, root)
        env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")
        run = smoke_test.Program(program, display, env)
        screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)

        def signed_in(entries):
            for entry in entries:
                if entry["kind"] == "labels" and "Currently Logged In User: '" in entry["text"]:
                    return entry["text"].split("Currently Logged In User: '", 1)[1].rsplit("'", 1)[0]
            return None

        def expect_header(user):
            screen_map.wait("the header naming %r" % user, lambda entries: signed_in(entries) == user)

        smoke_test.sign_in(run, "admin", smoke_test.PASSWORD)
        run.wait_window("^RIZadiriv")
        expect_header("admin")

        # The preferences' own sign-in cancelled: the program asks again.
        screen_map.command("Advanced User Tools")
        screen_map.command("Preferences")
        run.wait_window("^Enter User ID$")
        run.key("Escape")
        run.wait_window("^Enter User ID$")
        shown = screen_map.wait("the header once nobody is signed in",
                                lambda entries: (lambda u: u if u is not None and u != "admin" else None)(
                                    signed_in(entries)))
        if shown != "<Nobody>":
            fail("with nobody signed in the header names %r (the system's user is %r)" % (shown, getpass.getuser()))
        smoke_test.sign_in(run, "jdoe", "Second#User1")
        expect_header("jdoe")
        code = run.close_with_escape(run.wait_window("^RIZadiriv"))
        if code != 0:
            fail("exit code %d after closing the main dialog" % code)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
