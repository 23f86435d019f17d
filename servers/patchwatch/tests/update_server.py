#!/usr/bin/python3
"""An update site for the update server's tests: https on 127.0.0.1 at a
free port (printed as the first line), or plain http without a certificate.

    update_server.py FOLDER LOG [CERT KEY]

GET /site/NAME answers the file FOLDER/NAME (200) or 404. Besides:
  /cut/announced  announces 100000 bytes, sends 3000 and closes
  /cut/chunked    sends one chunk and closes without the last one
  /whole/unsized  sends 5000 bytes without a length and closes
  /slow/NAME      answers 404 after a minute
Every request's method and path goes to LOG, a line each, as it comes.
"""

import http.server
import os
import ssl
import sys
import threading
import time

FOLDER, LOG = sys.argv[1], sys.argv[2]
CERT = sys.argv[3] if len(sys.argv) > 4 else None
KEY = sys.argv[4] if len(sys.argv) > 4 else None
LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def note(self):
        with LOCK, open(LOG, "a") as log:
            log.write("%s %s\n" % (self.command, self.path))

    def do_HEAD(self):
        self.note()
        self.send_response(405)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        self.note()
        path = self.path
        if path.startswith("/site/"):
            name = os.path.basename(path[len("/site/"):])
            file = os.path.join(FOLDER, name)
            if name and os.path.isfile(file):
                with open(file, "rb") as f:
                    body = f.read()
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            body = b"not here"
            self.send_response(404)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if path == "/cut/announced":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 3000)
            self.wfile.flush()
            self.close_connection = True
            return
        if path == "/cut/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"%x\r\n%s\r\n" % (3000, b"y" * 3000))
            self.wfile.flush()
            self.close_connection = True
            return
        if path == "/whole/unsized":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"z" * 5000)
            self.wfile.flush()
            self.close_connection = True
            return
        if path.startswith("/slow/"):
            time.sleep(60)
        self.send_response(404)
        self.send_header("Content-Length", "0")
        self.end_headers()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass   # a client that refuses the certificate, or goes


server = Server(("127.0.0.1", 0), Handler)
if CERT:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
