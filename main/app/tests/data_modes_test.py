#!/usr/bin/env python3
"""Who may read the patient data the real QuillmossKRM writes, under Xvfb:
after a first start and an IMPORT of two images handed over by a second
start, every folder under the data root is 0700 and every file 0600 (images,
databases, configuration, logs, shipped copies), the data root of an earlier
version left 0755 included. With QUILLMOSS_SHARE_WITH_GROUP=1 the group may
read and write them as well (0770, 0660); others never may.

  data_modes_test.py <QuillmossKRM> <source root>

A missing Xvfb, xdotool, ImageMagick or a Python with pydicom fails the test
under CI and skips it (exit 77) elsewhere."""
import os
import shutil
import stat
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import import_test  # noqa: E402  (the IMPORT hand-over and the image writer)
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail


def modes_under(root):
    """(path, mode, is folder) of the root and everything under it, links left out."""
    found = [(root, stat.S_IMODE(os.lstat(root).st_mode), True)]
    for folder, names, files in os.walk(root):
        for name in names + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            if stat.S_ISLNK(info.st_mode):
                continue
            found.append((path, stat.S_IMODE(info.st_mode), stat.S_ISDIR(info.st_mode)))
    return found


def check(root, what, folders, files):
    """No entry has a bit beyond the case's modes; the folders and the data files have exactly them."""
    entries = modes_under(root)
    kinds = set()
    for path, mode, is_folder in entries:
        # Programs and plug-ins copied in keep their user's execute bit.
        allowed = folders
        if mode & ~allowed:
            fail("%s: %s has mode %o, more than %o" % (what, path, mode, allowed))
        relative = os.path.relpath(path, root)
        # The earlier version's root only loses bits; what the program makes has the case's modes.
        exact = (is_folder and relative != ".") or relative.endswith((".KRMDB", ".CFG", ".PUBCFG", ".dcm", ".DCM",
                                                                       ".TDF"))
        wanted = folders if is_folder else files
        if exact and mode != wanted:
            fail("%s: %s has mode %o, not %o" % (what, path, mode, wanted))
        kinds.add(os.path.splitext(relative)[1].upper() if not is_folder else "/")
    for kind in (".KRMDB", ".CFG", ".PUBCFG", "/"):
        if kind not in kinds:
            fail("%s: nothing of kind %s under the data root: %s" % (what, kind, sorted(kinds)))


def run_case(program, display, base, python, writer, what, share, folders, files):
    case_base = os.path.join(base, what)
    os.makedirs(case_base)
    if share:
        os.environ[share[0]] = share[1]
    else:
        os.environ.pop("QUILLMOSS_SHARE_WITH_GROUP", None)
    # The data root of an earlier version, open to everyone.
    os.makedirs(os.path.join(case_base, "root"), mode=0o755)
    os.chmod(os.path.join(case_base, "root"), 0o755)
    root = smoke_test.first_start(program, display, case_base, None)
    images = os.path.join(case_base, "images")
    os.makedirs(images)
    for n in (1, 2):
        import_test.make(python, writer, "cr12", os.path.join(images, "%d.dcm" % n),
                         "sop=%s%d" % (import_test.SOP, n), "name=Mode^test%d" % n, "id=QM-M%d" % n,
                         "width=16", "height=16")
    env = smoke_test.environment_for(case_base, display, root)
    run = smoke_test.Program(program, display, env)
    main_window = run.wait_window("^RIZadiriv")
    answer = import_test.run_import(program, env, [images, "*.dcm", "TRUE", "FALSE"], os.path.join(case_base, "r.txt"))
    if answer.count("Imported") != 2:
        fail("%s: IMPORT answered %r" % (what, answer))
    if run.close_with_escape(main_window) != 0:
        fail("%s: the program did not end with 0" % what)
    stored = [uid for uid in import_test.stored(python, root, images) if uid.startswith(import_test.SOP)]
    if len(stored) != 2:
        fail("%s: %d images stored" % (what, len(stored)))
    check(root, what, folders, files)


def main():
    program, source = sys.argv[1], sys.argv[2]
    python = import_test.python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool", "import", "xprop")] + \
            [("a Python with pydicom", python)]:
        if not present:
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    writer = os.path.join(source, "main", "import_export", "tests", "data", "write_export_sources.py")
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-modes-")
    saved = os.environ.get("QUILLMOSS_SHARE_WITH_GROUP")
    try:
        run_case(program, display, base, python, writer, "private", None, 0o700, 0o600)
        run_case(program, display, base, python, writer, "group", ("QUILLMOSS_SHARE_WITH_GROUP", "1"), 0o770, 0o660)
    finally:
        if saved is None:
            os.environ.pop("QUILLMOSS_SHARE_WITH_GROUP", None)
        else:
            os.environ["QUILLMOSS_SHARE_WITH_GROUP"] = saved
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
