#!/usr/bin/env python3
"""Smoke test of the real QuillmossKRM program under Xvfb, driven with xdotool
the way a new operator would: the first start on an empty data root, then a
start that asks for a sign-in.

  smoke_test.py <QuillmossKRM> <source root>

With QM_SHELL_DOC_DIR set, the pictures of the main dialog are written into
that folder (docs/ keeps them). A missing Xvfb or xdotool fails the test under CI
and skips it (exit 77) elsewhere."""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

PASSWORD = "Quill#moss2026"
SKIP = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


class Display:
    def __init__(self):
        read, write = os.pipe()
        # -noreset: an X server whose last client leaves resets itself, and a
        # client connecting during that reset is refused. Each xdotool run is a
        # client of its own, so without it a program started while the test
        # polls for a window can fail to open the display (Qt then aborts).
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                                       stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            self.close()
            fail("Xvfb gave no display")
        self.name = ":" + number.decode().strip()

    def close(self):
        self.server.terminate()
        self.server.wait(10)


# The xdotool commands that send the program input.
INPUT = {"click", "key", "type", "mousemove", "mousedown", "mouseup", "keydown", "keyup"}


class Program:
    def __init__(self, program, display, environment, arguments=()):
        self.display = display
        self.environment = environment
        self.log_path = os.path.join(environment["HOME"], "program.log")
        log = open(self.log_path, "ab")
        # A window map written before this start (the same file named again)
        # is none of this run's.
        self.started = time.time()
        # When the last click, key or pointer move was sent: the program may not have taken it in yet.
        self.last_input = self.started
        self.process = subprocess.Popen([program, *arguments], env=environment, stdout=log, stderr=log)

    def log_tail(self, lines=40):
        """The end of what the program printed, for a failure that follows its early end."""
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    def xdotool(self, *arguments, check=True):
        # "mousemove --sync" to where the pointer already is waits for a move
        # that never comes (xdotool gives up after about 15 s): the wait is
        # left out there, and the rest of the command runs as it is.
        if arguments[:2] == ("mousemove", "--sync") and len(arguments) >= 4 and self.pointer() == arguments[2:4]:
            arguments = ("mousemove",) + arguments[2:]
        result = subprocess.run(["xdotool", *arguments], env=self.environment, capture_output=True, text=True)
        if INPUT.intersection(arguments):
            self.last_input = time.time()
        if check and result.returncode != 0:
            fail("xdotool %s: %s" % (" ".join(arguments), result.stderr.strip()))
        return result.stdout.strip()

    def pointer(self):
        """Where the pointer is, as the texts xdotool takes: (x, y)."""
        shown = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.environment, capture_output=True,
                               text=True).stdout
        place = dict(line.split("=", 1) for line in shown.splitlines() if "=" in line)
        return place.get("X"), place.get("Y")

    def wait_window(self, name, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.process.poll() is not None:
                fail("the program ended (exit code %d) before the window '%s'; it printed:\n%s" %
                     (self.process.returncode, name, self.log_tail()))
            found = self.xdotool("search", "--onlyvisible", "--name", name, check=False)
            if found:
                window = found.splitlines()[0]
                self.xdotool("windowfocus", "--sync", window, check=False)
                return window
            time.sleep(0.1)
        fail("no window '%s' within %d s" % (name, timeout))

    def type(self, text):
        self.xdotool("type", "--delay", "15", text)

    def key(self, *keys):
        self.xdotool("key", *keys)

    def picture(self, window, path, crop=None, settle=0.0):
        """The window's pixels into the file at path (nothing without a path); settle: seconds for its last
        paint to finish first, waited only when the picture is taken."""
        if path:
            time.sleep(settle)
            extra = ["-crop", crop, "+repage"] if crop else []
            subprocess.run(["import", "-window", window, *extra, path], env=self.environment, check=True)

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            # What is still open says why: a question, a dialog, or nothing.
            shown = self.shown_windows()
            self.process.kill()
            fail("the program did not end within %d s; windows shown: %s; it printed:\n%s" %
                 (timeout, shown or "none", self.log_tail()))

    def shown_windows(self):
        names = []
        for window in self.xdotool("search", "--onlyvisible", "--name", ".", check=False).splitlines():
            name = self.xdotool("getwindowname", window, check=False)
            if name:
                names.append(name)
        return names

    def close_with_escape(self, window, timeout=30):
        """Escape on the main window, and the program's exit code. Qt drops a
        key that arrives before it has taken in the window's focus (just
        after a box closed, on a loaded machine), so a press that left the
        program running with nothing but its main window open is pressed
        again; a question the press opened is left open for wait_exit's
        failure to name."""
        deadline = time.time() + timeout
        while True:
            self.xdotool("windowfocus", "--sync", window, check=False)
            self.xdotool("key", "Escape", check=False)
            try:
                return self.process.wait(min(5.0, max(0.1, deadline - time.time())))
            except subprocess.TimeoutExpired:
                pass
            if time.time() >= deadline or len(self.shown_windows()) != 1:
                return self.wait_exit(max(1, int(deadline - time.time())))


class WindowMap:
    """The entries the program says its self-drawn windows show now."""

    # How often wait and poll read the file: the program rewrites it at most
    # every 150 ms and only when it changed, so a fast look costs a stat.
    POLL = 0.05

    def __init__(self, run, path, folder):
        self.run, self.path, self.folder = run, path, folder
        # When the file read last was written (its modification time); None before the first writing.
        self.written = None
        self._read_as = None  # (inode, modification time, entries) of the last read

    def read(self):
        try:
            with open(self.path, encoding="latin-1") as f:
                # The program replaces the file whole (a rename): the open
                # file's own times are those of the text read from it.
                status = os.fstat(f.fileno())
                if self._read_as and self._read_as[:2] == (status.st_ino, status.st_mtime_ns):
                    self.written = status.st_mtime
                    return [dict(e) for e in self._read_as[2]]
                lines = f.read().splitlines()
        except FileNotFoundError:
            self.written = None
            return []
        entries = []
        for line in lines:
            kind, title, rect, flags, text = line.split("\t", 4)
            left, top, right, bottom = (int(v) for v in rect.split())
            entries.append({"kind": kind, "title": title, "rect": (left, top, right, bottom),
                            "enabled": "e" in flags, "selected": "s" in flags, "text": text})
        self.written = status.st_mtime
        self._read_as = (status.st_ino, status.st_mtime_ns, [dict(e) for e in entries])
        return entries

    def wait(self, what, condition, timeout=60):
        """The entries once condition(entries) gives a true value, and that value."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.run.process.poll() is not None:
                fail("the program ended (exit code %d) waiting for %s; it printed:\n%s" %
                     (self.run.process.returncode, what, self.run.log_tail()))
            entries = self.read()
            found = condition(entries)
            if found:
                return found
            time.sleep(self.POLL)
        path = os.path.join(os.environ.get("QM_PICTURE_ON_FAILURE_DIR", self.folder), "failed.png")
        subprocess.run(["import", "-window", "root", path], env=self.run.environment, check=False)
        fail("no %s within %d s (picture %s); the map shows:\n%s" %
             (what, timeout, os.path.abspath(path), "\n".join(str(e) for e in self.read())))

    def poll(self, condition, timeout, quiet=None):
        """Like wait, but None when the time is up instead of failing; with quiet, None as soon as the map has
        held that many seconds since the program's last change and the last input without condition coming true."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.run.process.poll() is not None:
                fail("the program ended (exit code %d)" % self.run.process.returncode)
            found = condition(self.read())
            if found:
                return found
            if quiet is not None and self.held() >= quiet:
                return None
            time.sleep(self.POLL)
        return None

    def held(self):
        """Seconds since the map read last was written or input was last sent, whichever came later; 0 before
        this run has written its map."""
        if self.written is None or self.written < self.run.started:
            return 0.0
        return time.time() - max(self.written, self.run.last_input)

    def command(self, caption, rest=0.5):
        """Waits for the enabled command of that caption, at rest where a pop-up list placed it, and clicks it."""
        # A command is an entry of a command list or a push button.
        entry = self.at_rest("the command '%s'" % caption, lambda entries: next(
            (e for e in entries if e["kind"] in ("commands", "buttons") and e["text"] == caption and e["enabled"]),
            None), rest)
        click_screen(self.run, entry["rect"])

    def at_rest(self, what, find, rest):
        """The entry find(entries) gives, once its place has held for rest seconds (and as long since the last
        input)."""
        since = {}

        def settled(entries):
            entry = find(entries)
            # A list that has just popped up may still be moved under its button:
            # the same place for a while. Two readings alone may both be of one
            # writing of the map, which is rewritten only a few times a second.
            # The map is rewritten whenever what it says changed, so the place
            # has held at least since the file read was written: an entry
            # long at rest (a page's button) is clicked at once, one just shown
            # waits out the rest from its writing. A file older than this
            # start is a previous run's.
            # The rest also counts from the last input: the program may not
            # have taken it in yet, and a second click at one place within the
            # double-click time would be read as a double click.
            if entry is None or self.written is None or self.written < self.run.started:
                since.clear()
                return None
            if since.get("rect") != entry["rect"]:
                since.update(rect=entry["rect"], time=self.written)
            return entry if time.time() - max(since["time"], self.run.last_input) >= rest else None

        return self.wait(what, settled)

    def has_command(self, caption):
        return any(e["kind"] in ("commands", "buttons") and e["text"] == caption for e in self.read())


def start_page(entries):
    """The start page's tools button, when the main window shows the start page."""
    return [e for e in entries if e["kind"] == "buttons" and e["text"] == "Advanced User Tools"]


def back_to_start_page(screen_map, pages=4):
    """Go Back, page by page, until the start page shows; whether it did. A page still changing may become the
    start page by itself within a second; one whose map has held for half a second is gone back from at once."""
    for _ in range(pages):
        if screen_map.poll(start_page, 1, quiet=0.5):
            return True
        screen_map.command("Go Back")
    return False


def click_screen(run, rect, repeat=1):
    x, y = (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2
    run.xdotool("mousemove", "--sync", str(x), str(y))
    run.xdotool("click", "--repeat", str(repeat), "--delay", "80", "1")


def environment_for(base, display, root):
    home = os.path.join(base, "home")
    os.makedirs(home, exist_ok=True)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "WAYLAND"))}
    env.update({
        "HOME": home,
        "DISPLAY": display.name,
        "QUILLMOSS_DATA_ROOT": root,
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "TMPDIR": os.path.join(base, "tmp"),
        "XDG_RUNTIME_DIR": os.path.join(base, "runtime"),
    })
    os.makedirs(env["TMPDIR"], exist_ok=True)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def first_start(program, display, base, pictures):
    root = os.path.join(base, "root")
    env = environment_for(base, display, root)
    env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "first.map")
    run = Program(program, display, env)
    setup = run.wait_window("^RIZadiriv Initial Setup$")
    check_setup_pages(run, WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base), setup, pictures)
    run.key("Return")  # OK keeps the defaults
    prompt = run.wait_window("^Setup Application Shortcuts\\?$")
    run.xdotool("mousemove", "--window", prompt, "16", "215", "click", "1")  # "Do not display this message again"
    run.key("Escape")  # "No, do not create shortcuts"
    run.wait_window("^Administrator Password$")
    run.type(PASSWORD)
    run.key("Tab")
    run.type(PASSWORD)
    run.key("Return")
    main = run.wait_window("^RIZadiriv")
    # Under X11 a minimised window is not painted by the program: the window
    # manager shows the icon the window carries, so the program icon must be
    # on the window itself.
    icon = subprocess.run(["xprop", "-id", main, "_NET_WM_ICON"], env=env, capture_output=True, text=True)
    if "Icon (32 x 32)" not in icon.stdout:
        fail("the main window carries no 32 x 32 icon for the window manager: %s" % icon.stdout[:200])
    run.picture(main, pictures and os.path.join(pictures, "main-dialog.png"), settle=0.5)  # the first paint
    run.key("Return")  # Enter must not close the main window
    time.sleep(0.3)
    if run.process.poll() is not None:
        fail("Enter closed the main window")
    run.key("Escape")
    code = run.wait_exit()
    if code != 0:
        fail("exit code %d after closing the main dialog" % code)
    configs = os.path.join(root, "Configs")
    if not glob.glob(os.path.join(configs, "*_Configuration.CFG")):
        fail("no per-computer configuration file")
    databases = sorted(os.path.basename(p) for p in glob.glob(os.path.join(root, "Databases", "*.KRMDB")))
    if len(databases) != 10:
        fail("%d database files: %s" % (len(databases), databases))
    if not os.path.isfile(os.path.join(root, "Bin", "OSP_TeethDefinition.TDF")):
        fail("the shipped teeth definition was not copied")
    if not os.path.isfile(os.path.join(configs, "Configuration.PUBCFG")):
        fail("no shared configuration file")
    writer = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "configuration", "tests", "data",
                          "configuration_files.py")
    dump = json.loads(subprocess.run([sys.executable, writer, "dump", "computer",
                                      glob.glob(os.path.join(configs, "*_Configuration.CFG"))[0]],
                                     capture_output=True, text=True, check=True).stdout)
    # The set-up is done and the shortcut question is not asked again.
    for field in ("48", "49"):
        if dump["fields"].get(field) != 1:
            fail("per-computer field %s is %r after the first start" % (field, dump["fields"].get(field)))
    return root


