#!/usr/bin/env python3
"""Preference categories of the real QuillmossKRM under Xvfb, driven with
xdotool: the administrator opens Preferences from the start page's tools,
chooses one category, clicks one of its settings by its caption in the
program's window map (QUILLMOSS_WINDOW_MAP) and presses OK; the program
behaves differently at once and again after a restart, which reads the
configuration files afresh. One category a run:

  Interface                        'Display "Monitor Test Pattern" option'
                                   off: the tools list no longer offers it
  Database Engine                  a second database folder (a copy of the
                                   first, with images) typed: the start
                                   page names it and the query finds its
                                   images, also at the next start with the
                                   first database gone
  Database                         "Enable database clearing*", "Move all
                                   images" and a target folder: the tools
                                   list offers "Clean Database", which
                                   moves every image of the database, those
                                   still to be forwarded too, into that
                                   folder
  Data Entry                       "Prevent users from manually entering
                                   query data when viewing images ...": the
                                   query page's Patient ID takes no typing
  Images And Image Handling        "When importing images, prompt for
                                   options ...": Import Images asks for its
                                   options first
  Permissions and Data Correction  "Importing images*" on, after the
                                   "Permission Required" note that names
                                   admin: Import Images asks for a user
                                   first
  Audit Trail                      audit trails on, towards a listener whose
                                   address, port and an audit trail ID are
                                   typed, with the communication window:
                                   the window shows, and "Preferences
                                   edited" and the next start's packets
                                   arrive with that ID
  Image Forwarding                 "Enable imaging forwarding on this
                                   computer." on: the tools list offers
                                   "Forward images"

  preference_categories_test.py <QuillmossKRM> <source root> <category> [<database child>]

The Database and Database Engine categories fill a database with the
import and export tests' child <database child>.

The helpers (a new workstation, a start and a close of the program,
Preferences opened, a category chosen, a caption clicked, OK) are plain
functions for the other categories' scripts; run_category() drives one
Category from start to restart.

With QM_SHELL_DOC_DIR set, the category's page is pictured there. A missing
Xvfb, xdotool or ImageMagick fails the test under CI and skips it (exit 77)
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
    screen_map.wait("the tools list to close", lambda es: not [e for e in es if e["kind"] == "commands" and
                                                                e["title"] == ""])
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
        # A category's page, or the wheel, may still be scrolling the list: its place at rest is what counts.
        found = screen_map.at_rest("'%s'" % caption, lambda es: entry(es, kind, caption), 0.3)
        rect = found["rect"]
        if rect[1] > 90 and rect[3] < ok["rect"][1] - 30:
            return found
        # A wheel step moves the list by about a line: several at once when it is far.
        below = rect[1] > 90
        steps = max(1, (rect[3] - (ok["rect"][1] - 60)) // 50 if below else (90 - rect[1]) // 50)
        # One run of xdotool: "mousemove --sync" to where the pointer already
        # is waits many seconds for a motion that never comes.
        run.xdotool("mousemove", "640", str(ok["rect"][1] - 80), "click", "--repeat", str(min(steps, 20)), "--delay",
                    "20", "5" if below else "4")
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


def type_into(run, screen_map, control, text):
    """The edit field of that control id clicked, emptied and typed into."""
    field = scrolled_into_view(run, screen_map, "edits", str(control))
    if not field["enabled"]:
        fail("the edit field %s is disabled" % control)
    smoke_test.click_screen(run, field["rect"])
    run.key("ctrl+a")
    run.key("BackSpace")
    run.type(text)


def choose_item(run, screen_map, control, index):
    """The drop-down list of that control id opened by a click, and its item of that index chosen with the
    keyboard."""
    box = scrolled_into_view(run, screen_map, "combos", str(control))
    if not box["enabled"]:
        fail("the list %s is disabled" % control)
    smoke_test.click_screen(run, box["rect"])
    time.sleep(0.5)
    run.key("Home", *(["Down"] * index), "Return")
    time.sleep(0.3)


def first_window(run, titles, timeout=15):
    """The first of the window titles (patterns) that shows within the time, and its window; (None, None) when
    none does."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        for title in titles:
            found = run.xdotool("search", "--onlyvisible", "--name", title, check=False)
            if found:
                return title, found.splitlines()[0]
        time.sleep(0.2)
    return None, None


