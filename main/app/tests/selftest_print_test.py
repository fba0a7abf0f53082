#!/usr/bin/env python3
"""The shared-library self-test's compression report printed by the real
QuillmossKRM under Xvfb, driven with xdotool, to a raw queue of a private
cupsd on 127.0.0.1: TESTDICOMSDK handed to the running program, Yes to the
compression test, Print in "Select Printer", No to the image operations,
OK to the result. The queue's job is a PDF of four pages (15 pictures, four
to a page) headed "DICOM SDK Compression Test" with "Page 1 of 4"; the
final box reports no errors. The three test images are made by
tools/make_selftest_images.py in the program folder.

  selftest_print_test.py <QuillmossKRM> <source root>

A missing Xvfb, xdotool, cupsd, lpadmin, pdftotext or pydicom fails the test
under CI and skips it (exit 77) elsewhere."""
import os
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail
# The Debian interpreter, where python3-pydicom is installed.
PYTHON = "/usr/bin/python3"




class Cups:
    """cupsd in a folder of its own, one raw queue whose jobs land in a file."""

    def __init__(self, base):
        self.root = os.path.join(base, "cups")
        for sub in ("conf", "spool", "spool/tmp", "cache", "state", "log", "bin/backend", "bin/filter", "jobs"):
            os.makedirs(os.path.join(self.root, sub), exist_ok=True)
        # The scheduler runs its backends as lp.
        for folder, mode in ((base, 0o755), (self.root, 0o755), ("jobs", 0o777), ("spool", 0o777),
                             ("spool/tmp", 0o1777)):
            os.chmod(os.path.join(self.root, folder), mode)
        for name in ("daemon", "notifier"):
            os.symlink("/usr/lib/cups/" + name, os.path.join(self.root, "bin", name))
        backend = os.path.join(self.root, "bin/backend/copy")
        with open(backend, "w") as f:
            f.write('#!/bin/sh\nif [ $# -eq 0 ]; then echo \'direct copy "Unknown" "Copy to a file"\'; exit 0; fi\n'
                    'path="${DEVICE_URI#copy:}"\n'
                    'if [ -n "$6" ]; then cat "$6" > "$path.part"; else cat > "$path.part"; fi\n'
                    'mv "$path.part" "$path"\n')
        os.chmod(backend, 0o755)
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        self.port = probe.getsockname()[1]
        probe.close()
        conf = os.path.join(self.root, "conf")
        with open(os.path.join(conf, "cupsd.conf"), "w") as f:
            f.write("Listen 127.0.0.1:%d\nLogLevel warn\nWebInterface No\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n" % self.port)
        r = self.root
        with open(os.path.join(conf, "cups-files.conf"), "w") as f:
            f.write("ServerRoot %s/conf\nServerBin %s/bin\nDataDir /usr/share/cups\nRequestRoot %s/spool\n"
                    "TempDir %s/spool/tmp\nCacheDir %s/cache\nStateDir %s/state\nAccessLog %s/log/access_log\n"
                    "ErrorLog %s/log/error_log\nPageLog %s/log/page_log\nUser lp\nGroup lp\nSandboxing relaxed\n"
                    % ((r,) * 9))
        self.daemon = subprocess.Popen(["/usr/sbin/cupsd", "-f", "-c", os.path.join(conf, "cupsd.conf"), "-s",
                                        os.path.join(conf, "cups-files.conf")], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.2).close()
                break
            except OSError:
                time.sleep(0.1)
        else:
            self.close()
            fail("cupsd did not start")
        self.server = "127.0.0.1:%d" % self.port

    def add_queue(self, queue):
        job = self.job_file(queue)
        subprocess.run(["lpadmin", "-h", self.server, "-p", queue, "-E", "-v", "copy:" + job, "-m", "raw"],
                       check=True, capture_output=True)
        subprocess.run(["lpadmin", "-h", self.server, "-d", queue], check=True, capture_output=True)

    def job_file(self, queue):
        return os.path.join(self.root, "jobs", queue + ".pdf")

    def close(self):
        self.daemon.terminate()
        self.daemon.wait(10)


