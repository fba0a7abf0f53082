#!/usr/bin/env python3
"""Nothing is lost when the real QuillmossKRM dies while it forwards. The
data root's database holds 8 images queued for a storescp on 127.0.0.1
that takes about three seconds over each; forwarding is on, purging off. FORWARDNOW is
handed to the running program, which is killed with SIGKILL at three seeded
moments (after a seeded number of arrivals) and started again; the last start runs until every image arrived
and is closed with Escape (exit code 0). Every image then arrived once, the
one in flight at a kill at most twice, and the program's to-store queue is
empty: the forwarding child, run over the same database afterwards towards
a second storescp, has nothing left to send.

  forwarding_crash_test.py <QuillmossKRM> <source root> <forward_and_purge_child>

A missing Xvfb, xdotool or DCMTK tool fails the test under CI and skips it
(exit 77) elsewhere."""
import glob
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)
import purge_tool_test  # noqa: E402  (storescp and its arrivals)

fail = smoke_test.fail
QUEUED = 8
KILLS = 3


def arrival_counts(folder):
    counts = {}
    for name in os.listdir(folder):
        dumped = subprocess.run(["dcmdump", "+P", "0008,0018", os.path.join(folder, name)], capture_output=True,
                                text=True).stdout
        if "[" in dumped:
            uid = dumped[dumped.index("[") + 1:dumped.index("]")]
            counts[uid] = counts.get(uid, 0) + 1
    return counts


def start_storescp(folder, slow):
    """storescp on a free port; slow: a second of sleep during every store."""
    if not slow:
        return purge_tool_test.start_storescp(folder)
    real = shutil.which("storescp")
    slow = os.path.join(os.path.dirname(folder), "slow")
    os.makedirs(slow, exist_ok=True)
    wrapper = os.path.join(slow, "storescp")
    with open(wrapper, "w") as f:
        f.write('#!/bin/sh\nexec "%s" --sleep-during 1 "$@"\n' % real)
    os.chmod(wrapper, 0o755)
    saved = os.environ["PATH"]
    os.environ["PATH"] = os.path.dirname(wrapper) + os.pathsep + saved
    try:
        return purge_tool_test.start_storescp(folder)
    finally:
        os.environ["PATH"] = saved


