"""The occurrences of recurrence rules as python3-dateutil gives them.

Reads a JSON list of rules from the file named as the argument (else from
standard input); each rule has a name, a
start date and the end of the window (YYYY-MM-DD), one or more rrule
specifications (freq, interval and the by-parts, wkst, count, until), and
optionally "rdate" (the start date is an occurrence in any case) and
"exdates". Writes one line per rule: its name and the occurrences from the
start to the end of the window, both included.
"""

import datetime
import json
import sys

from dateutil import rrule

FREQ = {"DAILY": rrule.DAILY, "WEEKLY": rrule.WEEKLY, "MONTHLY": rrule.MONTHLY, "YEARLY": rrule.YEARLY}
# Monday is 0, as dateutil counts.
WEEKDAYS = [rrule.MO, rrule.TU, rrule.WE, rrule.TH, rrule.FR, rrule.SA, rrule.SU]


def day(text):
    return datetime.datetime.strptime(text, "%Y-%m-%d")


def main():
    if len(sys.argv) > 1:
        with open(sys.argv[1], encoding="utf-8") as source:
            rules = json.load(source)
    else:
        rules = json.load(sys.stdin)
    out = []
    for rule in rules:
        start = day(rule["start"])
        end = day(rule["end"])
        rules_set = rrule.rruleset()
        for spec in rule["rules"]:
            kwargs = {"freq": FREQ[spec["freq"]], "dtstart": start, "interval": spec.get("interval", 1)}
            if "byweekday" in spec:
                kwargs["byweekday"] = [WEEKDAYS[w] for w in spec["byweekday"]]
            if "bynweekday" in spec:
                kwargs["byweekday"] = [WEEKDAYS[w](n) for w, n in spec["bynweekday"]]
            for part in ("bymonthday", "bymonth", "bysetpos"):
                if part in spec:
                    kwargs[part] = spec[part]
            if "wkst" in spec:
                kwargs["wkst"] = WEEKDAYS[spec["wkst"]]
            if "count" in spec:
                kwargs["count"] = spec["count"]
            if "until" in spec:
                kwargs["until"] = day(spec["until"])
            rules_set.rrule(rrule.rrule(**kwargs))
        if rule.get("rdate"):
            rules_set.rdate(start)
        for text in rule.get("exdates", []):
            rules_set.exdate(day(text))
        dates = rules_set.between(start, end, inc=True)
        out.append(" ".join([rule["name"]] + [d.strftime("%Y-%m-%d") for d in dates]))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
