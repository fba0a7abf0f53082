#!/usr/bin/env python3
"""A small OpenID provider for the OAuth credential tests. Listens on
127.0.0.1 on a port of the system's choice and prints "PORT <n>"; with
--cert/--key it speaks TLS. It serves the discovery document, a token
endpoint for the password grant at /token, an authorization endpoint at
/authorize that answers as --authorize says, and /resource, which echoes
the Authorization header it got (/reject always answers 401).

Commands on standard input, one a line, answered on standard output:
  count PATH TAG   ->  COUNT TAG <requests PATH has had>
  query PATH TAG   ->  QUERY TAG <query text of its last request>
Nothing secret is printed."""
import argparse
import base64
import struct
import http.server
import json
import ssl
import sys
import threading
import time
import urllib.parse

lock = threading.Lock()
counts = {}
queries = {}
issued = 0
args = None


def say(text):
    with lock:
        sys.stdout.write(text + "\n")
        sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *unused):
        pass

    def base(self):
        scheme = "https" if args.cert else "http"
        return "%s://localhost:%d" % (scheme, self.server.server_address[1])

    def body(self):
        length = int(self.headers.get("Content-Length", "0"))
        return self.rfile.read(length)

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.answer(302, b"", [("Location", location)])

    def do_GET(self):
        self.route("GET")

    def do_POST(self):
        self.route("POST")

    def route(self, method):
        split = urllib.parse.urlsplit(self.path)
        path = split.path
        with lock:
            counts[path] = counts.get(path, 0) + 1
            queries[path] = split.query
        body = self.body()
        if path == "/.well-known/openid-configuration":
            self.discovery()
        elif path == "/token" and method == "POST":
            self.token(body)
        elif path == "/authorize":
            self.authorize(urllib.parse.parse_qs(split.query))
        elif path == "/signin" and method == "POST":
            fields = urllib.parse.parse_qs(body.decode())
            if fields.get("user") != ["alice smith"] or fields.get("flow") != ["a&b"]:
                self.answer(400)
                return
            self.redirect(args.redirect + "#access_token=N&token_type=Bearer&state=" + self.server.state)
        elif path == "/step2":
            self.redirect(args.redirect + "#access_token=S2&token_type=Bearer&state=" + self.server.state)
        elif path == "/again":
            self.redirect("/again")
        elif path == "/resource":
            self.answer(200, self.headers.get("Authorization", "").encode())
        elif path == "/reject":
            self.answer(401, b"", [("WWW-Authenticate", 'Bearer error="invalid_token"')])
        else:
            self.answer(404)

    def discovery(self):
        if args.discovery == "missing":
            self.answer(404)
            return
        if args.discovery == "notjson":
            self.answer(200, b"<html>no</html>", [("Content-Type", "text/html")])
            return
        endpoint = args.endpoint or (self.base() + "/authorize")
        document = {"issuer": self.base(), "authorization_endpoint": endpoint,
                    "token_endpoint": self.base() + "/token"}
        self.answer(200, json.dumps(document, indent=2).encode(), [("Content-Type", "application/json")])

    def token(self, body):
        global issued
        if args.token_delay:
            time.sleep(args.token_delay)
        try:
            grant = json.loads(body)
        except ValueError:
            self.answer(400)
            return
        if self.headers.get("Content-Type") != "application/json" or list(grant) != ["grant_type", "username", "password"] \
                or grant["grant_type"] != "password" or grant["username"] != "alice" or grant["password"] != "s3cr\"t":
            self.answer(400, b'{"error":"invalid_grant"}', [("Content-Type", "application/json")])
            return
        if args.token == "notjson":
            self.answer(200, b"token?", [("Content-Type", "text/plain")])
            return
        with lock:
            issued += 1
            number = issued
        answer = {"access_token": "T%d" % number, "token_type": "Bearer"}
        if args.expires_in is not None:
            answer["expires_in"] = args.expires_in
        self.answer(200, json.dumps(answer).encode(), [("Content-Type", "application/json")])

    def authorize(self, query):
        state = query.get("state", [""])[0]
        self.server.state = state
        mode = args.authorize
        redirect = args.redirect
        tokens = "access_token=A&token_type=Bearer&expires_in=7200&state=" + state
        if mode == "basic":
            expected = "Basic " + base64.b64encode(b"alice:s3cr\"t").decode()
            if self.headers.get("Authorization") != expected:
                self.answer(401, b"", [("WWW-Authenticate", 'Basic realm="sign-in"')])
                return
            mode = "fragment"
        if mode == "ntlm":
            self.ntlm()
            return
        if mode == "fragment":
            self.redirect(redirect + "#" + tokens)
        elif mode == "query":
            self.redirect(redirect + "?" + tokens + "#ignored=1")
        elif mode == "emptypath":
            self.redirect(self.base() + "#/cb?" + tokens)
        elif mode == "relative":
            self.redirect("/step2")
        elif mode == "error":
            self.redirect(redirect + "#error=access_denied&state=" + state)
        elif mode == "Error":
            self.redirect(redirect + "#Error_Description=no&access_token=A&state=" + state)
        elif mode == "wrongstate":
            # Another sign-in's state: never the one asked (a random state may begin "00").
            other = ("11" if state[:2] == "00" else "00") + state[2:]
            self.redirect(redirect + "#access_token=A&token_type=Bearer&state=" + other)
        elif mode == "loop":
            self.redirect("/again")
        elif mode == "page":
            self.answer(200, b"<html>signed out</html>", [("Content-Type", "text/html")])
        elif mode == "unknown":
            self.answer(401, b"", [("WWW-Authenticate", "Digest realm=x")])
        elif mode == "nochallenge":
            self.answer(401)
        else:
            self.answer(500)


    def ntlm(self):
        # The three NTLM messages: the first brings a challenge, the third
        # (not checked: the test is of the client's steps) the sign-in page.
        header = self.headers.get("Authorization", "")
        if not header.startswith("NTLM "):
            self.answer(401, b"", [("WWW-Authenticate", "NTLM")])
            return
        message = base64.b64decode(header[5:])
        kind = struct.unpack("<I", message[8:12])[0] if len(message) >= 12 else 0
        if kind == 1:
            flags = struct.unpack("<I", message[12:16])[0] | 0x00810000
            # The server picks one of each choice the client offered: Unicode
            # over OEM, extended session security over the LM key.
            if flags & 0x1:
                flags &= ~0x2
            if flags & 0x80000:
                flags &= ~0x80
            target = "TEST".encode("utf-16-le")
            info = b"".join(struct.pack("<HH", kind_, len(value)) + value
                            for kind_, value in ((2, target), (1, "SERVER".encode("utf-16-le")))) + b"\0\0\0\0"
            fixed = 56
            challenge = (b"NTLMSSP\0" + struct.pack("<I", 2) + struct.pack("<HHI", len(target), len(target), fixed)
                         + struct.pack("<I", flags) + b"\x01\x23\x45\x67\x89\xab\xcd\xef" + b"\0" * 8
                         + struct.pack("<HHI", len(info), len(info), fixed + len(target)) + b"\x06\x01\xb1\x1d\0\0\0\x0f"
                         + target + info)
            self.answer(401, b"", [("WWW-Authenticate", "NTLM " + base64.b64encode(challenge).decode())])
        elif kind == 3 and self.command == "POST":
            page = ('<html><body><form method="post" action="%s/signin">'
                    '<input type="hidden" name="user" value="alice smith"/>'
                    '<input type="hidden" name="flow" value="a&amp;b"/></form></body></html>') % self.base()
            self.answer(200, page.encode(), [("Content-Type", "text/html; charset=utf-8")])
        else:
            self.answer(401, b"", [("WWW-Authenticate", "NTLM")])


def commands():
    for line in sys.stdin:
        words = line.split()
        if len(words) != 3:
            continue
        verb, path, tag = words
        with lock:
            count = counts.get(path, 0)
            query = queries.get(path, "")
        if verb == "count":
            say("COUNT %s %d" % (tag, count))
        elif verb == "query":
            say("QUERY %s %s" % (tag, query))


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--authorize", default="fragment")
    parser.add_argument("--redirect", default="https://app.invalid/cb")
    parser.add_argument("--endpoint")
    parser.add_argument("--discovery", default="ok")
    parser.add_argument("--token", default="ok")
    parser.add_argument("--expires-in", type=int)
    parser.add_argument("--token-delay", type=float, default=0)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.state = ""
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=commands, daemon=True).start()
    say("PORT %d" % server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