def hand_over_forwarding(program, env):
    """The hand-over waits while the running program forwards: started, not awaited."""
    return subprocess.Popen([program, "/FORWARDNOW"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    program, source, child = sys.argv[1], sys.argv[2], sys.argv[3]
    for tool in ("Xvfb", "xdotool", "storescp", "dcmdump"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    peers = []
    base = tempfile.mkdtemp(prefix="quillmoss-crash-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        computer = glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0]
        spec = os.path.join(base, "spec.json")
        with open(spec, "w") as f:
            # set-up done, shortcut question answered, forwarding (94) on,
            # purging (106) and the purge after forwarding (179) off
            json.dump({"values": {"48": 1, "49": 1, "94": 1, "106": 0, "179": 0}}, f)
        writer = os.path.join(source, "main", "configuration", "tests", "data", "configuration_files.py")
        subprocess.run([sys.executable, writer, "make", "computer", computer, spec], check=True)

        received = os.path.join(base, "received")
        os.makedirs(received)
        storescp, port = start_storescp(received, True)
        peers.append(storescp)
        databases = os.path.join(root, "Databases")
        prepared = subprocess.run([child, databases, "prepare", str(port), str(QUEUED), "0"], capture_output=True,
                                  text=True)
        if prepared.returncode != 0 or "prepared" not in prepared.stdout:
            fail("the database could not be prepared: %d %s" % (prepared.returncode, prepared.stderr))
        queued = ["1.2.826.0.1.3680043.10.1234.61.4.%d" % i for i in range(1, QUEUED + 1)]

        env = smoke_test.environment_for(base, display, root)
        seeded = random.Random(20261218)
        # Each kill waits for its seeded number of arrivals, not for a time: a
        # loaded machine starts the program and forwards slower, and a kill
        # at a fixed moment could then fall before forwarding began, or after
        # it ended on an idle one. A seeded fraction of a store later the
        # next image is in flight.
        targets = sorted(seeded.sample(range(1, QUEUED - 1), KILLS))
        for kill in range(KILLS):
            run = smoke_test.Program(program, display, env)
            run.wait_window("^RIZadiriv")
            handing = hand_over_forwarding(program, env)
            deadline = time.time() + 180
            while len(arrival_counts(received)) < targets[kill]:
                if run.process.poll() is not None:
                    fail("the program ended by itself before kill %d; it printed:\n%s" % (kill + 1, run.log_tail()))
                if time.time() > deadline:
                    fail("%d of %d images arrived before kill %d within 180 s" %
                         (len(arrival_counts(received)), targets[kill], kill + 1))
                time.sleep(0.2)
            time.sleep(seeded.uniform(0.2, 2.0))
            if run.process.poll() is not None:
                fail("the program ended by itself before kill %d" % (kill + 1))
            print("kill %d: %d arrived" % (kill + 1, len(arrival_counts(received))), flush=True)
            os.kill(run.process.pid, signal.SIGKILL)
            run.process.wait(10)
            try:
                handing.wait(20)  # its answer never comes; it gives up
            except subprocess.TimeoutExpired:
                handing.kill()
                handing.wait()
        if set(arrival_counts(received)) >= set(queued):
            fail("everything arrived before the last kill: the kills tested nothing")

        run = smoke_test.Program(program, display, env)
        main_window = run.wait_window("^RIZadiriv")
        handing = hand_over_forwarding(program, env)
        # The hand-over returns once the program has forwarded everything,
        # or at once when it reached a program still starting (its window
        # shows before start-up has ended): that one keeps the command and
        # forwards when its start-up is over. Either way the forwarding has
        # ended when every image arrived and its window has closed.
        try:
            code = handing.wait(120)
        except subprocess.TimeoutExpired:
            handing.kill()
            fail("the last forwarding did not end within 120 s")
        if code != 0:
            fail("the start with FORWARDNOW ended with %d" % code)
        deadline = time.time() + 180
        while not set(arrival_counts(received)) >= set(queued):
            if run.process.poll() is not None:
                fail("the program ended by itself during the last forwarding; it printed:\n%s" % run.log_tail())
            if time.time() > deadline:
                fail("%d of %d images arrived within 180 s of the last forwarding" %
                     (len(arrival_counts(received)), QUEUED))
            time.sleep(0.2)
        deadline = time.time() + 60
        while run.xdotool("search", "--onlyvisible", "--name", "^Storing Images$", check=False):
            if time.time() > deadline:
                fail("the forwarding window stayed open after every image arrived")
            time.sleep(0.2)
        print("after the last forwarding: %d arrived" % len(arrival_counts(received)), flush=True)
        code = run.close_with_escape(main_window, 120)
        if code != 0:
            fail("exit code %d after the forwarding" % code)

        counts = arrival_counts(received)
        missing = [uid for uid in queued if uid not in counts]
        if missing:
            fail("never arrived: %s" % missing)
        twice = [uid for uid in queued if counts[uid] == 2]
        if any(counts[uid] > 2 for uid in queued):
            fail("arrived more than twice: %s" % {uid: counts[uid] for uid in queued if counts[uid] > 2})
        if len(twice) > KILLS:
            fail("%d images arrived twice after %d kills" % (len(twice), KILLS))

        leftover = os.path.join(base, "leftover")
        os.makedirs(leftover)
        second, second_port = start_storescp(leftover, False)
        peers.append(second)
        drained = subprocess.run([child, databases, str(second_port)], capture_output=True, text=True, timeout=60)
        if drained.returncode != 0 or "done" not in drained.stdout:
            fail("the queue check did not run: %d %s" % (drained.returncode, drained.stderr))
        if os.listdir(leftover):
            fail("the program left %d images in its queue" % len(os.listdir(leftover)))
    finally:
        for peer in peers:
            peer.terminate()
            peer.wait(10)
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS (%d kills, %d images arrived twice)" % (KILLS, len(twice)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
