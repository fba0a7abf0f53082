#!/usr/bin/env python3
"""A user added on the user permissions page of the real QuillmossKRM under
Xvfb: the tools list, Preferences, the administrator's sign-in, the page's
"Add User"; the "User Permissions" editor opens whole on the screen, takes
the new account by typing and OK, and the page's user list shows it at once
beside "admin"; the account reaches the users database.

  users_program_test.py <QuillmossKRM> <source root>

A missing Xvfb or xdotool fails the test under CI and skips it (exit 77)
elsewhere."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TITLE = "Preferences and Options"


def main():
    program, source = sys.argv[1], sys.argv[2]
    sys.path.insert(0, os.path.join(source, "main", "app", "tests"))
    import smoke_test

    fail = smoke_test.fail
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-users-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        env = smoke_test.environment_for(base, display, root)
        env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")
        run = smoke_test.Program(program, display, env)
        screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)
        run.wait_window("^RIZadiriv")
        screen_map.command("Advanced User Tools")
        screen_map.command("Preferences")
        smoke_test.sign_in(run, None, smoke_test.PASSWORD)
        run.wait_window("^%s$" % TITLE)
        screen_map.command("Permissions and Data Correction")

        def users(entries):
            return [e["text"].split(" | ")[0] for e in entries if e["kind"] == "listrows" and e["title"] == TITLE
                    and " | " in e["text"]]

        ok = screen_map.wait("the preferences' OK", lambda entries: smoke_test.button(entries, TITLE, "OK"))
        # The button lies low on the page: the options list is scrolled until
        # it is above the OK button.
        for _ in range(80):
            add = screen_map.wait("the Add User button", lambda entries: smoke_test.button(entries, TITLE, "Add User"))
            if 0 < add["rect"][1] and add["rect"][3] < ok["rect"][1] - 40:
                break
            run.xdotool("mousemove", "--sync", str(ok["rect"][0] - 200), str(ok["rect"][1] - 60))
            run.xdotool("click", "--repeat", "3", "5")
            time.sleep(0.2)
        else:
            fail("the Add User button was never scrolled into view")
        time.sleep(0.3)
        add = screen_map.wait("the Add User button at rest", lambda entries: smoke_test.button(entries, TITLE,
                                                                                               "Add User"))
        screen_map.wait("the user list with admin", lambda entries: "admin" in users(entries))
        smoke_test.click_screen(run, add["rect"])
        editor = run.wait_window("^User Permissions$")
        geometry = dict(line.split("=", 1) for line in run.xdotool("getwindowgeometry", "--shell", editor).split())
        x, y, width, height = (int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        if x < 0 or y < 0 or x + width > 1280 or y + height > 1024:
            fail("the User Permissions editor opened at %d,%d %dx%d on a 1280x1024 screen" % (x, y, width, height))
        field = screen_map.wait("the user ID field", lambda entries: next(
            (e for e in entries if e["kind"] == "edits" and e["title"] == "User Permissions" and e["text"] == "1000"),
            None) or next((e for e in entries if e["kind"] == "edits" and e["title"] == "User Permissions"), None))
        smoke_test.click_screen(run, field["rect"])
        run.type("dave")
        run.key("Tab")
        run.type("Dave Park")
        run.key("Tab")
        run.type("Third#User3")
        run.key("Tab")
        run.type("Third#User3")
        smoke_test.click_screen(run, screen_map.wait("the editor's OK", lambda entries: smoke_test.button(
            entries, "User Permissions", "OK"))["rect"])
        shown = screen_map.wait("dave in the user list", lambda entries: (
            lambda names: names if "dave" in names else None)(users(entries)))
        if sorted(shown) != ["admin", "dave"]:
            fail("the user list shows %s" % shown)
        smoke_test.click_screen(run, screen_map.wait("the preferences' OK", lambda entries: smoke_test.button(
            entries, TITLE, "OK"))["rect"])
        code = run.close_with_escape(run.wait_window("^RIZadiriv"))
        if code != 0:
            fail("exit code %d after closing the main dialog" % code)
        reader = os.path.join(source, "main", "databases", "tests", "data", "users.py")
        dump = subprocess.run([sys.executable, reader, "dump", os.path.join(root, "Databases",
                                                                            "KRMDatabaseUsers.KRMDB"),
                               os.path.join(root, "Configs", "UsersRecord.key")], capture_output=True, text=True)
        if " id dave name Dave Park " not in dump.stdout:
            fail("the users database holds:\n" + dump.stdout + dump.stderr)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
