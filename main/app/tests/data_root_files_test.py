#!/usr/bin/env python3
"""Files of the data root that are not the program's own, met by the real
QuillmossKRM under Xvfb:

- a symbolic link Databases/Images/<UID>.DIC to a file outside the data
  root: an IMPORT of the image with that SOP Instance UID answers an error
  naming the link, and the file the link names stays as it was; a link in
  place of an image's stamp leaves its target alone too;
- the per-computer configuration file, and the users database, owned by
  another user (uid 65534) and open to everyone (0666): the start says on
  stderr that it refused the file, naming it, and neither reads nor
  replaces it.

  data_root_files_test.py <QuillmossKRM> <source root>

A missing Xvfb, xdotool, ImageMagick or a Python with pydicom fails the test
under CI and skips it (exit 77) elsewhere; so does a run that is not root
(another user's file needs chown)."""
import glob
import os
import shutil
import stat
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import import_test  # noqa: E402  (the IMPORT hand-over and the image writer)
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail
OTHER_USER = 65534
OUTSIDE_TEXT = b"a file outside the data root that no store may write\n"


def snapshot(path):
    info = os.lstat(path)
    with open(path, "rb") as f:
        return f.read(), stat.S_IMODE(info.st_mode), info.st_uid


def main():
    program, source = sys.argv[1], sys.argv[2]
    python = import_test.python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool", "import", "convert")] + \
            [("a Python with pydicom", python)]:
        if not present:
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    if os.geteuid() != 0:
        if os.environ.get("CI") == "true":
            fail("the test runs as root under CI (another user's file needs chown)")
        print("SKIP: not root, no file of another user can be made")
        return smoke_test.SKIP
    writer = os.path.join(source, "main", "import_export", "tests", "data", "write_export_sources.py")
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-root-files-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        images_folder = os.path.join(root, "Databases", "Images")
        os.makedirs(images_folder, exist_ok=True)
        outside = os.path.join(base, "outside")
        os.makedirs(outside)
        sources = os.path.join(base, "files")
        os.makedirs(sources)
        linked_uid = import_test.SOP + "71"
        stamp_uid = import_test.SOP + "72"
        import_test.make(python, writer, "cr12", os.path.join(sources, "linked.dcm"), "sop=" + linked_uid,
                         "name=Link^target", "id=QM-L1", "width=16", "height=16")
        import_test.make(python, writer, "cr12", os.path.join(sources, "stamped.dcm"), "sop=" + stamp_uid,
                         "name=Stamp^target", "id=QM-L2", "width=16", "height=16")
        targets = {}
        for name, link in (("image", os.path.join(images_folder, linked_uid + ".DIC")),
                           ("stamp", os.path.join(images_folder, stamp_uid + ".STAMP"))):
            target = os.path.join(outside, name)
            with open(target, "wb") as f:
                f.write(OUTSIDE_TEXT)
            os.chmod(target, 0o600)
            os.symlink(target, link)
            targets[name] = (target, link, snapshot(target))

        env = smoke_test.environment_for(base, display, root)
        run = smoke_test.Program(program, display, env)
        main_window = run.wait_window("^RIZadiriv")
        result = os.path.join(base, "result.txt")

        answer = import_test.run_import(program, env, [os.path.join(sources), "linked.dcm", "TRUE", "FALSE"], result)
        image_target, image_link, image_before = targets["image"]
        if "Imported" in answer or "Error(" not in answer or image_link not in answer:
            fail("IMPORT of an image whose file is a link answered %r, not an error naming %s" % (answer, image_link))
        if snapshot(image_target) != image_before:
            fail("IMPORT wrote through the link into %s" % image_target)
        if not os.path.islink(image_link):
            fail("the link %s was replaced" % image_link)

        answer = import_test.run_import(program, env, [os.path.join(sources), "stamped.dcm", "TRUE", "FALSE"], result)
        stamp_target, _, stamp_before = targets["stamp"]
        if answer != os.path.join(sources, "stamped.dcm") + " - Imported":
            fail("IMPORT of an image beside a linked stamp answered %r" % answer)
        if snapshot(stamp_target) != stamp_before:
            fail("the stamp was written through the link into %s" % stamp_target)

        code = run.close_with_escape(main_window)
        if code != 0:
            fail("exit code %d after the imports" % code)

        # Files of the data root that another user owns and everyone may
        # write: each start says on stderr that it refused the file, naming
        # it, and leaves it as it was. A refused configuration is named in a
        # box, and without it the workstation is a new one (its set-up is
        # offered); without its users database no one signs in.
        configuration = glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0]
        users = os.path.join(root, "Databases", "KRMDatabaseUsers.KRMDB")
        for path, windows in ((configuration, ("^Configuration File Refused$", "^RIZadiriv Initial Setup$")),
                              (users, ("^Users Database Cannot Be Used$",))):
            owner = os.lstat(path)
            os.chown(path, OTHER_USER, OTHER_USER)
            os.chmod(path, 0o666)
            before = snapshot(path)
            log = os.path.join(env["HOME"], "program.log")
            if os.path.exists(log):
                os.remove(log)
            run = smoke_test.Program(program, display, env)
            for window in windows:
                run.wait_window(window)
                run.key("Escape")
            run.wait_exit()
            printed = run.log_tail(400)
            if "'%s' was refused: it belongs to another user (uid %d)" % (path, OTHER_USER) not in printed:
                fail("the start did not say that it refused %s:\n%s" % (path, printed))
            if snapshot(path) != before:
                fail("another user's file %s was changed: %r -> %r" % (path, before[1:], snapshot(path)[1:]))
            os.chown(path, owner.st_uid, owner.st_gid)
            os.chmod(path, stat.S_IMODE(owner.st_mode))
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
