#!/usr/bin/env python3
"""The real QuillmossKRM under Xvfb: on the "Database Engine" page the
administrator types an empty folder as the database folder and presses OK.
The users database lies in that folder (no supplemental folder is set), so
the program asks first whether to copy it there:

  carried over   Yes: the users database and its password requirements are
                 copied into the new folder, the old ones stay as they were;
                 the start page names the new folder, no "Users Database
                 Cannot Be Used" shows, and with the old folder moved away
                 the next start still signs the administrator in
  refused        No: the preferences stay open and, cancelled, leave the
                 database folder of the per-computer file as it was; the
                 next start uses the old folder and signs the administrator
                 in
  another installation's users
                 a folder whose users database was written under another
                 key: "Users Database Cannot Be Used There", then as refused

The same question guards the start-up's "Invalid Database Path Specified"
choice: the per-computer file names a folder holding the users database but
no image database, and "Use the default database" is clicked:

  default, carried over
                 Yes: the sign-in files are copied into the default folder
                 and the program starts on it; with the named folder moved
                 away, the next start still signs the administrator in
  default, refused
                 No: the three choices are offered again; "Cancel and close
                 the program" ends it with the per-computer file and both
                 folders as they were

  database_folder_sign_in_test.py <QuillmossKRM> <source root>

With QM_SHELL_DOC_DIR set, the question is pictured there. A missing Xvfb,
xdotool or ImageMagick fails the test under CI and skips it (exit 77)
elsewhere."""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import preference_categories_test as categories  # noqa: E402  (the preferences helpers)
import start_page_command_test  # noqa: E402  (the configuration file writer)
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail
QUESTION = "^Users Database Not In This Folder$"
UNUSABLE = "^Users Database Cannot Be Used$"
USERS = "KRMDatabaseUsers.KRMDB"
SIGN_IN_FILES = (USERS, USERS + "PWREQ")
DATABASE_FOLDER_FIELD = "2"

THERE = "^Users Database Cannot Be Used There$"
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "databases", "tests", "data")


def empty_folder(folder):
    os.makedirs(folder)


def foreign_folder(folder):
    """A folder whose users database, with an administrator, was written under another installation's key."""
    os.makedirs(folder)
    key = os.path.join(os.path.dirname(folder), "foreign.key")
    with open(key, "wb") as f:
        f.write(os.urandom(32))
    users = os.path.join(folder, USERS)
    subprocess.run([sys.executable, os.path.join(DATA, "krmdb.py"), "new", users, "3384"], check=True)
    subprocess.run([sys.executable, os.path.join(DATA, "users.py"), "write", users, key, "0", "3", "admin",
                    "Default Administrator", "Foreign#Admin1", "0"], check=True)


# (case, how the folder typed is made, the window that follows OK, the key that answers it, whether the new
# folder is used afterwards)
CASES = [
    ("carried over", empty_folder, QUESTION, "y", True),
    ("refused", empty_folder, QUESTION, "n", False),
    ("another installation's users", foreign_folder, THERE, "Return", False),
]


def digests(folder):
    """The sign-in files of a folder by name, each as its SHA-256 (None when it is not there)."""
    found = {}
    for name in SIGN_IN_FILES:
        path = os.path.join(folder, name)
        found[name] = hashlib.sha256(open(path, "rb").read()).hexdigest() if os.path.exists(path) else None
    return found


def started(context, name):
    """The program started on the data root; fails when it says its users database cannot be used."""
    env = smoke_test.environment_for(context["base"], context["display"], context["root"])
    env["QUILLMOSS_WINDOW_MAP"] = os.path.join(context["base"], name + ".map")
    run = smoke_test.Program(context["program"], context["display"], env)
    title, window = categories.first_window(run, ("^RIZadiriv", UNUSABLE), 40)
    if title == UNUSABLE:
        fail("%s: the start says the users database cannot be used:\n%s" % (context["case"], run.log_tail()))
    if title is None:
        fail("%s: no main window came up:\n%s" % (context["case"], run.log_tail()))
    screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], context["base"])
    screen_map.wait("the start page", lambda es: [e for e in es if e["kind"] == "buttons" and
                                                  e["text"] == "Advanced User Tools"])
    context["run"], context["screen_map"], context["main"] = run, screen_map, window


def shows_folder(context, folder, when):
    expected = "Database Path: %s " % folder
    if not context["screen_map"].poll(lambda es: [e for e in es if e["kind"] == "labels" and expected in e["text"]],
                                      30):
        fail("%s, %s: the start page shows %r, not the database folder %s" %
             (context["case"], when, categories.start_page_text(context["screen_map"]), folder))


