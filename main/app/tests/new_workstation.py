#!/usr/bin/env python3
"""One first start of the real QuillmossKRM under Xvfb (the set-up, the
shortcut question and the administrator password answered, as smoke_test.py
does it, with its checks), whose data root is kept in <folder> for the tests
that begin on a workstation just set up:

  new_workstation.py <QuillmossKRM> <source root> <folder>

Those tests write the per-computer configuration file afresh before their
first start, so the database folder the set-up stored there (this run's) is
gone with it. <folder> is a link to the root made last, replaced at once, so
that a test run beside this one (in the same build folder) still copies a
whole root. A missing Xvfb or xdotool fails under CI and skips (exit 77)
elsewhere."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)


def main():
    program, folder = sys.argv[1], os.path.abspath(sys.argv[3])
    for tool in ("Xvfb", "xdotool", "xprop"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                smoke_test.fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    parent = os.path.dirname(folder)
    os.makedirs(parent, exist_ok=True)
    previous = os.path.realpath(folder) if os.path.islink(folder) else None
    if os.path.isdir(folder) and not os.path.islink(folder):
        shutil.rmtree(folder)
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-new-workstation-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        made = tempfile.mkdtemp(prefix=os.path.basename(folder) + ".", dir=parent)
        shutil.copytree(root, os.path.join(made, "root"), symlinks=True)
        link = made + ".link"
        os.symlink(os.path.join(made, "root"), link)
        os.replace(link, folder)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    # Roots older than the one replaced now are no test's any more.
    kept = {made, previous and os.path.dirname(previous)}
    for old in os.listdir(parent):
        path = os.path.join(parent, old)
        if old.startswith(os.path.basename(folder) + ".") and path not in kept and os.path.isdir(path):
            shutil.rmtree(path, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
