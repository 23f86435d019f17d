#!/usr/bin/python3
"""The SMTP server of the mail tests, on aiosmtpd.

Stores every message it accepts in the folder: NNNN.eml (the bytes as
received) and NNNN.env (sender, recipients separated by blanks, and the
client's address and port, one per line; written last); refuses with 554
a message whose bytes hold the --refuse text. Writes the file
"ready" once it listens. Ends on SIGTERM.
"""
import argparse
import os
import signal
import ssl

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Store:
    def __init__(self, folder, refuse):
        self.folder = folder
        self.refuse = refuse.encode() if refuse else None
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        if self.refuse and self.refuse in envelope.original_content:
            return '554 Refused by the test'
        self.count += 1
        base = os.path.join(self.folder, '%04d' % self.count)
        with open(base + '.eml', 'wb') as out:
            out.write(envelope.original_content)
        with open(base + '.env.part', 'w') as out:
            out.write('%s\n%s\n%s:%d\n' % (envelope.mail_from, ' '.join(envelope.rcpt_tos),
                                          session.peer[0], session.peer[1]))
        os.rename(base + '.env.part', base + '.env')
        return '250 OK'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--port', type=int, required=True)
    parser.add_argument('--folder', required=True)
    parser.add_argument('--user')
    parser.add_argument('--password')
    parser.add_argument('--cert')
    parser.add_argument('--key')
    parser.add_argument('--refuse')
    args = parser.parse_args()

    options = {}
    if args.user:
        login = args.user.encode()
        password = args.password.encode()

        def authenticate(server, session, envelope, mechanism, data):
            ok = isinstance(data, LoginPassword) and data.login == login and data.password == password
            return AuthResult(success=ok, handled=False)

        options.update(authenticator=authenticate, auth_required=True, auth_require_tls=False)
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        options.update(tls_context=context, require_starttls=True)

    controller = Controller(Store(args.folder, args.refuse), hostname='127.0.0.1', port=args.port, **options)
    controller.start()
    with open(os.path.join(args.folder, 'ready'), 'w'):
        pass
    signal.sigwait({signal.SIGTERM, signal.SIGINT})
    controller.stop()


if __name__ == '__main__':
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
    main()