def stored_folder(context):
    return categories.stored_fields(context, "computer", categories.computer_file(context["root"])).get(
        DATABASE_FOLDER_FIELD)


def no_unusable_box(context, when):
    title, _ = categories.first_window(context["run"], (UNUSABLE,), 3)
    if title:
        fail("%s, %s: the program says its users database cannot be used" % (context["case"], when))


def signed_in_to_preferences(context, when):
    """Preferences opened, which asks for the administrator's sign-in; closed again by Cancel."""
    run, screen_map = context["run"], context["screen_map"]
    categories.open_preferences(run, screen_map)
    smoke_test.click_screen(run, categories.entry(screen_map.read(), "buttons", "Cancel")["rect"])
    deadline = time.time() + 20
    while time.time() < deadline and run.xdotool("search", "--onlyvisible", "--name", "^%s$" % categories.TITLE,
                                                 check=False):
        time.sleep(0.2)
    if run.xdotool("search", "--onlyvisible", "--name", "^%s$" % categories.TITLE, check=False):
        fail("%s, %s: the preferences stayed open after Cancel" % (context["case"], when))


def run_case(program, source, display, case, make, window, key, carried, pictures):
    base = tempfile.mkdtemp(prefix="quillmoss-database-folder-")
    context = {"program": program, "source": source, "base": base, "display": display, "case": case,
               "category": "Database Engine"}
    try:
        context["root"] = categories.new_workstation(program, display, base, source)
        old = os.path.join(context["root"], "Databases")
        new = os.path.join(base, "empty-databases")
        make(new)
        typed_before = digests(new)
        before = digests(old)
        if None in before.values():
            fail("%s: the first start left no users database in %s: %s" % (case, old, before))

        started(context, "first")
        run, screen_map = context["run"], context["screen_map"]
        categories.open_preferences(run, screen_map)
        categories.choose_category(screen_map, "Database Engine")
        categories.type_into(run, screen_map, 1012, new)
        time.sleep(0.3)
        # The administrator's sign-in to the preferences wrote to it.
        before = digests(old)
        # Empty: the data root's own folder, which closing the preferences writes out by its name.
        field_before = stored_folder(context)
        smoke_test.click_screen(run, categories.entry(screen_map.read(), "buttons", "OK")["rect"])
        question = run.wait_window(window)
        if pictures and window == QUESTION and carried:
            time.sleep(0.5)
            run.picture(question, os.path.join(pictures, "database-folder-users-question.png"))
        run.xdotool("windowfocus", "--sync", question)
        run.key(key)

        def dialog_shown():
            return bool(run.xdotool("search", "--onlyvisible", "--name", "^%s$" % categories.TITLE, check=False))

        # Yes closes the preferences once the sign-in files are copied (a while on a loaded machine); a refusal
        # leaves them open, which only a wait can show.
        if carried:
            deadline = time.time() + 20
            while dialog_shown() and time.time() < deadline:
                time.sleep(0.1)
        else:
            time.sleep(1)
        dialog_open = dialog_shown()
        if carried:
            if dialog_open:
                fail("%s: the preferences stayed open after Yes" % case)
            no_unusable_box(context, "after OK")
            shows_folder(context, new, "after OK")
            if digests(new) != before:
                fail("%s: the new folder holds %s, not copies of %s" % (case, digests(new), before))
        else:
            if not dialog_open:
                fail("%s: the preferences closed although the change was refused" % case)
            smoke_test.click_screen(run, categories.entry(screen_map.read(), "buttons", "Cancel")["rect"])
            time.sleep(1)
            no_unusable_box(context, "after Cancel")
            shows_folder(context, old, "after Cancel")
            if digests(new) != typed_before:
                fail("%s: the refused folder's sign-in files changed: %s, were %s" % (case, digests(new),
                                                                                     typed_before))
        if digests(old) != before:
            fail("%s: the users database of the old folder changed: %s, was %s" % (case, digests(old), before))
        field_after = stored_folder(context)
        expected = (new,) if carried else (field_before, old)
        if field_after not in expected:
            fail("%s: the per-computer file holds the database folder %r, expected %r" % (case, field_after,
                                                                                          expected[0]))
        categories.close(run, screen_map, context["main"])

        if carried:
            # Only the copy can sign anyone in now.
            os.rename(old, os.path.join(base, "old-databases"))
        started(context, "second")
        shows_folder(context, new if carried else old, "after a restart")
        no_unusable_box(context, "after a restart")
        signed_in_to_preferences(context, "after a restart")
        categories.close(context["run"], context["screen_map"], context["main"])
    finally:
        if context.get("run") and context["run"].process.poll() is None:
            context["run"].process.kill()
        shutil.rmtree(base, ignore_errors=True)


