#!/usr/bin/env python3
"""The audio cable between two Direwolf instances without a sound card.

Each instance plays into a named pipe (an ALSA file PCM with a null slave) and
listens for samples on a UDP port. This reads each pipe and sends what it holds
to the other side's port as a sound card would deliver it: 16-bit mono at the
given rate, one datagram every 10 ms, silence when nothing plays, after a short
jitter buffer, scaled down so the receiver sees a moderate level.

A fault may be asked for: MUTE, the chance that a 10-ms piece of a
transmission is replaced by silence, which spoils the frame it belongs to (a
256-byte frame at 9600 baud spans 23 pieces).

Each transmission forwarded is noted on a line of its own: who sent it, the
time of day it began and how long it lasted ("air A 13:32:50.123 1.234 s");
the count of pieces muted comes last.

Usage: audio_forward.py RATE PIPE_A UDP_PORT_B PIPE_B UDP_PORT_A [MUTE [SEED]]
"""
import os
import random
import select
import signal
import socket
import sys
import time
from datetime import datetime

TICK = 0.010
JITTER = 0.030
GAIN = 0.25


def scaled(chunk):
    samples = memoryview(chunk).cast("h")
    out = bytearray(len(chunk))
    view = memoryview(out).cast("h")
    for i, s in enumerate(samples):
        view[i] = int(s * GAIN)
    return bytes(out)


class Direction:
    def __init__(self, name, pipe, port, frame_bytes, mute, rng):
        self.name = name
        # Open for reading without waiting for the writer; keep a writer of
        # our own so that the pipe never reads as ended between plays.
        self.fd = os.open(pipe, os.O_RDONLY | os.O_NONBLOCK)
        self.keep = os.open(pipe, os.O_WRONLY | os.O_NONBLOCK)
        self.port = port
        self.frame_bytes = frame_bytes
        self.pending = bytearray()
        self.playing_since = None
        self.mute = mute
        self.rng = rng
        self.muted = 0
        self.on_air = None  # (time of day, monotonic) of the transmission under way

    def read(self):
        try:
            while True:
                chunk = os.read(self.fd, 65536)
                if not chunk:
                    return
                self.pending += chunk
        except BlockingIOError:
            pass

    def next_frame(self, now):
        if len(self.pending) < self.frame_bytes:
            self.playing_since = None
            if self.on_air:
                began, at = self.on_air
                print("air %s %s %.3f s" % (self.name, began.strftime("%H:%M:%S.%f")[:-3],
                                            now - at), flush=True)
                self.on_air = None
            return bytes(self.frame_bytes)
        if self.playing_since is None:
            self.playing_since = now
        if now - self.playing_since < JITTER:
            return bytes(self.frame_bytes)
        if not self.on_air:
            self.on_air = (datetime.now(), now)
        frame = bytes(self.pending[: self.frame_bytes])
        del self.pending[: self.frame_bytes]
        if self.mute > 0 and self.rng.random() < self.mute:
            self.muted += 1
            return bytes(self.frame_bytes)
        return scaled(frame)


def main():
    if len(sys.argv) not in (6, 7, 8):
        sys.exit(__doc__)
    rate = int(sys.argv[1])
    mute = float(sys.argv[6]) if len(sys.argv) > 6 else 0.0
    rng = random.Random(int(sys.argv[7]) if len(sys.argv) > 7 else 1)
    frame_bytes = int(rate * TICK) * 2
    sides = [
        Direction("A", sys.argv[2], int(sys.argv[3]), frame_bytes, mute, rng),
        Direction("B", sys.argv[4], int(sys.argv[5]), frame_bytes, mute, rng),
    ]
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)

    def stop(*_):
        print("pieces muted: A to B %d, B to A %d" % (sides[0].muted, sides[1].muted), flush=True)
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    next_tick = time.monotonic()
    while True:
        wait = max(0.0, next_tick - time.monotonic())
        ready, _, _ = select.select([s.fd for s in sides], [], [], wait)
        for s in sides:
            if s.fd in ready:
                s.read()
        now = time.monotonic()
        while now >= next_tick:
            for s in sides:
                sock.sendto(s.next_frame(next_tick), ("127.0.0.1", s.port))
            next_tick += TICK
            # After a stall, catch up at once rather than in a burst later.
            if now - next_tick > 0.2:
                next_tick = now


if __name__ == "__main__":
    main()
