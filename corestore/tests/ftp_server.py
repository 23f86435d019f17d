"""An FTP server (pyftpdlib) on 127.0.0.1 for the remote-file tests: user
"anna" with the password of argv[3] owns the folder argv[1]. Prints its
port, then logs each command but the password to argv[2]."""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

folder, log, password = sys.argv[1], sys.argv[2], sys.argv[3]
logging.disable(logging.CRITICAL)


class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        if cmd != 'PASS':
            with open(log, 'a') as out:
                out.write('%s %s\n' % (cmd, arg or ''))
        return super().pre_process_command(line, cmd, arg)


authorizer = DummyAuthorizer()
authorizer.add_user('anna', password, folder, perm='elradfmwMT')
Handler.authorizer = authorizer
Handler.permit_foreign_addresses = False
server = FTPServer(('127.0.0.1', 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
