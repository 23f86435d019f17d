"""An HTTP server on 127.0.0.1 at a free port for the browser tests: serves
the files of a folder, prints its port, then logs the path of every request
(whatever its method) to the log file, one a line."""
import http.server
import os
import sys

folder, log = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, body):
        with open(log, 'a') as out:
            out.write('%s %s\n' % (self.command, self.path))
        name = os.path.join(folder, os.path.basename(self.path.split('?')[0]))
        if not os.path.isfile(name):
            self.send_error(404)
            return
        data = open(name, 'rb').read()
        self.send_response(200)
        kind = 'image/png' if name.endswith('.png') else 'text/html; charset=utf-8'
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        if body:
            self.wfile.write(data)

    def do_GET(self):
        self.answer(True)

    def do_HEAD(self):
        self.answer(False)

    def do_POST(self):
        self.answer(True)


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
