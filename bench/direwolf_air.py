#!/usr/bin/env python3
"""Where the air time of a transfer on the Direwolf rig goes.

Reads the runs that bench/direwolf_anchor.sh kept with LOGS=DIR (each run's
folder holds its session's log with the time of day of each step, the audio
forwarder's note of every transmission, and both Direwolfs' logs) and prints,
for the YD and the YU of each run, how the time between GO and the end of the
transfer was spent: the transmissions of each side (count, seconds on the
air, the longest), the turnarounds (from the end of one side's transmission
to the start of the other's), the silence, and the frames each Direwolf sent
or heard (I frames, RR, REJ, SREJ, polls) in that time.

Usage: bench/direwolf_air.py RUN_DIR...   (e.g. LOGS/9600-clean-1-*)
"""
import collections
import datetime
import glob
import os
import re
import sys

MARK = re.compile(r"^(\S.*?)\s+at\s+[0-9.]+ s \((\d\d:\d\d:\d\d\.\d{3})\)")
AIR = re.compile(r"^air ([AB]) (\d\d:\d\d:\d\d\.\d{3}) ([0-9.]+) s")
# [0.4 13:36:55.%3N] N0BBS-1>N0SKY:(I cmd, n(s)=6, n(r)=5, p=0, ...
FRAME = re.compile(r"^\[0(L|\.\d+) (\d\d:\d\d:\d\d)[^\]]*\] \S+?:\((\w+) (cmd|res)[^)]*?(?:[pf]=(\d))?")


def seconds(clock):
    t = datetime.datetime.strptime(clock, "%H:%M:%S.%f" if "." in clock else "%H:%M:%S")
    return t.hour * 3600 + t.minute * 60 + t.second + t.microsecond / 1e6


def lines(path):
    try:
        with open(path, errors="replace") as f:
            return f.read().splitlines()
    except OSError:
        return []


def phases(folder):
    """(name, start, end) of the YD and the YU, in seconds of the day."""
    marks = {}
    for line in lines(os.path.join(folder, "session.log")):
        m = MARK.match(line)
        if m:
            marks[m.group(1)] = seconds(m.group(2))
    out = []
    for name, start, end in (("YD", "download begins", "downloaded"),
                             ("YU", "upload begins", "uploaded")):
        if start in marks and end in marks:
            out.append((name, marks[start], marks[end]))
    return out


def air(folder):
    out = []
    for line in lines(os.path.join(folder, "forward.log")):
        m = AIR.match(line)
        if m:
            out.append((m.group(1), seconds(m.group(2)), float(m.group(3))))
    return out


def frames(folder, side):
    """(second of the day, sent by this side, type, poll or final bit)."""
    out = []
    for line in lines(os.path.join(folder, "direwolf-%s.log" % side)):
        m = FRAME.match(line)
        if m:
            out.append((seconds(m.group(2)), m.group(1) == "L", m.group(3), m.group(5) == "1"))
    return out


def describe(folder):
    run = os.path.basename(folder.rstrip("/"))
    # The run's folder holds one folder per session of direwolf_test.sh.
    inner = [d for d in glob.glob(os.path.join(folder, "*")) if os.path.isdir(d)]
    if len(inner) == 1 and not os.path.exists(os.path.join(folder, "session.log")):
        folder = inner[0]
    transmissions = air(folder)
    by_side = {s: frames(folder, s.lower()) for s in "AB"}
    for name, start, end in phases(folder):
        took = end - start
        within = [t for t in transmissions if start <= t[1] < end]
        print("%s %s: %.1f s from GO to the end" % (run, name, took))
        busy = 0.0
        for side in "AB":
            mine = [t for t in within if t[0] == side]
            total = sum(t[2] for t in mine)
            busy += total
            longest = max((t[2] for t in mine), default=0)
            print("  %s on the air: %4d transmissions, %6.1f s, mean %.3f s, longest %.3f s" % (
                side, len(mine), total, total / len(mine) if mine else 0, longest))
        # Turnaround: the end of one side's transmission to the start of the
        # next one, by the same side (it went on) or the other (it answered).
        turns = collections.defaultdict(list)
        for a, b in zip(within, within[1:]):
            turns[a[0] + b[0]].append(b[1] - (a[1] + a[2]))
        for key in ("BA", "AB", "AA", "BB"):
            gaps = sorted(turns.get(key, []))
            if gaps:
                print("  %s then %s: %4d times, median %.3f s, total %6.1f s, longest %.3f s" % (
                    key[0], key[1], len(gaps), gaps[len(gaps) // 2], sum(gaps), gaps[-1]))
        head = within[0][1] - start if within else took
        tail = end - (within[-1][1] + within[-1][2]) if within else 0
        print("  silence %.1f s (%.0f %% of the phase), of it %.1f s before the first "
              "transmission and %.1f s after the last" % (took - busy, 100 * (took - busy) / took,
                                                          head, tail))
        for side in "AB":
            count = collections.Counter()
            for at, sent, kind, pf in by_side[side]:
                if int(start) <= at <= end:
                    count[("sent " if sent else "heard ") + kind + (" P/F" if pf and kind != "I" else "")] += 1
            print("  Direwolf %s: %s" % (side, ", ".join("%s %d" % kv for kv in sorted(count.items()))))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for folder in sys.argv[1:]:
        describe(folder)


if __name__ == "__main__":
    main()