def boxes(run, main_window):
    """The program's message boxes: its caption, the main window aside."""
    found = run.xdotool("search", "--onlyvisible", "--name", "^RIZadiriv$", check=False).split()
    return [window for window in found if window != main_window]


def wait_for(condition, what, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.2)
    fail("%s within %d s" % (what, timeout))


def answer_box(run, main_window, key, what, timeout=60):
    wait_for(lambda: boxes(run, main_window), "no box for " + what, timeout)
    time.sleep(0.3)
    run.xdotool("windowfocus", "--sync", boxes(run, main_window)[0], check=False)
    run.key(key)


def main():
    program, source = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool", "/usr/sbin/cupsd", "lpadmin", "pdftotext", "pdfinfo"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    if subprocess.run([PYTHON, "-c", "import pydicom"]).returncode != 0:
        if os.environ.get("CI") == "true":
            fail("pydicom is missing")
        print("SKIP: pydicom is missing")
        return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-selftest-")
    cups = None
    try:
        root = smoke_test.first_start(program, display, base, None)
        subprocess.run([PYTHON, os.path.join(source, "tools", "make_selftest_images.py"), os.path.join(root, "Bin")],
                       check=True)
        cups = Cups(base)
        cups.add_queue("Radiology")
        env = smoke_test.environment_for(base, display, root)
        env["CUPS_SERVER"] = cups.server
        run = smoke_test.Program(program, display, env)
        main_window = run.wait_window("^RIZadiriv")
        time.sleep(0.5)
        # Its output is kept: a start that dies prints its signal and stack there.
        handing_log_path = os.path.join(base, "handing.log")
        handing_log = open(handing_log_path, "wb")
        handing = subprocess.Popen([program, "/TESTDICOMSDK"], env=env, stdout=handing_log, stderr=handing_log)
        handing_log.close()
        answer_box(run, main_window, "y", "the compression question")
        wait_for(lambda: not boxes(run, main_window), "the compression question stayed", 10)
        printer = run.wait_window("^Select Printer$", 30)
        time.sleep(0.5)
        run.xdotool("windowfocus", "--sync", printer)
        run.picture(printer, os.environ.get("QM_DEBUG_PICTURE"))
        run.key("Return")  # Print, on the default queue
        answer_box(run, main_window, "n", "the image operations question", 120)
        # The result box follows at once (its window may take the same id).
        time.sleep(1.5)
        answer_box(run, main_window, "Return", "the result box")
        try:
            code = handing.wait(60)
        except subprocess.TimeoutExpired:
            handing.kill()
            fail("TESTDICOMSDK did not end")
        if code != 0:
            with open(handing_log_path, encoding="utf-8", errors="replace") as f:
                printed = "".join(f.readlines()[-40:])
            fail("the start with TESTDICOMSDK ended with %d; it printed:\n%s" % (code, printed))
        job = cups.job_file("Radiology")
        deadline = time.time() + 30
        while time.time() < deadline and not os.path.exists(job):
            time.sleep(0.2)
        if not os.path.exists(job):
            with open(os.path.join(cups.root, "log", "error_log"), errors="replace") as f:
                log = f.read()[-2000:]
            with open(os.path.join(env["HOME"], "program.log"), errors="replace") as f:
                log += "\n--- program:\n" + f.read()[-2000:]
            fail("no print job arrived:\n" + log)
        with open(job, "rb") as f:
            if f.read(5) != b"%PDF-":
                fail("the job is not a PDF")
        info = subprocess.run(["pdfinfo", job], capture_output=True, text=True).stdout
        if "Pages:           4" not in info:
            fail("the report has not four pages: %s" % info)
        text = subprocess.run(["pdftotext", "-layout", job, "-"], capture_output=True, text=True).stdout
        for expected in ("DICOM SDK Compression Test", "Page 1 of 4", "Page 4 of 4", "1.2.840.10008.1.2.4.91",
                         "Compression"):
            if expected not in text:
                fail("'%s' is not in the printed report:\n%s" % (expected, text))
        code = run.close_with_escape(main_window)
        if code != 0:
            fail("exit code %d after the self-test" % code)
    finally:
        if cups:
            cups.close()
        display.close()
        if not os.environ.get("QM_KEEP"):
            shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