INVALID_PATH = "^Invalid Database Path Specified$"
GROUPS = "KRMDatabaseGroups.KRMDB"

# (case, the key that answers the question, whether the default folder is used afterwards)
INVALID_PATH_CASES = [
    ("default, carried over", "y", True),
    ("default, refused", "n", False),
]


def click_choice(context, caption):
    """The button of that caption in the start-up's invalid-path dialog, clicked once the dialog shows."""
    run, screen_map = context["run"], context["screen_map"]
    window = run.wait_window(INVALID_PATH, 40)
    found = screen_map.wait("the choice %r" % caption, lambda es: [e for e in es if e["text"] == caption and
                                                                   e["title"] == "Invalid Database Path Specified"])
    smoke_test.click_screen(run, found[0]["rect"])
    return window


def run_invalid_path_case(program, source, display, case, key, carried):
    base = tempfile.mkdtemp(prefix="quillmoss-invalid-path-")
    context = {"program": program, "source": source, "base": base, "display": display, "case": case,
               "category": "Database Engine"}
    try:
        context["root"] = categories.new_workstation(program, display, base, source)
        default = os.path.join(context["root"], "Databases")
        named = os.path.join(base, "users-only")
        os.makedirs(named)
        # The folder named holds the sign-in files and nothing else.
        for name in os.listdir(default):
            if name.startswith(USERS) or name.startswith(GROUPS):
                shutil.move(os.path.join(default, name), os.path.join(named, name))
        before = digests(named)
        if None in before.values():
            fail("%s: the first start left no users database to move: %s" % (case, before))
        start_page_command_test.write_fields(source, "computer", categories.computer_file(context["root"]),
                                             {"48": 1, "49": 1, DATABASE_FOLDER_FIELD: named})

        env = smoke_test.environment_for(base, display, context["root"])
        env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "first.map")
        run = smoke_test.Program(program, display, env)
        context["run"] = run
        context["screen_map"] = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)
        click_choice(context, "Use the default database")
        categories.answer(run, QUESTION, key, 30)
        if carried:
            title, window = categories.first_window(run, ("^RIZadiriv", UNUSABLE), 40)
            if title != "^RIZadiriv":
                fail("%s: no main window after Yes (%s):\n%s" % (case, title, run.log_tail()))
            context["main"] = window
            context["screen_map"].wait("the start page", lambda es: [e for e in es if e["kind"] == "buttons" and
                                                                     e["text"] == "Advanced User Tools"])
            shows_folder(context, default, "after Yes")
            no_unusable_box(context, "after Yes")
            if digests(default) != before:
                fail("%s: the default folder holds %s, not copies of %s" % (case, digests(default), before))
            categories.close(run, context["screen_map"], window)
            # Only the copy can sign anyone in now.
            os.rename(named, os.path.join(base, "moved-away"))
            started(context, "second")
            shows_folder(context, default, "after a restart")
            no_unusable_box(context, "after a restart")
            signed_in_to_preferences(context, "after a restart")
            categories.close(context["run"], context["screen_map"], context["main"])
        else:
            # Offered again; closing there ends the program with nothing stored.
            click_choice(context, "Cancel and close the program")
            run.wait_exit(30)
            if stored_folder(context) != named:
                fail("%s: the per-computer file holds the database folder %r, expected %r" %
                     (case, stored_folder(context), named))
            if digests(named) != before:
                fail("%s: the named folder's sign-in files changed: %s, were %s" % (case, digests(named), before))
            if any(digests(default).values()):
                fail("%s: sign-in files were copied into the default folder: %s" % (case, digests(default)))
    finally:
        if context.get("run") and context["run"].process.poll() is None:
            context["run"].process.kill()
        shutil.rmtree(base, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, source = sys.argv[1:3]
    skipped = categories.needed_tools()
    if skipped:
        return skipped
    pictures = os.environ.get("QM_SHELL_DOC_DIR")
    pictures = pictures and os.path.abspath(pictures)
    display = smoke_test.Display()
    try:
        for case, make, window, key, carried in CASES:
            run_case(program, source, display, case, make, window, key, carried, pictures)
        for case, key, carried in INVALID_PATH_CASES:
            run_invalid_path_case(program, source, display, case, key, carried)
    finally:
        display.close()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