def dismiss(run, window, key="Escape"):
    run.xdotool("windowfocus", "--sync", window)
    run.key(key)
    time.sleep(0.5)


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
    smoke_test.back_to_start_page(screen_map)
    code = run.close_with_escape(main)
    if code != 0:
        fail("exit code %d after closing the main window" % code)


def new_workstation(program, display, base, source):
    """A data root after the first start's set-up, the set-up and the shortcut question done with."""
    root = smoke_test.set_up_root(program, display, base)
    start_page_command_test.write_fields(source, "computer", computer_file(root), {"48": 1, "49": 1})
    return root


def computer_file(root):
    return glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0]


def stored_fields(context, kind, path):
    """The fields of a configuration file, by number, as its layout reads them."""
    writer = os.path.join(context["source"], "main", "configuration", "tests", "data", "configuration_files.py")
    dump = subprocess.run([sys.executable, writer, "dump", kind, path], capture_output=True, text=True, check=True)
    return json.loads(dump.stdout)["fields"]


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
    after OK and once after a restart; restarting(context) may change files while the program is closed before
    that restart; cleanup(context) ends what prepare started. context is a dict: program, source, base, root, display, run, screen_map,
    main, and whatever the case keeps there itself."""

    def __init__(self, name, picture, edit, check, before=None, prepare=None, answers=(), cleanup=None,
                 restarting=None):
        self.name, self.picture, self.edit, self.check = name, picture, edit, check
        self.before, self.prepare, self.answers, self.cleanup = before, prepare, answers, cleanup
        self.restarting = restarting


def run_category(program, source, category, tools_needed=("Xvfb", "xdotool", "import"), **extra):
    """One category from a new workstation through OK to a restart; the exit code of the test. The extra
    arguments go into the context as they are."""
    skipped = needed_tools(tools_needed)
    if skipped:
        return skipped
    pictures = os.environ.get("QM_SHELL_DOC_DIR")
    pictures = pictures and os.path.abspath(pictures)
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-preference-categories-")
    context = {"program": program, "source": source, "base": base, "display": display, "category": category.name,
               **extra}
    try:
        context["root"] = new_workstation(program, display, base, source)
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
        context["run"].picture(dialog, pictures and os.path.join(pictures, category.picture), settle=0.3)
        press_ok(context["run"], context["screen_map"], category.answers)
        category.check(context, "after OK")
        close(context["run"], context["screen_map"], context["main"])
        if category.restarting:
            category.restarting(context)

        started("second")
        category.check(context, "after a restart")
        close(context["run"], context["screen_map"], context["main"])
    finally:
        if category.cleanup:
            category.cleanup(context)
        if context.get("run") and context["run"].process.poll() is None:
            context["run"].process.kill()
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
    # The built-in admin account holds no permission of its own: the tick says so.
    answer(context["run"], "^Permission Required$", "Return")


def permissions_check(context, when):
    if not import_asks_for_a_user(context["run"], context["screen_map"]):
        fail("%s, Import Images went on without asking for a user" % when)


def permissions_before(context):
    if import_asks_for_a_user(context["run"], context["screen_map"]):
        fail("a new workstation's Import Images asks for a user")


def start_page_text(screen_map):
    """The start page's heading: the program, its database path and its engine."""
    heading = screen_map.wait("the start page's heading", lambda es: next(
        (e for e in es if e["kind"] == "labels" and "Database Path: " in e["text"]), None))
    return heading["text"]


