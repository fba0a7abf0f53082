#!/usr/bin/env python3
"""HTTP peer for the client tests: answers by path and echoes the raw bytes
of each request it read. Listens on 127.0.0.1 on a port of the system's
choice and prints "PORT <n>"; with --cert/--key it speaks TLS."""
import argparse
import http.server
import io
import ssl
import sys
import threading

connections = 0
lock = threading.Lock()


class Tee(io.RawIOBase):
    def __init__(self, inner):
        self.inner = inner
        self.seen = bytearray()

    def readable(self):
        return True

    def readline(self, limit=-1):
        line = self.inner.readline(limit)
        self.seen += line
        return line

    def read(self, n=-1):
        data = self.inner.read(n)
        self.seen += data
        return data


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        global connections
        super().setup()
        with lock:
            connections += 1
        self.rfile = Tee(self.rfile)

    def log_message(self, *args):
        pass

    def read_body(self):
        if self.headers.get("Transfer-Encoding") == "chunked":
            while True:
                size = int(self.rfile.readline().strip(), 16)
                self.rfile.read(size + 2)
                if size == 0:
                    break
        else:
            self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_one_request(self):
        self.rfile.seen = bytearray()
        super().handle_one_request()

    def do_any(self):
        self.read_body()
        raw = bytes(self.rfile.seen)
        path = self.path
        if path == "/close":
            self.close_connection = True
            self.answer(200, raw, [("Connection", "close")])
        elif path == "/http10":
            self.protocol_version = "HTTP/1.0"
            self.answer(200, raw)
            self.close_connection = True
        elif path == "/drop":
            # Promises to keep the connection, then closes it anyway.
            self.answer(200, raw, [("Connection", "keep-alive")])
            self.close_connection = True
        elif path == "/connections":
            self.answer(200, str(connections).encode())
        elif path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for piece in (b"hello ", b"chunked ", b"world"):
                self.wfile.write(b"%X\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/multipart":
            body = (b"--XyZ\r\nContent-Type: text/plain\r\n\r\nfirst part\r\n"
                    b"--XyZ\r\nContent-Type: text/plain\r\n\r\nsecond part\r\n--XyZ--\r\n")
            self.answer(200, body, [("Content-Type", "multipart/mixed; boundary=XyZ")])
        elif path == "/eof":
            self.send_response(200)
            self.end_headers()
            self.wfile.write(b"until the end")
            self.wfile.flush()
            self.close_connection = True
        elif path == "/cookies":
            self.send_response(200)
            self.send_header("Set-Cookie", "a=1; Path=/")
            self.send_header("Set-Cookie", "b=2")
            self.send_header("Set-Cookie", "c=3; Secure")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path == "/basic":
            if self.headers.get("Authorization"):
                self.answer(200, raw)
            else:
                self.answer(401, b"", [("WWW-Authenticate", 'Basic realm="peer"')])
        elif path == "/ntlm":
            self.answer(401, b"", [("WWW-Authenticate", "NTLM TlRMTVNTUAACAAAAAAAAAAAAAAA=")])
        else:
            self.answer(200, raw)

    do_GET = do_POST = do_PUT = do_HEAD = do_any


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