def set_up_root(program, display, base):
    """A data root as the first start's set-up leaves it, for a test that writes the per-computer configuration
    file afresh before it starts the program (the database folder the set-up stored there goes with it): a copy
    of the one QM_NEW_WORKSTATION names (new_workstation.py's, one first start for all such tests), else a first
    start of its own."""
    shared = os.environ.get("QM_NEW_WORKSTATION")
    if not shared:
        return first_start(program, display, base, None)
    root = os.path.join(base, "root")
    shutil.copytree(os.path.realpath(shared), root, symlinks=True)
    return root


# The first-run set-up's headers from the top: its heading, the note, then one for each of its twenty pages.
SETUP_HEADERS = [
    "Initial RIZadiriv Setup: Confirm Default Options",
    "Are you and advanced user or administrator?",
    "Interface Display Options",
    "Multiple Image Display Options",
    "Patient Information Hiding",
    "Anatomy And Discipline Options",
    "Displayed Data Entry Fields",
    "Orvane Database Engine*",
    "Data Entry",
    "Barcode Scanning",
    "Command Line Support",
    "Worklist Mandatory Data Fields",
    "Worklist Modality Restrictions",
    "Query Modality Restrictions",
    "General Image Based Options",
    "Retake Reasons",
    "Image Compression",
    "Image Deletion",
    "Audit Trail Options",
    "Image Forwarding",
    "Dicom External UID Generation Options",
    "Printing Options",
]


