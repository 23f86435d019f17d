#!/usr/bin/python3
"""Prints how Python's email package reads a message, for the MIME tests.

Usage: read_message.py FILE. One line per field: a key, a tab and the
value's UTF-8 bytes in hex; "structure" gives the tree of content types. Bodies are the ones get_body() picks; the
attachments are every other leaf part in tree order, not looking inside
attached messages. Line ends of bodies are given as LF.
"""
import email
import email.policy
import sys


def put(key, value):
    if value is None:
        return
    if isinstance(value, str):
        value = value.encode('utf-8', 'surrogateescape')
    sys.stdout.write('%s\t%s\n' % (key, value.hex()))


def leaves(part):
    if part.get_content_maintype() == 'multipart':
        for sub in part.iter_parts():
            yield from leaves(sub)
    else:
        yield part


def structure(part):
    if part.get_content_maintype() == 'multipart':
        return '%s(%s)' % (part.get_content_type(), ','.join(structure(p) for p in part.iter_parts()))
    return part.get_content_type()


def main():
    with open(sys.argv[1], 'rb') as f:
        msg = email.message_from_binary_file(f, policy=email.policy.default)
    put('structure', structure(msg))
    for name in ('From', 'To', 'Cc', 'Bcc', 'Reply-To', 'Subject', 'Date', 'Message-ID',
                 'MIME-Version', 'Return-Receipt-To'):
        if msg[name] is not None:
            put('header:' + name.lower(), str(msg[name]))
    bodies = []
    for kind in ('plain', 'html', 'rtf'):
        body = msg.get_body(preferencelist=(kind,))
        if body is not None:
            bodies.append(body)
            put('body:' + kind, body.get_content().replace('\r\n', '\n'))
            put('encoding:' + kind, body.get('Content-Transfer-Encoding'))
    for body in bodies:
        if body.get_content_charset():
            put('charset', body.get_content_charset())
            break
    n = 0
    for part in leaves(msg):
        if any(part is body for body in bodies):
            continue
        key = 'att%d:' % n
        n += 1
        put(key + 'type', part.get_content_maintype())
        put(key + 'subtype', part.get_content_subtype())
        put(key + 'filename', part.get_filename())
        cid = part['Content-ID']
        if cid is not None:
            put(key + 'content-id', str(cid).strip().strip('<>'))
        put(key + 'disposition', part.get_content_disposition())
        put(key + 'encoding', part.get('Content-Transfer-Encoding'))
        if part.get_content_type() == 'message/delivery-status':
            for block in part.get_payload():
                for field, value in block.items():
                    put(key + 'field', '%s: %s' % (field, value))
        elif part.get_content_maintype() == 'message':
            inner = part.get_payload(0)
            put(key + 'message-subject', str(inner['Subject']))
            put(key + 'message-from', str(inner['From']))
        else:
            put(key + 'content', part.get_payload(decode=True))
    put('attachments', str(n))


if __name__ == '__main__':
    main()