def engine_prepare(context):
    # The workstation is linked to a second database folder that already
    # holds a database, its users among it (an empty folder brings the
    # question whether to copy the users database there:
    # database_folder_sign_in_test.py). Only that second one holds images.
    context["linked"] = os.path.join(context["base"], "linked-databases")
    shutil.copytree(os.path.join(context["root"], "Databases"), context["linked"])
    fill_database(context, context["linked"])


def query_finds(screen_map, text):
    """View Images, Query For Images: whether a study row names that text; back to the start page afterwards."""
    screen_map.command("View Images")
    screen_map.command("Query For Images")
    found = screen_map.poll(lambda es: [e for e in es if e["kind"] == "rows" and text.lower() in e["text"].lower()],
                            10)
    screen_map.command("Go Back")
    screen_map.wait("the start page", lambda es: [e for e in es if e["kind"] == "buttons" and
                                                  e["text"] == "Advanced User Tools"])
    return bool(found)


def engine_edit(context):
    type_into(context["run"], context["screen_map"], 1012, context["linked"])


def engine_before(context):
    shown = start_page_text(context["screen_map"])
    if "Database Path: %s " % os.path.join(context["root"], "Databases") not in shown:
        fail("a new workstation's start page shows %r" % shown)


def engine_restarting(context):
    # The first database goes away: a program that still opened it would make it again or complain.
    os.rename(os.path.join(context["root"], "Databases"), os.path.join(context["base"], "first-databases"))


def engine_check(context, when):
    # The heading is written again once the databases are open in the new folder.
    expected = "Database Path: %s " % context["linked"]
    if not context["screen_map"].poll(lambda es: [e for e in es if e["kind"] == "labels" and expected in e["text"]],
                                      30):
        fail("%s, the start page shows %r, not the database folder typed (the per-computer file holds %r)" %
             (when, start_page_text(context["screen_map"]),
              stored_fields(context, "computer", computer_file(context["root"])).get("2")))
    if not query_finds(context["screen_map"], FILLED_PATIENT):
        fail("%s, the query finds no study of the images in the database folder typed" % when)
    # The data root's own folder is made at every start, but no database in it.
    made = glob.glob(os.path.join(context["root"], "Databases", "*.KRMDB"))
    if when != "after OK" and made:
        fail("%s, the program made a database in the first folder again: %s" % (when, made))


CLEAN_QUESTION = ("^Clean Database$",)


QUEUED, UNQUEUED = 2, 1
FILLED_PATIENT = "Fiona"  # the images the database child makes are of "Forward^Fiona"


def clean_database(run, screen_map):
    """Clean Database from the tools list, every question answered Yes; False when it asked nothing."""
    screen_map.command("Advanced User Tools")
    screen_map.command("Clean Database")
    asked = False
    # Whether to clean, then how many files ("no image files to clean" instead ends it).
    for _ in range(2):
        title, window = first_window(run, CLEAN_QUESTION, 15 if not asked else 5)
        if not window:
            break
        asked = True
        dismiss(run, window, "y")
        deadline = time.time() + 5
        while time.time() < deadline and run.xdotool("search", "--onlyvisible", "--name", CLEAN_QUESTION[0],
                                                     check=False) == window:
            time.sleep(0.1)
    return asked


def fill_database(context, folder=None):
    """The database (the data root's, or the one in folder) gets images of FILLED_PATIENT: QUEUED of them still
    waiting to be forwarded, UNQUEUED not."""
    if not context.get("database_child"):
        fail("the %s category needs the program that fills a database" % context["category"])
    folder = folder or os.path.join(context["root"], "Databases")
    prepared = subprocess.run([context["database_child"], folder, "prepare", "104", str(QUEUED), str(UNQUEUED)],
                              capture_output=True, text=True)
    if prepared.returncode != 0 or "prepared" not in prepared.stdout:
        fail("the database could not be filled: %d %s" % (prepared.returncode, prepared.stderr))
    context["images"] = sorted(glob.glob(os.path.join(folder, "Images", "*.DIC")))
    if len(context["images"]) != QUEUED + UNQUEUED:
        fail("the database holds the image files %s" % context["images"])


