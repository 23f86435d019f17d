#!/usr/bin/python3
"""Prints how Python's email package (policy.default) reads each message.

Usage: read_corpus.py FILE... One line per field: a key, a tab and the
value's UTF-8 bytes in hex; "file" starts the fields of the next message.
Keys: subject; from, to, cc (one line per address, the bare address in lower
case); date (seconds since 1970, when the date can be read); plain and html
(the bodies get_body picks, line ends as LF); att-name and att-sha256 (each
leaf part that is neither a body nor a message, and that has a file name, in
tree order); inner-subject (each attached message); malformed ("yes" when
the header block starts with a folded line or a line of text cuts it short).
"""
import email
import email.errors
import email.policy
import email.utils
import hashlib
import os
import sys

# The same output as mailwire's test reading of one message.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                '..', '..', '..', 'platform', 'mailwire', 'tests', 'data'))
from read_message import put  # noqa: E402


def leaves(part):
    if part.is_multipart() and part.get_content_maintype() != 'message':
        for sub in part.iter_parts():
            yield from leaves(sub)
    else:
        yield part


def header_text(msg, name):
    try:
        value = msg[name]
    except Exception:
        return None
    return None if value is None else str(value)


def addresses(msg, name):
    try:
        value = msg[name]
        if value is None:
            return []
        return [a.addr_spec.lower() for a in value.addresses if a.addr_spec and a.addr_spec != '<>']
    except Exception:
        return []


def content(part):
    try:
        return part.get_content()
    except Exception:
        payload = part.get_payload(decode=True) or b''
        return payload.decode('utf-8', 'replace')


def read(path):
    # From bytes: a file object would be read with universal newlines,
    # which turns the CR LF of every line into LF.
    with open(path, 'rb') as f:
        msg = email.message_from_bytes(f.read(), policy=email.policy.default)
    put('file', path)
    put('subject', header_text(msg, 'Subject'))
    for name in ('from', 'to', 'cc'):
        for address in addresses(msg, name):
            put(name, address)
    date = header_text(msg, 'Date')
    if date:
        try:
            put('date', str(int(email.utils.parsedate_to_datetime(date).timestamp())))
        except Exception:
            pass
    bodies = []
    for kind in ('plain', 'html'):
        body = msg.get_body(preferencelist=(kind,))
        if body is not None:
            bodies.append(body)
            put(kind, content(body).replace('\r\n', '\n'))
    for part in leaves(msg):
        if any(part is body for body in bodies):
            continue
        if part.get_content_maintype() == 'message':
            payload = part.get_payload()
            inner = payload[0] if isinstance(payload, list) and payload else None
            if inner is not None:
                put('inner-subject', header_text(inner, 'Subject') or '')
            continue
        name = part.get_filename()
        if not name:
            continue
        put('att-name', name)
        put('att-sha256', hashlib.sha256(part.get_payload(decode=True) or b'').hexdigest())
    header_defects = (email.errors.MissingHeaderBodySeparatorDefect,
                      email.errors.FirstHeaderLineIsContinuationDefect)
    if any(isinstance(d, header_defects) for d in msg.defects) or not msg.keys():
        put('malformed', 'yes')


def main():
    for path in sys.argv[1:]:
        read(path)


if __name__ == '__main__':
    main()
