"""An FTP server (pyftpdlib) on 127.0.0.1 for the remote-file tests: user
"anna" with the password of argv[3] owns the folder argv[1]. With a
certificate and key (argv[4], argv[5]) it offers AUTH TLS, or with argv[6]
"implicit" speaks TLS from the first byte (ftps://). A file whose name
begins with "cut-" is sent only half: the transfer breaks off there. Prints
its port, then logs each command but the password to argv[2]."""
import logging
import sys

import os

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

folder, log, password = sys.argv[1], sys.argv[2], sys.argv[3]
certificate = sys.argv[4] if len(sys.argv) > 5 else None
key = sys.argv[5] if len(sys.argv) > 5 else None
implicit = len(sys.argv) > 6 and sys.argv[6] == 'implicit'
logging.disable(logging.CRITICAL)

Base = FTPHandler
if certificate:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
    Base = TLS_FTPHandler

    class DataHandler(TLS_DTPHandler):
        # libcurl starts the data connection's handshake before its command;
        # pyftpdlib would take those bytes for a hang-up.
        def readable(self):
            return self._ssl_accepting or super().readable()


class CutFile:
    """Reads half the file, then fails as a broken disk or link would."""

    def __init__(self, fd):
        self.fd = fd
        self.left = os.fstat(fd.fileno()).st_size // 2
        self.name = fd.name
        self.closed = False

    def read(self, size=-1):
        if self.left <= 0:
            raise OSError('cut short')
        data = self.fd.read(min(size, self.left) if size >= 0 else self.left)
        self.left -= len(data)
        return data

    def close(self):
        self.closed = True
        self.fd.close()


class CuttingFS(AbstractedFS):
    def open(self, filename, mode):
        fd = super().open(filename, mode)
        if 'r' in mode and os.path.basename(filename).startswith('cut-'):
            return CutFile(fd)
        return fd


class Handler(Base):
    def pre_process_command(self, line, cmd, arg):
        if cmd != 'PASS':
            with open(log, 'a') as out:
                out.write('%s %s\n' % (cmd, arg or ''))
        return super().pre_process_command(line, cmd, arg)

    if implicit:
        # The banner waits for the handshake; data connections are private.
        def handle(self):
            self._pbsz = True
            self._prot = True
            self.secure_connection(self.ssl_context)

        def handle_ssl_established(self):
            with open(log, 'a') as out:
                out.write('TLS established\n')
            Base.handle(self)


if certificate:
    Handler.certfile = certificate
    Handler.dtp_handler = DataHandler
    Handler.keyfile = key
    # Clients resume the control connection's session on data connections,
    # which OpenSSL refuses without a session context.
    context = Handler.get_ssl_context()
    context.set_session_id(b'quillbox-tests')

authorizer = DummyAuthorizer()
authorizer.add_user('anna', password, folder, perm='elradfmwMT')
Handler.authorizer = authorizer
Handler.abstracted_fs = CuttingFS
Handler.permit_foreign_addresses = False
server = FTPServer(('127.0.0.1', 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
