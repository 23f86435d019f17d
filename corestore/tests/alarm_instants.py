#!/usr/bin/python3
# The UTC instants at which a daily task of a local time of day is due in a
# zone, by Python's zoneinfo: "zone first-day days hh:mm warn-minutes".
# One line per due moment, in time order: "W|A unix-seconds". A local time
# that the zone skips is due at the first moment after it; one that it
# repeats, at its first instance.
import datetime
import sys
from zoneinfo import ZoneInfo

zone = ZoneInfo(sys.argv[1])
first = datetime.date.fromisoformat(sys.argv[2])
days = int(sys.argv[3])
hour, minute = (int(part) for part in sys.argv[4].split(":"))
warn = int(sys.argv[5])
utc = datetime.timezone.utc


def due(local):
    """The first UTC instant whose local wall time is at or after `local`."""
    aware = local.replace(tzinfo=zone, fold=0)
    instant = aware.astimezone(utc)
    if instant.astimezone(zone).replace(tzinfo=None) == local:
        return instant
    # Skipped: walk back to the transition by seconds.
    t = instant
    while (t - datetime.timedelta(seconds=1)).astimezone(zone).replace(tzinfo=None) >= local:
        t -= datetime.timedelta(seconds=1)
    return t


out = []
for n in range(days):
    day = first + datetime.timedelta(days=n)
    start = datetime.datetime(day.year, day.month, day.day, hour, minute)
    if warn:
        out.append(("W", due(start - datetime.timedelta(minutes=warn))))
    out.append(("A", due(start)))
out.sort(key=lambda item: item[1])
for kind, instant in out:
    print(kind, int(instant.timestamp()))
