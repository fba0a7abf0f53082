#!/usr/bin/env python3
"""A peer that stalls, for the client's time-outs. Listens on 127.0.0.1 on a
port of the system's choice and prints "PORT <n>", then by its mode:
  connect  never accepts, and fills its accept queue so that further
           connection attempts are not answered at all;
  receive  accepts and reads, but never answers;
  send     accepts and never reads."""
import socket
import sys
import threading
import time

mode = sys.argv[1]
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(0)
port = listener.getsockname()[1]
held = []
if mode == "connect":
    # The queue holds one finished connection; later handshakes get no answer.
    for _ in range(4):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", port))
        held.append(s)
    time.sleep(0.5)
print("PORT %d" % port, flush=True)


def drain(connection):
    while connection.recv(65536):
        pass


while True:
    if mode == "connect":
        time.sleep(3600)
    connection, _ = listener.accept()
    held.append(connection)
    if mode == "receive":
        threading.Thread(target=drain, args=(connection,), daemon=True).start()
