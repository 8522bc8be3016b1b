#!/usr/bin/env python3
"""Reads a reminders calendar file with a real iCalendar reader (python3-icalendar) and checks it
holds the two repeating reminders: check-reminders-ics.py FILE HH:MM WEEKDAY DAILY_TITLE WEEKLY_TITLE.
The daily one starts at HH:MM and repeats every day, the weekly one at 08:00 on WEEKDAY (MO..SU)
every week; each has a display alarm at its start. Prints what is wrong and exits 1."""
import datetime
import sys

import icalendar


def main(path, time, weekday, daily_title, weekly_title):
    with open(path, "rb") as f:
        raw = f.read()
    problems = []
    if b"\r\n" not in raw or raw.replace(b"\r\n", b"").find(b"\n") != -1:
        problems.append("lines do not end with CRLF")
    if any(len(line) > 75 for line in raw.split(b"\r\n")):
        problems.append("a line is longer than 75 octets")
    cal = icalendar.Calendar.from_ical(raw)
    if str(cal.get("VERSION")) != "2.0" or not cal.get("PRODID"):
        problems.append("no VERSION 2.0 or PRODID")
    events = [c for c in cal.walk() if c.name == "VEVENT"]
    by_title = {str(e.get("SUMMARY")): e for e in events}
    if len(events) != 2 or set(by_title) != {daily_title, weekly_title}:
        problems.append("events: %r" % sorted(by_title))
        print("\n".join(problems))
        return 1
    hour, minute = (int(x) for x in time.split(":"))
    days = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"]
    for title, freq, at, day in ((daily_title, "DAILY", (hour, minute), None), (weekly_title, "WEEKLY", (8, 0), weekday)):
        e = by_title[title]
        start = e.decoded("DTSTART")
        if not isinstance(start, datetime.datetime) or start.tzinfo is not None:
            problems.append("%s: DTSTART is not a local time: %r" % (title, start))
            continue
        if (start.hour, start.minute) != at:
            problems.append("%s: starts at %02d:%02d" % (title, start.hour, start.minute))
        rule = e.get("RRULE")
        if rule is None or rule.get("FREQ") != [freq]:
            problems.append("%s: rule %r" % (title, rule))
        if day is not None:
            if rule.get("BYDAY") != [day]:
                problems.append("%s: on %r, not %s" % (title, rule.get("BYDAY"), day))
            if days[start.weekday()] != day:
                problems.append("%s: first on %s, not %s" % (title, days[start.weekday()], day))
        if not e.get("UID") or not e.get("DTSTAMP"):
            problems.append("%s: no UID or DTSTAMP" % title)
        alarms = [c for c in e.walk() if c.name == "VALARM"]
        if len(alarms) != 1 or str(alarms[0].get("ACTION")) != "DISPLAY":
            problems.append("%s: alarms %r" % (title, alarms))
        elif alarms[0].decoded("TRIGGER") != datetime.timedelta(0) or not alarms[0].get("DESCRIPTION"):
            problems.append("%s: the alarm is not at the start or says nothing" % title)
    print("\n".join(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
