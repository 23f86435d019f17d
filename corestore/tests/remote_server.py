"""An HTTP server on 127.0.0.1 for the remote-file tests, over TLS when a
certificate and key are given. Serves the files of a folder, with byte
ranges; "/slow/NAME" sends the first 1024 bytes of NAME and then waits until
the client goes. Prints its port, then logs each request's path and
whether it carried credentials to the log file."""
import http.server
import os
import ssl
import sys

folder, log = sys.argv[1], sys.argv[2]
certificate = sys.argv[3] if len(sys.argv) > 4 else None
key = sys.argv[4] if len(sys.argv) > 4 else None


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(log, 'a') as out:
            out.write('%s %s %s\n' % (self.path, self.headers.get('Range', '-'),
                                       'auth' if self.headers.get('Authorization') else 'noauth'))
        slow = self.path.startswith('/slow/')
        name = os.path.join(folder, os.path.basename(self.path))
        if not os.path.isfile(name):
            self.send_error(404)
            return
        data = open(name, 'rb').read()
        start = 0
        ranged = self.headers.get('Range')
        if ranged and ranged.startswith('bytes=') and not slow:
            start = int(ranged[6:].split('-')[0])
            self.send_response(206)
            self.send_header('Content-Range', 'bytes %d-%d/%d' % (start, len(data) - 1, len(data)))
        else:
            self.send_response(200)
        self.send_header('Content-Length', str(len(data) - start))
        self.send_header('Last-Modified', self.date_time_string(int(os.path.getmtime(name))))
        self.end_headers()
        if slow:
            self.wfile.write(data[:1024])
            self.wfile.flush()
            self.rfile.read(1)   # until the client goes
            return
        self.wfile.write(data[start:])


server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
if certificate:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
