#!/usr/bin/env python3
"""Preference categories of the real QuillmossKRM under Xvfb, driven with
xdotool: the administrator opens Preferences from the start page's tools,
chooses one category, clicks one of its settings by its caption in the
program's window map (QUILLMOSS_WINDOW_MAP) and presses OK; the program
behaves differently at once and again after a restart, which reads the
configuration files afresh. One category a run:

  Interface                        'Display "Monitor Test Pattern" option'
                                   off: the tools list no longer offers it
  Image Forwarding                 "Enable imaging forwarding on this
                                   computer." on: the tools list offers
                                   "Forward images"
  Permissions and Data Correction  "Importing images*" on: Import Images
                                   asks for a user first

  preference_categories_test.py <QuillmossKRM> <source root> <category>

The helpers (a new workstation, a start and a close of the program,
Preferences opened, a category chosen, a caption clicked, OK) are plain
functions for the other categories' scripts; run_category() drives one
Category from start to restart.

With QM_SHELL_DOC_DIR set, the category's page is pictured there. A missing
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


def open_preferences(run, screen_map):
    """Preferences from the start page's tools list, the administrator signed in again; the dialog's window."""
    screen_map.command("Advanced User Tools")
    screen_map.command("Preferences")
    smoke_test.sign_in(run, None, smoke_test.PASSWORD)
    dialog = run.wait_window("^%s$" % TITLE)
    screen_map.wait("the preferences' OK", lambda es: entry(es, "buttons", "OK"))
    return dialog


def choose_category(screen_map, name):
    """The category of that name, from the preferences' list of categories."""
    screen_map.command(name)


def set_box(run, screen_map, caption, ticked, kind="buttons"):
    """The check box of that caption clicked until it shows ticked (True) or not (False); it must start the other
    way. A list row's box (kind "listrows") shows no state in the map, so it is clicked once."""
    box = scrolled_into_view(run, screen_map, kind, caption)
    if kind == "buttons" and box["selected"] == ticked:
        fail("'%s' is already %s" % (caption, "ticked" if ticked else "unticked"))
    click_box(run, box["rect"])
    if kind != "buttons":
        time.sleep(0.5)
        return
    screen_map.wait("'%s' %s" % (caption, "ticked" if ticked else "unticked"),
                    lambda es: (entry(es, kind, caption) or {"selected": not ticked})["selected"] == ticked)


def click_caption(run, screen_map, kind, caption):
    """The centre of the entry of that caption clicked, the list scrolled to it first (a radio button, a row)."""
    found = scrolled_into_view(run, screen_map, kind, caption)
    smoke_test.click_screen(run, found["rect"])
    return found


def answer(run, title, key, timeout=15):
    """The question of that window title (a pattern) answered with a key."""
    question = run.wait_window(title, timeout)
    run.xdotool("windowfocus", "--sync", question)
    run.key(key)


def press_ok(run, screen_map, answers=()):
    """OK of the preferences; each (title, key) of answers is a question that follows, answered in turn. The
    preferences are gone afterwards."""
    smoke_test.click_screen(run, entry(screen_map.read(), "buttons", "OK")["rect"])
    for title, key in answers:
        answer(run, title, key)
    deadline = time.time() + 20
    while time.time() < deadline and run.xdotool("search", "--onlyvisible", "--name", "^%s$" % TITLE, check=False):
        time.sleep(0.2)
    if run.xdotool("search", "--onlyvisible", "--name", "^%s$" % TITLE, check=False):
        fail("the preferences stayed open after OK")


def start(program, display, base, root, name):
    """The program started on that data root, signed in by the workstation's own start; its main window."""
    env = smoke_test.environment_for(base, display, root)
    env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, name + ".map")
    run = smoke_test.Program(program, display, env)
    screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)
    main = run.wait_window("^RIZadiriv")
    screen_map.wait("the start page", lambda es: [e for e in es if e["kind"] == "buttons" and
                                                  e["text"] == "Advanced User Tools"])
    return run, screen_map, main


def close(run, screen_map, main):
    """Back to the start page (Go Back, page by page), then Escape closes the main window."""
    for _ in range(4):
        if screen_map.poll(lambda es: [e for e in es if e["kind"] == "buttons" and e["text"] == "Advanced User Tools"],
                           1):
            break
        screen_map.command("Go Back")
    code = run.close_with_escape(main)
    if code != 0:
        fail("exit code %d after closing the main window" % code)


def new_workstation(program, display, base, source):
    """A data root after the first start's set-up, the set-up and the shortcut question done with."""
    root = smoke_test.first_start(program, display, base, None)
    start_page_command_test.write_fields(source, "computer", computer_file(root), {"48": 1, "49": 1})
    return root


