#!/usr/bin/env python3
"""The real QuillmossKRM program under Xvfb with the site default
[IMAGES] RTF=OrvaneIOFilter in the data root's "ConfigurationDefaults.INI":
the first start (set-up, shortcut question, administrator password) and the
program's own close. Then the Python reader of the configuration files finds
field 145, the selected real-time filter, holding the intraoral filter's
identifier, and "Configs" holds the plug-in's settings file, written as the
host let the plug-in go.

  real_time_filter_smoke_test.py <QuillmossKRM> <source root>
      [--plugin NAME --base HEX] [--install FILE]... [--reader SCRIPT]

--plugin names the site default's plug-in (OrvaneIOFilter unless given) and
--base its identifier's constant; --install copies a file into the data
root's "Bin" before the first start (plug-ins installed on request and
their outside libraries); --reader is a Python reader of the plug-in's
settings file, run on it after the close.

Uses the start-up smoke test's display and program drivers. A missing Xvfb
or xdotool fails the test under CI and skips it (exit 77) elsewhere."""
import argparse
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("source")
    parser.add_argument("--plugin", default="OrvaneIOFilter")
    parser.add_argument("--base", default="0xCFEE7600DFD4E810")
    parser.add_argument("--install", action="append", default=[])
    parser.add_argument("--reader")
    return parser.parse_args()


def main():
    args = arguments()
    program, source = args.program, args.source
    sys.path.insert(0, os.path.join(source, "main", "app", "tests"))
    import smoke_test

    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                smoke_test.fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return SKIP

    # The plug-in's identifier: its constant plus the character sum of its
    # file name (unsigned 64-bit).
    expected = (int(args.base, 16) + sum(ord(c) for c in args.plugin + ".IADLL")) % (1 << 64)

    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-rtf-")
    try:
        root = os.path.join(base, "root")
        # The operator's site defaults stay when the shipped tree is copied.
        os.makedirs(os.path.join(root, "Bin"))
        with open(os.path.join(root, "Bin", "ConfigurationDefaults.INI"), "w") as f:
            f.write("[IMAGES]\nRTF=%s\n" % args.plugin)
        for path in args.install:
            shutil.copy(path, os.path.join(root, "Bin"))
        env = smoke_test.environment_for(base, display, root)
        run = smoke_test.Program(program, display, env)
        run.wait_window("^RIZadiriv Initial Setup$")
        run.key("Return")
        prompt = run.wait_window("^Setup Application Shortcuts\\?$")
        run.xdotool("mousemove", "--window", prompt, "16", "215", "click", "1")
        run.key("Escape")
        run.wait_window("^Administrator Password$")
        run.type(smoke_test.PASSWORD)
        run.key("Tab")
        run.type(smoke_test.PASSWORD)
        run.key("Return")
        code = run.close_with_escape(run.wait_window("^RIZadiriv"))
        if code != 0:
            smoke_test.fail("exit code %d after closing the main dialog" % code)

        configs = os.path.join(root, "Configs")
        computer = glob.glob(os.path.join(configs, "*_Configuration.CFG"))
        if len(computer) != 1:
            smoke_test.fail("per-computer configuration files: %s" % computer)
        reader = os.path.join(source, "main", "configuration", "tests", "data", "configuration_files.py")
        dump = json.loads(subprocess.run([sys.executable, reader, "dump", "computer", computer[0]],
                                         capture_output=True, text=True, check=True).stdout)
        selected = dump["fields"].get("145")
        if selected is None or selected % (1 << 64) != expected:
            smoke_test.fail("field 145 is %r, not %s's 0x%016X" % (selected, args.plugin, expected))
        name = os.path.basename(computer[0])[:-len("_Configuration.CFG")]
        settings = os.path.join(configs, name + "_" + args.plugin + "_IADLL.DAT")
        if not os.path.isfile(settings):
            smoke_test.fail("no %s among %s" % (os.path.basename(settings), sorted(os.listdir(configs))))
        if args.reader:
            read = subprocess.run([sys.executable, args.reader, settings], capture_output=True, text=True)
            if read.returncode != 0:
                smoke_test.fail("the reader refused %s: %s" % (os.path.basename(settings), read.stderr))
            print(read.stdout, end="")
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