def clearing_prepare(context):
    context["cleared"] = os.path.join(context["base"], "cleared")
    fill_database(context)


def clearing_edit(context):
    run, screen_map = context["run"], context["screen_map"]
    set_box(run, screen_map, "Enable database clearing*", True)
    # "Move all images", not only those already forwarded (the first choice of a new workstation).
    choose_item(run, screen_map, 1582, 0)
    type_into(run, screen_map, 1536, context["cleared"])


def clearing_before(context):
    captions = tools(context["run"], context["screen_map"])
    if "Clean Database" in captions:
        fail("a new workstation's tools list offers 'Clean Database': %s" % captions)


def clearing_restarting(context):
    for moved in os.listdir(context["cleared"]):
        os.remove(os.path.join(context["cleared"], moved))
    fill_database(context)


def clearing_check(context, when):
    if not clean_database(context["run"], context["screen_map"]):
        fail("%s, Clean Database asked nothing" % when)
    # Every image, the ones waiting to be forwarded too, is moved into the folder typed.
    expected = sorted(os.path.basename(f) for f in context["images"])
    # A move may copy first and remove the original after: both are waited for.
    deadline = time.time() + 15
    while time.time() < deadline and (sorted(os.listdir(context["cleared"])) != expected or
                                      any(os.path.exists(f) for f in context["images"])):
        time.sleep(0.2)
    moved = sorted(os.listdir(context["cleared"]))
    if moved != expected:
        fail("%s, the cleaning moved %s into the folder typed, not %s" % (when, moved, expected))
    left = [f for f in context["images"] if os.path.exists(f)]
    if left:
        fail("%s, the cleaned images are still in the database folder: %s" % (when, left))


PREVENT_VIEW = ("Prevent users from manually entering query data when viewing images (only permits data to be "
                "specified from a bridging application)")
PATIENT_ID_FIELD = "13089"


def query_entry_allowed(screen_map):
    """View Images: whether its Patient ID field takes typing; back to the start page afterwards."""
    screen_map.command("View Images")
    field = screen_map.wait("the query page's Patient ID field", lambda es: next(
        (e for e in es if e["kind"] == "edits" and e["text"] == PATIENT_ID_FIELD), None))
    time.sleep(0.3)
    field = next(e for e in screen_map.read() if e["kind"] == "edits" and e["text"] == PATIENT_ID_FIELD)
    screen_map.command("Go Back")
    screen_map.wait("the start page", lambda es: [e for e in es if e["kind"] == "buttons" and
                                                  e["text"] == "Advanced User Tools"])
    return field["enabled"]


def data_entry_edit(context):
    set_box(context["run"], context["screen_map"], PREVENT_VIEW, True)


def data_entry_before(context):
    if not query_entry_allowed(context["screen_map"]):
        fail("a new workstation's query page does not take a typed patient ID")


def data_entry_check(context, when):
    if query_entry_allowed(context["screen_map"]):
        fail("%s, the query page still takes a typed patient ID" % when)


IMPORT_PROMPT = "When importing images, prompt for options (adding to ToStore and compression settings)"
IMPORT_WINDOWS = ("^Import Images$", "^Import Images As Is$")


def import_first_window(run, screen_map):
    """Import Images from the tools list: the title of what it shows first, closed again."""
    screen_map.command("Advanced User Tools")
    screen_map.command("Import Images")
    title, window = first_window(run, IMPORT_WINDOWS)
    if not window:
        fail("Import Images showed neither its options nor its import question")
    dismiss(run, window)
    return title


def images_edit(context):
    set_box(context["run"], context["screen_map"], IMPORT_PROMPT, True)


def images_before(context):
    if import_first_window(context["run"], context["screen_map"]) != "^Import Images As Is$":
        fail("a new workstation's Import Images asks for its options")


