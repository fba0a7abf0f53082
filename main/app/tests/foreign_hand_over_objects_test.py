#!/usr/bin/env python3
"""The hand-over of the real QuillmossKRM under Xvfb while another local user
(uid 65534, through setpriv) made an object first under every name the
program gave its hand-over objects in /dev/shm: the shared block
"QMKRMCommandLine" and its mutex, with and without the session's tag, each
holding a command of that user's own, and the semaphore of an event that a
second start names on its command line. Once with the session's runtime
folder, once without one, while the other user also holds the folders the
program once fell back on in the temporary folder.

Every hand-over is still answered (the teeth summary, or the line of an
answer that could not be computed, to the taken event's result file, the image list to a bridge's own event, which is signalled);
none of the other user's objects is read or written: no command text reaches
them, the command in them is not run, the taken event is never signalled,
and the program's output names the refused event. The files the program
keeps in its runtime folder are its user's, mode 0600.

  foreign_hand_over_objects_test.py <QuillmossKRM> <source root>

A missing Xvfb, xdotool, setpriv or user 65534, or a run as another user
than root, fails the test under CI and skips it (exit 77) elsewhere."""
import glob
import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bridged_patient_test  # noqa: E402  (the bridge that waits on its event)
import smoke_test  # noqa: E402  (the program and display helpers)
import start_page_command_test  # noqa: E402  (configuration fields)

fail = smoke_test.fail
OTHER_USER = 65534
AS_OTHER_USER = ["setpriv", "--reuid=%d" % OTHER_USER, "--regid=%d" % OTHER_USER, "--clear-groups"]
RECORD_SIZE = 1312
TEETH_SUMMARY_SIZE = 1240


def missing_second_user():
    if os.geteuid() != 0:
        return "the test does not run as root"
    if not shutil.which("setpriv"):
        return "setpriv is missing"
    try:
        pwd.getpwuid(OTHER_USER)
    except KeyError:
        return "there is no user %d" % OTHER_USER
    return None


def former_name(kind, name, runtime):
    """The /dev/shm name the program gave an object before: "qm-<uid>[-<hash
    of the runtime folder>]-<kind>-<name in lower case>"."""
    tag = ""
    if runtime:
        value = 2166136261
        for byte in runtime.encode():
            value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
        tag = "-%08x" % value
    return "qm-%d%s-%s-%s" % (os.getuid(), tag, kind, name.lower())


class ForeignObject:
    """A file the other user makes in /dev/shm, mode 0666, with its content.
    The test keeps it open, as the other user would, to read afterwards what
    was written into it."""

    def __init__(self, file_name, content):
        self.path = os.path.join("/dev/shm", file_name)
        if os.path.lexists(self.path):
            os.unlink(self.path)
        script = "import os, sys; os.umask(0); open(sys.argv[1], 'wb').write(bytes.fromhex(sys.argv[2]))"
        made = subprocess.run(AS_OTHER_USER + [sys.executable, "-c", script, self.path, content.hex()],
                              capture_output=True, text=True)
        if made.returncode != 0:
            fail("user %d could not make %s: %s" % (OTHER_USER, self.path, made.stderr))
        status = os.lstat(self.path)
        if status.st_uid != OTHER_USER or stat.S_IMODE(status.st_mode) != 0o666:
            fail("%s is not user %d's with mode 0666" % (self.path, OTHER_USER))
        self.content = content
        self.fd = os.open(self.path, os.O_RDONLY)

    def now(self):
        return os.pread(self.fd, 65536, 0)

    def close(self):
        os.close(self.fd)
        if os.path.lexists(self.path):
            os.unlink(self.path)


def record(name, parameters):
    return name.encode().ljust(32, b"\0") + parameters.encode().ljust(RECORD_SIZE - 32, b"\0")


