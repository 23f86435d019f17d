#!/usr/bin/python3
"""Reads a sent message as the world reads it, with Python's email package.

Prints one field per line, "key<TAB>value", line breaks in values written as
\\n: the headers asked for, the plain and HTML bodies, and per part its type,
Content-ID, disposition, file name, "x-quillbox-data" and, for a data-file
part, whether olefile opens it and the texts of argv[2:] found in its
streams (as UTF-8 or UTF-16, zlib blocks inflated): "holds:TEXT"; last, the
texts of argv[2:] seen anywhere in the message, raw or decoded: "clear:TEXT".
"""
import email
import email.policy
import io
import sys
import zlib

import olefile


def inflated(data):
    """The stream's bytes followed by whatever zlib blocks inside it hold."""
    pieces = [data]
    for start in range(len(data) - 1):
        if data[start] == 0x78 and data[start + 1] in (0x01, 0x5e, 0x9c, 0xda):
            try:
                pieces.append(zlib.decompressobj().decompress(data[start:]))
            except zlib.error:
                pass
    return b''.join(pieces)


def out(key, value):
    print('%s\t%s' % (key, str(value).replace('\r', '\\r').replace('\n', '\\n')))


def main():
    with open(sys.argv[1], 'rb') as source:
        message = email.message_from_binary_file(source, policy=email.policy.default)
    needles = sys.argv[2:]
    for name in ('from', 'to', 'cc', 'bcc', 'reply-to', 'subject', 'return-receipt-to'):
        if message[name] is not None:
            out('header:' + name, message[name])
    plain = message.get_body(('plain',))
    if plain is not None:
        out('body:plain', plain.get_content())
    html = message.get_body(('html',))
    if html is not None:
        out('body:html', html.get_content())
    index = 0
    for part in message.walk():
        if part.is_multipart() or part is plain or part is html:
            continue
        key = 'part%d:' % index
        index += 1
        out(key + 'type', part.get_content_type())
        cid = part['content-id']
        if cid is not None:
            out(key + 'cid', cid.strip().strip('<>'))
        out(key + 'disposition', part.get_content_disposition() or '')
        out(key + 'filename', part.get_filename() or '')
        payload = part.get_payload(decode=True) or b''
        out(key + 'size', len(payload))
        data = part['x-quillbox-data']
        if data is not None:
            out(key + 'data', data)
            if olefile.isOleFile(io.BytesIO(payload)):
                out(key + "ole", 1)
                ole = olefile.OleFileIO(io.BytesIO(payload))
                blob = b''.join(inflated(ole.openstream(s).read()) for s in ole.listdir(streams=True))
                for needle in needles:
                    if needle.encode() in blob or needle.encode('utf-16-le') in blob:
                        out(key + 'holds', needle)
    out('parts', index)
    # Every text of argv[2:] that the message shows anywhere, raw or decoded
    # (bodies, parts, data files' streams): "clear:TEXT".
    with open(sys.argv[1], 'rb') as source:
        seen = [source.read()]
    for part in message.walk():
        if not part.is_multipart():
            payload = part.get_payload(decode=True) or b''
            seen.append(payload)
            if olefile.isOleFile(io.BytesIO(payload)):
                ole = olefile.OleFileIO(io.BytesIO(payload))
                seen.extend(inflated(ole.openstream(s).read()) for s in ole.listdir(streams=True))
    blob = b''.join(seen)
    for needle in needles:
        if needle.encode() in blob or needle.encode('utf-16-le') in blob:
            out('clear', needle)


if __name__ == '__main__':
    main()
