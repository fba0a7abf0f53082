#!/usr/bin/env python3
"""Preference categories of the real QuillmossKRM under Xvfb, driven with
xdotool: the administrator opens Preferences from the start page's tools,
and in each category below clicks one setting, by its caption in the
program's window map (QUILLMOSS_WINDOW_MAP); OK applies them, and the
program behaves differently at once and again after a restart, which reads
the configuration files afresh:

  Interface                        'Display "Monitor Test Pattern" option'
                                   off: the tools list no longer offers it
  Image Forwarding                 "Enable imaging forwarding on this
                                   computer." on: the tools list offers
                                   "Forward images"
  Permissions and Data Correction  "Importing images*" on: Import Images
                                   asks for a user first

  preference_categories_test.py <QuillmossKRM> <source root>

With QM_SHELL_DOC_DIR set, each category's page is pictured there. A missing
Xvfb, xdotool or ImageMagick fails the test under CI and skips it (exit 77)
elsewhere."""
import glob
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)
import start_page_command_test  # noqa: E402  (configuration fields written)

fail = smoke_test.fail
TITLE = "Preferences and Options"
MONITOR = "Display Monitor Test Pattern"
FORWARD = "Forward images"


def entry(entries, kind, caption):
    return next((e for e in entries if e["kind"] == kind and e["title"] == TITLE and e["text"] == caption), None)


def tools(run, screen_map):
    """The captions of the start page's tools list; the list is closed again."""
    screen_map.command("Advanced User Tools")
    screen_map.wait("the tools list", lambda es: [e for e in es if e["kind"] == "commands" and e["text"] == "Preferences"])
    time.sleep(0.3)
    captions = [e["text"] for e in screen_map.read() if e["kind"] == "commands" and e["title"] == ""]
    run.xdotool("mousemove", "--sync", "700", "150", "click", "1")
    time.sleep(0.4)
    return captions


def import_asks_for_a_user(run, screen_map):
    """Import Images from the tools list: True when a user's sign-in comes first, False when the import goes on."""
    screen_map.command("Advanced User Tools")
    screen_map.command("Import Images")
    deadline = time.time() + 15
    while time.time() < deadline:
        for title, asked in (("^Enter User ID$", True), ("^Import Images As Is$", False)):
            found = run.xdotool("search", "--onlyvisible", "--name", title, check=False)
            if found:
                run.xdotool("windowfocus", "--sync", found.splitlines()[0])
                run.key("Escape")
                time.sleep(0.5)
                return asked
        time.sleep(0.2)
    fail("Import Images showed neither a sign-in nor its import question")


