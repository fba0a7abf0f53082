#!/usr/bin/env python3
"""The real QuillmossKRM under Xvfb on a data root whose users database has
been damaged the ways a person with write access to one file can damage it
(the administrator's record wiped, the file emptied or cut short), or whose
users record key or database is gone: each start must say what is wrong (a
box naming the file, the same words on stderr and in the logs folder's
"StartupErrors.LOG"), never ask for a new administrator password, start no
session and end with exit code 1. A data root that never had a users
database still asks for one.

  damaged_users_test.py <QuillmossKRM> <source root>

A missing Xvfb or xdotool fails the test under CI and skips it (exit 77)
elsewhere."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail
CAPTION = "Users Database Cannot Be Used"
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "databases", "tests", "data")


def krmdb(*arguments):
    subprocess.run([sys.executable, os.path.join(DATA, "krmdb.py"), *arguments], check=True)


def truncate(path, length):
    with open(path, "r+b") as f:
        f.truncate(length)


# What is done to the data root, and what the box and the logs must say.
CASES = [
    ("administrator record wiped", lambda db, key: krmdb("delete", db, "0"),
     "holds no administrator account ('admin'), 1 other user record(s)"),
    ("emptied", lambda db, key: truncate(db, 0), "too short to be a database (0 bytes)"),
    ("cut short in its first record", lambda db, key: truncate(db, 16 + 1000),
     "holds no administrator account ('admin'), 0 other user record(s)"),
    ("users record key removed", lambda db, key: os.remove(key), "No users record key is configured"),
    ("users database removed", lambda db, key: os.remove(db), "is missing, but this installation has had one"),
    ("not a database", lambda db, key: krmdb("header", db, "0x12345678", "1", "3384", "0"), "could not be opened"),
]


def damaged_start(program, display, base, root, pristine, number, what, damage, message):
    # The data root as the first start left it, in its own place (its
    # configuration names its folders by their full paths).
    shutil.rmtree(root)
    shutil.copytree(pristine, root, symlinks=True)
    database = os.path.join(root, "Databases", "KRMDatabaseUsers.KRMDB")
    key = os.path.join(root, "Configs", "UsersRecord.key")
    damage(database, key)
    before = open(database, "rb").read() if os.path.exists(database) else None
    env = smoke_test.environment_for(base, display, root)
    # What this start prints, alone.
    if os.path.exists(os.path.join(env["HOME"], "program.log")):
        os.remove(os.path.join(env["HOME"], "program.log"))
    run = smoke_test.Program(program, display, env)
    box = run.wait_window("^%s$" % CAPTION)
    if run.xdotool("search", "--onlyvisible", "--name", "^Administrator Password$", check=False):
        fail("%s: the administrator password was asked" % what)
    pictures = os.environ.get("QM_SHELL_DOC_DIR")
    if pictures and number == 0:
        time.sleep(0.5)  # let the first paint finish
        run.picture(box, os.path.join(os.path.abspath(pictures), "users-database-damaged.png"))
    run.key("Return")
    code = run.wait_exit()
    if code != 1:
        fail("%s: exit code %d after the box" % (what, code))
    time.sleep(0.2)
    printed = run.log_tail(200)
    if message not in printed or "KRMDatabaseUsers.KRMDB" not in printed:
        fail("%s: stderr does not say '%s' of the users database:\n%s" % (what, message, printed))
    logs = glob.glob(os.path.join(root, "**", "StartupErrors.LOG"), recursive=True)
    text = "".join(open(p, encoding="latin-1").read() for p in logs)
    if message not in text:
        fail("%s: no StartupErrors.LOG says '%s' (found %s):\n%s" % (what, message, logs, text))
    after = open(database, "rb").read() if os.path.exists(database) else None
    if after != before:
        fail("%s: the damaged users database was written to" % what)


def main():
    program = sys.argv[1]
    for tool in ("Xvfb", "xdotool", "import", "xprop"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-damaged-users-")
    try:
        # The first start asks for the administrator password (a data root
        # that never had a users database), then a second user is added.
        first_root = smoke_test.first_start(program, display, base, None)
        subprocess.run([sys.executable, os.path.join(DATA, "users.py"), "write",
                        os.path.join(first_root, "Databases", "KRMDatabaseUsers.KRMDB"),
                        os.path.join(first_root, "Configs", "UsersRecord.key"), "1", "0", "jdoe", "Jane Doe",
                        "Second#User1", "0x8000"], check=True)
        pristine = os.path.join(base, "pristine")
        shutil.copytree(first_root, pristine, symlinks=True)
        for number, (what, damage, message) in enumerate(CASES):
            damaged_start(program, display, base, first_root, pristine, number, what, damage, message)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
