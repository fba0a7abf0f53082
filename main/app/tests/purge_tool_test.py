#!/usr/bin/env python3
"""Forwarding with the purge after it, and the start page's Purge Images
tool, in the real QuillmossKRM under Xvfb driven with xdotool. The data
root's database holds 10 images queued for a storescp on 127.0.0.1 and 5
imported without queuing; its computer has forwarding, purging and the
purge after forwarding (field 179) on. FORWARDNOW handed to the running
program sends the 10, which then leave the database; the 5 stay. In the
tools list, its button and entry found by caption in the program's window
map (QUILLMOSS_WINDOW_MAP), No to the first question ends the purge; Yes to both purges and
reports in "Purge Files" that nothing needed purging; the program goes on.

  purge_tool_test.py <QuillmossKRM> <source root> <forward_and_purge_child>

With QM_SHELL_DOC_DIR set, the report's picture is written there. A missing
Xvfb or xdotool fails the test under CI and skips it (exit 77) elsewhere."""
import glob
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail
def gone(run, name, timeout=5):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if not run.xdotool("search", "--onlyvisible", "--name", name, check=False):
            return True
        time.sleep(0.1)
    return False


def start_storescp(folder):
    """storescp on a port that was free a moment ago; retried on a clash."""
    for _ in range(5):
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
        peer = subprocess.Popen(["storescp", "+uf", "-od", folder, str(port)], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline and peer.poll() is None:
            try:
                socket.create_connection(("127.0.0.1", port), 0.2).close()
                return peer, port
            except OSError:
                time.sleep(0.1)
        peer.kill()
        peer.wait()
    fail("storescp did not start")


def arrivals(folder):
    uids = set()
    for name in os.listdir(folder):
        dumped = subprocess.run(["dcmdump", "+P", "0008,0018", os.path.join(folder, name)], capture_output=True,
                                text=True).stdout
        if "[" in dumped:
            uids.add(dumped[dumped.index("[") + 1:dumped.index("]")])
    return uids


def open_purge(run, screen_map):
    """The tools list opened from its button and its Purge Images entry clicked, both found by caption."""
    screen_map.command("Advanced User Tools")
    screen_map.command("Purge Images")
    return run.wait_window("^Purge Images$", 15)


def main():
    program, source, child = sys.argv[1], sys.argv[2], sys.argv[3]
    pictures = os.environ.get("QM_SHELL_DOC_DIR")
    for tool in ("Xvfb", "xdotool", "import", "storescp", "dcmdump"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    storescp = None
    base = tempfile.mkdtemp(prefix="quillmoss-purge-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        computer = glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0]
        spec = os.path.join(base, "spec.json")
        with open(spec, "w") as f:
            # set-up done, shortcut question answered, forwarding (94), purging
            # (106) and the purge after forwarding (179) on
            json.dump({"values": {"48": 1, "49": 1, "94": 1, "106": 1, "179": 1}}, f)
        writer = os.path.join(source, "main", "configuration", "tests", "data", "configuration_files.py")
        subprocess.run([sys.executable, writer, "make", "computer", computer, spec], check=True)

        received = os.path.join(base, "received")
        os.makedirs(received)
        storescp, port = start_storescp(received)
        databases = os.path.join(root, "Databases")
        prepared = subprocess.run([child, databases, "prepare", str(port), "10", "5"], capture_output=True, text=True)
        if prepared.returncode != 0 or "prepared" not in prepared.stdout:
            fail("the database could not be prepared: %d %s" % (prepared.returncode, prepared.stderr))
        queued = ["1.2.826.0.1.3680043.10.1234.61.4.%d" % i for i in range(1, 11)]
        unqueued = ["1.2.826.0.1.3680043.10.1234.61.4.%d" % i for i in range(11, 16)]

        def stored(uid):
            return os.path.exists(os.path.join(databases, "Images", uid + ".DIC"))

        if not all(stored(uid) for uid in queued + unqueued):
            fail("the prepared images are not in the database folder")

        env = smoke_test.environment_for(base, display, root)
        env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")
        run = smoke_test.Program(program, display, env)
        screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)
        main_window = run.wait_window("^RIZadiriv")
        time.sleep(0.5)

        handed = subprocess.run([program, "/FORWARDNOW"], env=env, capture_output=True, timeout=60)
        if handed.returncode != 0:
            fail("the start with FORWARDNOW ended with %d" % handed.returncode)
        deadline = time.time() + 60
        while time.time() < deadline and (any(stored(uid) for uid in queued) or arrivals(received) != set(queued)):
            time.sleep(0.3)
        if arrivals(received) != set(queued):
            fail("storescp received %s" % sorted(arrivals(received)))
        if any(stored(uid) for uid in queued):
            fail("forwarded images stayed: %s" % [uid for uid in queued if stored(uid)])
        if not all(stored(uid) for uid in unqueued):
            fail("images never forwarded were purged: %s" % [uid for uid in unqueued if not stored(uid)])

        first = open_purge(run, screen_map)
        run.xdotool("windowfocus", "--sync", first)
        run.key("n")  # No: nothing more is asked
        if not gone(run, "^Purge Images$"):
            fail("the first question stayed after No")
        time.sleep(0.5)
        if run.xdotool("search", "--onlyvisible", "--name", "^ARE YOU SURE YOU WANT TO PURGE IMAGES$", check=False):
            fail("No to the first question still asked the second")

        first = open_purge(run, screen_map)
        run.xdotool("windowfocus", "--sync", first)
        run.key("y")
        second = run.wait_window("^ARE YOU SURE YOU WANT TO PURGE IMAGES$", 15)
        run.xdotool("windowfocus", "--sync", second)
        run.key("y")
        report = run.wait_window("^Purge Files$", 15)
        run.picture(report, pictures and os.path.join(os.path.abspath(pictures), "purge-files.png"), settle=0.3)
        run.xdotool("windowfocus", "--sync", report)
        run.key("Return")
        if not gone(run, "^Purge Files$"):
            fail("the report stayed after OK")
        if not all(stored(uid) for uid in unqueued):
            fail("the Purge Images tool removed images never forwarded")
        if run.process.poll() is not None:
            fail("the program ended after the purge")
        code = run.close_with_escape(main_window)
        if code != 0:
            fail("exit code %d after the purge" % code)
    finally:
        if storescp:
            storescp.terminate()
            storescp.wait(10)
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