def scrolled_into_view(run, screen_map, kind, caption):
    """The entry of that caption, the options list scrolled until it lies above the OK button."""
    ok = screen_map.wait("the preferences' OK", lambda es: entry(es, "buttons", "OK"))
    for _ in range(80):
        found = screen_map.wait("'%s'" % caption, lambda es: entry(es, kind, caption))
        rect = found["rect"]
        if rect[1] > 90 and rect[3] < ok["rect"][1] - 30:
            time.sleep(0.3)
            return entry(screen_map.read(), kind, caption)
        # A wheel step moves the list by about a line: several at once when it is far.
        below = rect[1] > 90
        steps = max(1, (rect[3] - (ok["rect"][1] - 60)) // 50 if below else (90 - rect[1]) // 50)
        run.xdotool("mousemove", "--sync", "640", str(ok["rect"][1] - 80))
        run.xdotool("click", "--repeat", str(min(steps, 20)), "--delay", "20", "5" if below else "4")
        time.sleep(0.3)
    fail("'%s' was never scrolled into view" % caption)


def click_box(run, rect):
    """A check box's box, at the left of its entry."""
    run.xdotool("mousemove", "--sync", str(rect[0] + 7), str((rect[1] + rect[3]) // 2), "click", "1")


def edit_categories(run, screen_map, pictures):
    screen_map.command("Advanced User Tools")
    screen_map.command("Preferences")
    smoke_test.sign_in(run, None, smoke_test.PASSWORD)
    dialog = run.wait_window("^%s$" % TITLE)

    screen_map.command("Interface")
    caption = 'Display "Monitor Test Pattern" option'
    box = scrolled_into_view(run, screen_map, "buttons", caption)
    if not box["selected"]:
        fail("'%s' is not ticked on a new workstation" % caption)
    click_box(run, box["rect"])
    screen_map.wait("'%s' unticked" % caption, lambda es: (entry(es, "buttons", caption) or {"selected": True})[
        "selected"] is False)
    run.picture(dialog, pictures and os.path.join(pictures, "preferences-program-interface.png"))

    screen_map.command("Image Forwarding")
    caption = "Enable imaging forwarding on this computer."
    box = scrolled_into_view(run, screen_map, "buttons", caption)
    click_box(run, box["rect"])
    screen_map.wait("'%s' ticked" % caption, lambda es: (entry(es, "buttons", caption) or {})
                    .get("selected"))
    run.picture(dialog, pictures and os.path.join(pictures, "preferences-program-image-forwarding.png"))

    screen_map.command("Permissions and Data Correction")
    caption = "Importing images*"
    row = scrolled_into_view(run, screen_map, "listrows", caption)
    click_box(run, row["rect"])
    time.sleep(0.5)
    run.picture(dialog, pictures and os.path.join(pictures, "preferences-program-permissions.png"))

    smoke_test.click_screen(run, entry(screen_map.read(), "buttons", "OK")["rect"])
    # Forwarding is switched on only after its question.
    question = run.wait_window("^Enable Image Forwarding\\?$", 15)
    run.xdotool("windowfocus", "--sync", question)
    run.key("y")
    deadline = time.time() + 20
    while time.time() < deadline and run.xdotool("search", "--onlyvisible", "--name", "^%s$" % TITLE, check=False):
        time.sleep(0.2)
    if run.xdotool("search", "--onlyvisible", "--name", "^%s$" % TITLE, check=False):
        fail("the preferences stayed open after OK")


def check_obeyed(run, screen_map, when):
    captions = tools(run, screen_map)
    if MONITOR in captions:
        fail("%s, the tools list still offers '%s': %s" % (when, MONITOR, captions))
    if FORWARD not in captions:
        fail("%s, the tools list does not offer '%s': %s" % (when, FORWARD, captions))
    if not import_asks_for_a_user(run, screen_map):
        fail("%s, Import Images went on without asking for a user" % when)


def start(program, display, base, root, name):
    env = smoke_test.environment_for(base, display, root)
    env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, name + ".map")
    run = smoke_test.Program(program, display, env)
    screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)
    main = run.wait_window("^RIZadiriv")
    time.sleep(0.5)
    return run, screen_map, main


def close(run, screen_map, main):
    """Back to the start page (Go Back, page by page), then Escape closes the main window."""
    for _ in range(4):
        if screen_map.poll(lambda es: [e for e in es if e["kind"] == "buttons" and e["text"] == "Advanced User Tools"],
                           1):
            break
        screen_map.command("Go Back")
    run.xdotool("windowfocus", "--sync", main)
    run.key("Escape")
    code = run.wait_exit()
    if code != 0:
        fail("exit code %d after closing the main window" % code)


def main():
    program, source = sys.argv[1], sys.argv[2]
    pictures = os.environ.get("QM_SHELL_DOC_DIR")
    pictures = pictures and os.path.abspath(pictures)
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-preference-categories-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        computer = glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0]
        start_page_command_test.write_fields(source, "computer", computer, {"48": 1, "49": 1})

        run, screen_map, main_window = start(program, display, base, root, "first")
        captions = tools(run, screen_map)
        if MONITOR not in captions or FORWARD in captions:
            fail("a new workstation's tools list offers %s" % captions)
        if import_asks_for_a_user(run, screen_map):
            fail("a new workstation's Import Images asks for a user")
        edit_categories(run, screen_map, pictures)
        check_obeyed(run, screen_map, "after OK")
        close(run, screen_map, main_window)

        run, screen_map, main_window = start(program, display, base, root, "second")
        check_obeyed(run, screen_map, "after a restart")
        close(run, screen_map, main_window)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