def hand_over(program, env, *arguments):
    try:
        handed = subprocess.run([program, *arguments], env=env, capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        fail("the second start %s did not end: it found no running instance to hand over to" % (arguments,))
    if handed.returncode != 0:
        fail("the second start %s ended with %d: %s" % (arguments, handed.returncode,
                                                         handed.stderr.decode(errors="replace")))


def wait_answer(run, path, timeout=30):
    """The answer, once the file holds one (a teeth summary, or the line of an
    answer that could not be computed)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return open(path, "rb").read()
        time.sleep(0.1)
    fail("no answer in %s within %d s; the program said:\n%s" % (path, timeout, run.log_tail()))


def make_foreign_folder(path):
    """A folder the other user makes first, open to all."""
    made = subprocess.run(AS_OTHER_USER + [sys.executable, "-c", "import os, sys; os.umask(0); os.mkdir(sys.argv[1])",
                                           path], capture_output=True, text=True)
    if made.returncode != 0:
        fail("user %d could not make %s: %s" % (OTHER_USER, path, made.stderr))


def hand_over_with_foreign_objects(program, source, display, base, with_runtime):
    """One start of the program and two hand-overs, with the session's
    runtime folder or without one."""
    foreign = []
    bridge = None
    run = None
    try:
        root = smoke_test.set_up_root(program, display, base)
        computer = glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0]
        start_page_command_test.write_fields(source, "computer", computer, {"48": 1, "49": 1})
        env = smoke_test.environment_for(base, display, root)
        runtime = env["XDG_RUNTIME_DIR"]
        if not with_runtime:
            # The folders the program once fell back on in the temporary
            # folder, the other user's first.
            del env["XDG_RUNTIME_DIR"]
            os.chmod(base, 0o711)  # the other user passes through to the temporary folder
            os.chmod(env["TMPDIR"], 0o1777)
            for name in ("quillmoss-%d" % os.getuid(), "QuillmossKRM-%d" % os.getuid()):
                make_foreign_folder(os.path.join(env["TMPDIR"], name))
            runtime = os.path.join(env["HOME"], ".cache", "quillmoss-runtime-" + os.uname().nodename)
        suffix = "%d%d" % (os.getpid(), int(time.time() * 1000) % 1000000)
        taken_event = "QMTakenEvent" + suffix
        own_event = "QMOwnEvent" + suffix
        injected = os.path.join(base, "injected.txt")
        command = record("PFL", "INJECTED^BY NOBODY::666;QMInjected;%s;" % injected)

        # Before the program starts: the block and its mutex under every
        # former name (with the session's tag when there is a session
        # folder, and without), and the event.
        tags = [env["XDG_RUNTIME_DIR"], None] if with_runtime else [None]
        for tag in tags:
            foreign.append(ForeignObject(former_name("shm", "QMKRMCommandLine", tag), command))
            foreign.append(ForeignObject(former_name("mutex", "QMKRMCommandLineMutex", tag), b"\0" * 64))
            foreign.append(ForeignObject(former_name("mutex", "QMKRMCommandLine.sender", tag), b"\0" * 64))
        # 32 zero bytes are a process-shared semaphore holding 0.
        event_file = ForeignObject("sem." + former_name("event", taken_event, None), b"\0" * 32)
        foreign.append(event_file)

        run = smoke_test.Program(program, display, env)
        main_window = run.wait_window("^RIZadiriv")

        # The taken event: the answer is written, the other user's event is
        # not signalled, and the program says which object it refused.
        answer = os.path.join(base, "teeth.bin")
        hand_over(program, env, "/E", "DOE, JOHN::QM-61;%s;%s" % (taken_event, answer))
        answered = wait_answer(run, answer)
        if len(answered) != TEETH_SUMMARY_SIZE and not answered.startswith(b"ERROR("):
            fail("the teeth summary answered %r" % answered[:200])

        # A bridge's own event, made as docs/command-line.md says, still works.
        bridge = bridged_patient_test.Bridge(own_event)
        listed = os.path.join(base, "list.txt")
        hand_over(program, env, "/PFL", "DOE, JOHN::QM-61;%s;%s" % (own_event, listed))
        if not bridge.wait(30):
            fail("the bridge's own event was not signalled")
        if not os.path.exists(listed):
            fail("the image list was not written before the signal")

        # Every file the program keeps in its runtime folder is its user's alone.
        status = os.lstat(runtime)
        if not stat.S_ISDIR(status.st_mode) or status.st_uid != os.geteuid() or status.st_mode & 0o077:
            fail("the runtime folder %s is not the user's alone" % runtime)
        for entry in os.scandir(runtime):
            status = entry.stat(follow_symlinks=False)
            if stat.S_ISREG(status.st_mode) and (status.st_uid != os.geteuid() or
                                                 stat.S_IMODE(status.st_mode) != 0o600):
                fail("%s is user %d's with mode %o" % (entry.path, status.st_uid, stat.S_IMODE(status.st_mode)))

        code = run.close_with_escape(main_window)
        run = None
        if code != 0:
            fail("exit code %d" % code)

        for item in foreign:
            if item.now() != item.content:
                fail("%s of the other user was written: %r" % (item.path, item.now()[:120]))
        if os.path.exists(injected):
            fail("the other user's command ran")
        with open(os.path.join(env["HOME"], "program.log"), errors="replace") as f:
            log = f.read()
        if event_file.path not in log:
            fail("the program's output does not name the refused event %s:\n%s" % (event_file.path, log[-2000:]))
    finally:
        if run is not None and run.process.poll() is None:
            run.process.kill()
        if bridge:
            bridge.close()
        for item in foreign:
            item.close()


def main():
    program, source = sys.argv[1], sys.argv[2]
    missing = missing_second_user()
    for tool in ("Xvfb", "xdotool"):
        if not missing and not shutil.which(tool):
            missing = tool + " is missing"
    if missing:
        if os.environ.get("CI") == "true":
            fail(missing)
        print("SKIP: " + missing)
        return smoke_test.SKIP

    display = smoke_test.Display()
    try:
        for with_runtime in (True, False):
            base = tempfile.mkdtemp(prefix="quillmoss-foreign-objects-")
            try:
                hand_over_with_foreign_objects(program, source, display, base, with_runtime)
            finally:
                shutil.rmtree(base, ignore_errors=True)
    finally:
        display.close()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