def check_setup_pages(run, screen_map, setup, pictures):
    """The set-up lists its heading, the note and every page it offers, in order; the picture shows its top."""
    title = "RIZadiriv Initial Setup"

    def headers(entries):
        found = [e for e in entries if e["kind"] == "headers" and e["title"] == title]
        return found if len(found) >= len(SETUP_HEADERS) else None

    found = screen_map.wait("the set-up's %d headers" % len(SETUP_HEADERS), headers)
    texts = [e["text"] for e in sorted(found, key=lambda e: e["rect"][1])]
    if texts != SETUP_HEADERS:
        fail("the set-up shows the headers %s" % texts)
    run.picture(setup, pictures and os.path.join(pictures, "initial-setup-complete.png"), settle=0.5)


def start_with_sign_in(program, display, base, source, first_root, pictures):
    root = os.path.join(base, "root2")
    shutil.copytree(first_root, root, symlinks=True)
    configs = os.path.join(root, "Configs")
    tests = os.path.join(source, "main", "configuration", "tests", "data")
    writer = os.path.join(tests, "configuration_files.py")
    computer = glob.glob(os.path.join(configs, "*_Configuration.CFG"))[0]
    spec = os.path.join(base, "spec.json")
    with open(spec, "w") as f:
        f.write('{"values": {"48": 1, "49": 1}}')
    subprocess.run([sys.executable, writer, "make", "computer", computer, spec], check=True)
    # Audit trails on, written to the local log, so the preferences' events
    # can be read back.
    with open(spec, "w") as f:
        f.write('{"values": {"93": 1, "99": 1, "100": 0, "190": 1}}')
    subprocess.run([sys.executable, writer, "make", "shared", os.path.join(configs, "Configuration.PUBCFG"), spec],
                   check=True)
    users = os.path.join(source, "main", "databases", "tests", "data", "users.py")
    subprocess.run([sys.executable, users, "write", os.path.join(root, "Databases", "KRMDatabaseUsers.KRMDB"),
                    os.path.join(configs, "UsersRecord.key"), "1", "0", "jdoe", "Jane Doe", "Second#User1", "0x8000"],
                   check=True)

    env = environment_for(base, display, root)
    env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")
    run = Program(program, display, env)
    screen_map = WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)
    run.wait_window("^Enter User ID$")
    run.key("ctrl+a")
    run.type("admin")
    run.key("Tab")
    run.type(PASSWORD)
    run.key("Return")
    main = run.wait_window("^RIZadiriv")
    run.picture(main, pictures and os.path.join(pictures, "main-dialog-after-login.png"), settle=0.5)

    # The start page's tools list opens under its button and closes again.
    screen_map.command("Advanced User Tools")
    screen_map.wait("the tools list", lambda entries: any(
        e["kind"] == "commands" and e["text"] == "Logoff Current User" for e in entries))
    run.picture("root", pictures and os.path.join(pictures, "start-page.png"), "1040x820+0+0", settle=0.3)
    run.xdotool("mousemove", "--window", main, "700", "150", "click", "1")
    time.sleep(0.3)
    if run.process.poll() is not None:
        fail("the program ended when the tools list closed")

    # A second start hands its command line to the running program and ends
    # without a window of its own.
    windows = run.xdotool("search", "--name", "^RIZadiriv", check=False).split()
    second = subprocess.run([program, "/P", "SMITH, JOHN::12::34"], env=env, capture_output=True, timeout=30)
    if second.returncode != 0:
        fail("the second start ended with %d: %s" % (second.returncode, second.stderr.decode(errors="replace")))
    if run.xdotool("search", "--name", "^RIZadiriv", check=False).split() != windows:
        fail("the second start showed a window")
    if run.process.poll() is not None:
        fail("the running program ended on the hand-over")
    run.xdotool("windowfocus", "--sync", main)
    edit_preferences(run, screen_map, main, pictures)
    code = run.close_with_escape(main)
    if code != 0:
        fail("exit code %d after the signed-in run" % code)
    dump = json.loads(subprocess.run([sys.executable, writer, "dump", "computer", computer],
                                     capture_output=True, text=True, check=True).stdout)
    if dump["fields"].get("4") != 0:
        fail("per-computer field 4 (tooltips) is %r after unticking it" % dump["fields"].get("4"))
    log = ""
    for path in sorted(glob.glob(os.path.join(root, "**", "*AUDITTRAIL*"), recursive=True)):
        with open(path, encoding="latin-1") as f:
            log += f.read()
    editing, edited = log.find("Editing preferences"), log.find("Preferences edited")
    if editing < 0 or edited < editing:
        fail("the audit log does not hold 'Editing preferences' then 'Preferences edited':\n" + log[-2000:])


