#!/usr/bin/env python3
"""Plotwright's link line holds nothing of the main program: the real link
command of the program, as the build's Ninja files hold it, names its own
library, the print image layout model and the layout control, and no library
built under main/ (nor the shared library KoLib, which only the main program
loads).

  plotwright_link_line_test.py <build folder> <Plotwright file> <make program>

A build that is not made by Ninja cannot be asked for its commands: the test
fails under CI and skips (exit 77) elsewhere."""
import os
import shlex
import subprocess
import sys

SKIP = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    build, program, make = sys.argv[1], sys.argv[2], sys.argv[3]
    if not os.path.exists(os.path.join(build, "build.ninja")) or "ninja" not in os.path.basename(make):
        print("the build is not made by Ninja")
        sys.exit(1 if os.environ.get("CI") == "true" else SKIP)
    output = os.path.relpath(program, build)
    commands = subprocess.run([make, "-C", build, "-t", "commands", output], capture_output=True, text=True)
    if commands.returncode != 0:
        fail("ninja -t commands %s: %s" % (output, commands.stderr.strip()))
    links = [line for line in commands.stdout.splitlines() if ("-o " + output) in line]
    if not links:
        fail("no command makes %s" % output)
    words = shlex.split(links[-1])
    libraries = [w for w in words if w.endswith((".a", ".so")) or ".so." in w or w.startswith("-l")]
    print("linked:", " ".join(libraries))
    for needed in ("print_layout/designer/libqm_plotwright.a", "print_layout/model/libqm_print_layout_model.a",
                   "print_layout/control/libqm_controls_print_layout.a"):
        if needed not in libraries:
            fail("the link line lacks %s" % needed)
    source = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
    main_build = os.path.join(os.path.abspath(build), "main") + os.sep
    main_source = os.path.join(source, "main") + os.sep
    for library in libraries:
        path = os.path.abspath(os.path.join(build, library)) if not library.startswith("-l") else library
        if path.startswith(main_build) or path.startswith(main_source):
            fail("the link line holds %s of main/" % library)
        if "KoLib" in os.path.basename(library):
            fail("the link line holds the shared library %s" % library)
    print("nothing of main/ among %d libraries" % len(libraries))


if __name__ == "__main__":
    main()