def images_check(context, when):
    if import_first_window(context["run"], context["screen_map"]) != "^Import Images$":
        fail("%s, Import Images did not ask for its options first" % when)


AUDIT_ID = "OPERATORY-3"


def audit_prepare(context):
    sys.path.insert(0, os.path.join(context["source"], "main", "preferences", "tests"))
    import audit_trail_program_test  # the audit listener

    context["listener"] = audit_trail_program_test.Listener()


def audit_cleanup(context):
    if context.get("listener"):
        context["listener"].close()


def audit_packet(listener, wanted, what, timeout=30):
    """The first packet that arrives for which wanted(packet) holds."""
    seen = []
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            line = listener.lines.get(timeout=max(0.1, deadline - time.time()))
        except queue.Empty:
            break
        if line.startswith("PACKET "):
            packet = json.loads(line.split(" ", 2)[2])
            if wanted(packet):
                return packet
            seen.append(packet["text"])
    fail("the audit listener got no %s within %d s; it got %s" % (what, timeout, seen))


def audit_edit(context):
    run, screen_map = context["run"], context["screen_map"]
    set_box(run, screen_map, "Enable audit trails*", True)
    type_into(run, screen_map, 1667, "127.0.0.1")
    type_into(run, screen_map, 1348, str(context["listener"].port))
    type_into(run, screen_map, 1670, AUDIT_ID)
    set_box(run, screen_map, "Show audit trail communication window*", True)


def audit_before(context):
    if context["run"].xdotool("search", "--onlyvisible", "--name", "^Audit Trail Communications$", check=False):
        fail("a new workstation shows the audit trail communication window")


def audit_check(context, when):
    if not first_window(context["run"], ("^Audit Trail Communications$",))[1]:
        fail("%s, the audit trail communication window is not shown" % when)
    listener = context["listener"]
    if when == "after OK":
        packet = audit_packet(listener, lambda p: p["text"] == "Preferences edited", "'Preferences edited'")
    else:
        packet = audit_packet(listener, lambda p: p["text"] != "Preferences edited", "packet of the new start")
    if packet["audit_id"] != AUDIT_ID:
        fail("%s, the audit packet '%s' carries the ID %r" % (when, packet["text"], packet["audit_id"]))


CATEGORIES = [
    Category("Interface", "preferences-program-interface.png", interface_edit, interface_check, interface_before),
    # Forwarding is switched on only after its question.
    Category("Image Forwarding", "preferences-program-image-forwarding.png", forwarding_edit, forwarding_check,
             forwarding_before, answers=[("^Enable Image Forwarding\\?$", "y")]),
    Category("Permissions and Data Correction", "preferences-program-permissions.png", permissions_edit,
             permissions_check, permissions_before),
    Category("Database Engine", "preferences-program-database-engine.png", engine_edit, engine_check, engine_before,
             engine_prepare, restarting=engine_restarting),
    # A local target folder is questioned (a network path is advised), then made.
    Category("Database", "preferences-program-database.png", clearing_edit, clearing_check, clearing_before,
             clearing_prepare, answers=[("^Non-Network Path Specified$", "y"), ("^The Path Did Not Exist$", "y")],
             restarting=clearing_restarting),
    Category("Data Entry", "preferences-program-data-entry.png", data_entry_edit, data_entry_check,
             data_entry_before),
    Category("Images And Image Handling", "preferences-program-images.png", images_edit, images_check,
             images_before),
    Category("Audit Trail", "preferences-program-audit-trail.png", audit_edit, audit_check, audit_before,
             audit_prepare, cleanup=audit_cleanup),
]


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__)
        return 2
    program, source, name = sys.argv[1:4]
    category = next((c for c in CATEGORIES if c.name == name), None)
    if category is None:
        fail("no category '%s' here; these are: %s" % (name, ", ".join(c.name for c in CATEGORIES)))
    return run_category(program, source, category, database_child=sys.argv[4] if len(sys.argv) > 4 else None)


if __name__ == "__main__":
    sys.exit(main())