def sign_in(run, user, password):
    """Answers the sign-in dialog; a fixed user ID (the administrator's) is left as it is."""
    run.wait_window("^Enter User ID$")
    if user:
        run.key("ctrl+a")
        run.type(user)
        run.key("Tab")
    run.type(password)
    run.key("Return")


def button(entries, title, caption):
    return next((e for e in entries if e["kind"] == "buttons" and e["title"] == title and e["text"] == caption), None)


def edit_preferences(run, screen_map, main, pictures):
    """Preferences from the tools list: the administrator signs in again, unticks the tooltips, OK, and the
    next operator signs in."""
    title = "Preferences and Options"
    screen_map.command("Advanced User Tools")
    screen_map.command("Preferences")
    sign_in(run, None, PASSWORD)
    dialog = run.wait_window("^%s$" % title)
    ok = screen_map.wait("the preferences' OK", lambda entries: button(entries, title, "OK"))
    # The page's check box may lie below the options list's visible part:
    # the list is scrolled until the box is above the OK button.
    for _ in range(60):
        # Ticked once the page has read the settings (a fresh start allows tooltips).
        box = screen_map.wait("the tooltip box ticked", lambda entries: (
            lambda found: found if found and found["selected"] else None)(
                button(entries, title, "Allow tooltip display")))
        if box["rect"][3] < ok["rect"][1] - 40 and box["rect"][1] > 0:
            break
        run.xdotool("mousemove", "--sync", str((box["rect"][0] + ok["rect"][2]) // 2), str(ok["rect"][1] - 60))
        run.xdotool("click", "5")
        time.sleep(0.2)
    else:
        fail("the tooltip box was never scrolled into view")
    time.sleep(0.3)
    box = screen_map.wait("the tooltip box at rest", lambda entries: button(entries, title, "Allow tooltip display"))
    click_screen(run, (box["rect"][0], box["rect"][1], box["rect"][0] + 16, box["rect"][3]))
    screen_map.wait("the tooltip box unticked", lambda entries: (button(entries, title, "Allow tooltip display") or
                                                                  {"selected": True})["selected"] is False)
    if pictures:
        run.picture(dialog, os.path.join(pictures, "preferences-program.png"))
    click_screen(run, button(screen_map.read(), title, "OK")["rect"])
    # The administrator's session ends with the preferences.
    sign_in(run, "admin", PASSWORD)
    run.wait_window("^RIZadiriv")
    if run.xdotool("search", "--onlyvisible", "--name", "^%s$" % title, check=False):
        fail("the preferences dialog is still shown")


def main():
    program, source = sys.argv[1], sys.argv[2]
    pictures = os.environ.get("QM_SHELL_DOC_DIR")
    if pictures:
        pictures = os.path.abspath(pictures)
    for tool in ("Xvfb", "xdotool", "import", "xprop"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return SKIP
    display = Display()
    base = tempfile.mkdtemp(prefix="quillmoss-smoke-")
    try:
        first_root = first_start(program, display, base, pictures)
        start_with_sign_in(program, display, base, source, first_root, pictures)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
