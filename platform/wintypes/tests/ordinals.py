#!/usr/bin/python3
"""Writes every date from 1 January 1 to 31 December 9999 with Python's
proleptic Gregorian ordinal (date.toordinal) to standard output, one record
of year (int16), month (int8), day (int8) and ordinal (int32), little-endian,
in date order."""
import datetime
import struct
import sys

def main():
    one_day = datetime.timedelta(days=1)
    record = struct.Struct('<hbbi')
    out = bytearray()
    d = datetime.date(1, 1, 1)
    last = datetime.date(9999, 12, 31)
    while True:
        out += record.pack(d.year, d.month, d.day, d.toordinal())
        if d == last:
            break
        d += one_day
    sys.stdout.buffer.write(out)

main()