def computer_file(root):
    return glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0]


def shared_file(root):
    return os.path.join(root, "Configs", "Configuration.PUBCFG")


def needed_tools(tools_needed=("Xvfb", "xdotool", "import")):
    """None when every tool is there; SKIP when one is missing outside CI (under CI a missing one fails)."""
    for tool in tools_needed:
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    return None


class Category:
    """One category's case. prepare(context) may write files before the first start; before(context) sees the
    program as it behaves unchanged; edit(context) clicks the setting on the category's page (Preferences open,
    the category chosen); answers are the questions after OK; check(context, when) sees the change obeyed, once
    after OK and once after a restart. context is a dict: program, source, base, root, display, run, screen_map,
    main, and whatever the case keeps there itself."""

    def __init__(self, name, picture, edit, check, before=None, prepare=None, answers=()):
        self.name, self.picture, self.edit, self.check = name, picture, edit, check
        self.before, self.prepare, self.answers = before, prepare, answers


def run_category(program, source, category, tools_needed=("Xvfb", "xdotool", "import")):
    """One category from a new workstation through OK to a restart; the exit code of the test."""
    skipped = needed_tools(tools_needed)
    if skipped:
        return skipped
    pictures = os.environ.get("QM_SHELL_DOC_DIR")
    pictures = pictures and os.path.abspath(pictures)
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-preference-categories-")
    try:
        context = {"program": program, "source": source, "base": base, "display": display,
                   "root": new_workstation(program, display, base, source)}
        if category.prepare:
            category.prepare(context)

        def started(name):
            context["run"], context["screen_map"], context["main"] = start(program, display, base, context["root"],
                                                                          name)

        started("first")
        if category.before:
            category.before(context)
        dialog = open_preferences(context["run"], context["screen_map"])
        choose_category(context["screen_map"], category.name)
        category.edit(context)
        time.sleep(0.3)
        context["run"].picture(dialog, pictures and os.path.join(pictures, category.picture))
        press_ok(context["run"], context["screen_map"], category.answers)
        category.check(context, "after OK")
        close(context["run"], context["screen_map"], context["main"])

        started("second")
        category.check(context, "after a restart")
        close(context["run"], context["screen_map"], context["main"])
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


# The categories of this script, each with the setting it changes.

def interface_edit(context):
    set_box(context["run"], context["screen_map"], 'Display "Monitor Test Pattern" option', False)


def interface_check(context, when):
    captions = tools(context["run"], context["screen_map"])
    if MONITOR in captions:
        fail("%s, the tools list still offers '%s': %s" % (when, MONITOR, captions))


def interface_before(context):
    captions = tools(context["run"], context["screen_map"])
    if MONITOR not in captions:
        fail("a new workstation's tools list does not offer '%s': %s" % (MONITOR, captions))


def forwarding_edit(context):
    set_box(context["run"], context["screen_map"], "Enable imaging forwarding on this computer.", True)


def forwarding_check(context, when):
    captions = tools(context["run"], context["screen_map"])
    if FORWARD not in captions:
        fail("%s, the tools list does not offer '%s': %s" % (when, FORWARD, captions))


def forwarding_before(context):
    captions = tools(context["run"], context["screen_map"])
    if FORWARD in captions:
        fail("a new workstation's tools list offers '%s': %s" % (FORWARD, captions))


def permissions_edit(context):
    set_box(context["run"], context["screen_map"], "Importing images*", True, "listrows")


def permissions_check(context, when):
    if not import_asks_for_a_user(context["run"], context["screen_map"]):
        fail("%s, Import Images went on without asking for a user" % when)


def permissions_before(context):
    if import_asks_for_a_user(context["run"], context["screen_map"]):
        fail("a new workstation's Import Images asks for a user")


CATEGORIES = [
    Category("Interface", "preferences-program-interface.png", interface_edit, interface_check, interface_before),
    # Forwarding is switched on only after its question.
    Category("Image Forwarding", "preferences-program-image-forwarding.png", forwarding_edit, forwarding_check,
             forwarding_before, answers=[("^Enable Image Forwarding\\?$", "y")]),
    Category("Permissions and Data Correction", "preferences-program-permissions.png", permissions_edit,
             permissions_check, permissions_before),
]


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    program, source, name = sys.argv[1:4]
    category = next((c for c in CATEGORIES if c.name == name), None)
    if category is None:
        fail("no category '%s' here; these are: %s" % (name, ", ".join(c.name for c in CATEGORIES)))
    return run_category(program, source, category)


if __name__ == "__main__":
    sys.exit(main())
