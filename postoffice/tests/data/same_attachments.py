#!/usr/bin/python3
"""Compares a data file's attachment streams with Python's email package.

Usage: same_attachments.py DATAFILE (EML STORAGE)...  STORAGE is the name of
the message's storage under "Attachments", or "-" for a message that has
none. For each message the bytes of the streams in its storage must be the
decoded payloads of the source's parts that carry a file name, and no other
storage may be there. Prints what differs and exits 1 if anything does.
"""
import email
import email.policy
import sys

import olefile


def payloads(path):
    with open(path, 'rb') as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    return sorted(part.get_payload(decode=True) for part in message.walk()
                  if not part.is_multipart() and part.get_filename())


def main():
    ole = olefile.OleFileIO(sys.argv[1])
    pairs = list(zip(sys.argv[2::2], sys.argv[3::2]))
    faults = []
    total = 0
    named = {storage for _, storage in pairs if storage != '-'}
    present = {entry[1] for entry in ole.listdir(streams=True, storages=True)
               if len(entry) >= 2 and entry[0] == 'Attachments'}
    for extra in sorted(present - named):
        faults.append('storage of no message: %s' % extra)
    for eml, storage in pairs:
        want = payloads(eml)
        got = []
        if storage != '-':
            got = sorted(ole.openstream(entry).read() for entry in ole.listdir(streams=True, storages=False)
                         if len(entry) == 3 and entry[:2] == ['Attachments', storage])
        if got != want:
            faults.append('%s: streams %r, email %r' % (eml, got, want))
        else:
            print('%s: %d files the same' % (eml, len(got)))
        total += len(got)
    for fault in faults:
        print(fault)
    print('compared %d files' % total)
    return 1 if faults else 0


sys.exit(main())
