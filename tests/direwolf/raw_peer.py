#!/usr/bin/env python3
"""A station on the air behind Direwolf B's KISS port, played by hand for the
program's AX.25 link (modulo 8, as a 2.0 station: a SABME gets DM, so a 2.2
caller falls back to SABM). It answers a call, takes I frames in sequence and
acknowledges each, answers polls, and once it holds AFTER bytes it does one
awkward but legal thing:

  reset  it restarts: what it had is forgotten and it calls again (SABM) on
         the link that is up, then takes what comes from the new sequence on;
  busy   it is busy for SECONDS: RNR to every frame and poll, what comes
         meanwhile is thrown away, then RR and the rest.

When the stream it expects (the lines of LINES, each ended by CR) has come to
its end, it says in an I frame of its own either "PEER GOT n BYTES IN ORDER"
(no gap and no repeat since its last start) or "PEER GOT A GAP ...", and then
ends the link.

Usage: raw_peer.py KISS_PORT MYCALL MODE AFTER SECONDS LINES
"""
import socket
import sys
import time

FEND, FESC, TFEND, TFESC = 0xC0, 0xDB, 0xDC, 0xDD
SABM, SABME, DISC, DM, UA = 0x2F, 0x6F, 0x43, 0x0F, 0x63
RR, RNR, REJ = 0x01, 0x05, 0x09


def log(*words):
    print(time.strftime("%H:%M:%S"), *words, flush=True)


def address(call, command_bit, last):
    name, _, ssid = call.partition("-")
    out = bytes((ord(c) << 1) for c in name.ljust(6))
    return out + bytes([0x60 | (0x80 if command_bit else 0) | (int(ssid or 0) << 1) | (1 if last else 0)])


def parse_address(b):
    call = "".join(chr(x >> 1) for x in b[:6]).strip()
    ssid = (b[6] >> 1) & 15
    return (call if ssid == 0 else "%s-%d" % (call, ssid)), bool(b[6] & 0x80), bool(b[6] & 1)


def kiss(frame):
    out = bytearray([FEND, 0])
    for x in frame:
        out += bytes([FESC, TFEND]) if x == FEND else bytes([FESC, TFESC]) if x == FESC else bytes([x])
    return bytes(out + bytes([FEND]))


class Peer:
    def __init__(self, port, me, mode, after, seconds, expected):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.settimeout(0.1)
        self.me, self.mode, self.after, self.seconds, self.expected = me, mode, after, seconds, expected
        self.other = None
        self.state = "idle"  # idle, up, calling, closing
        self.vr = self.vs = 0
        self.got = b""       # since the last start
        self.base = 0        # where in the expected stream `got` begins
        self.had = 0         # bytes held when it restarted
        self.done_trick = False
        self.busy_until = 0.0
        self.report = None   # (ns, info) until acknowledged
        self.next_try = 0.0
        self.rx = bytearray()
        self.escape = False

    def send(self, control, command, poll, info=None):
        frame = address(self.other, command, False) + address(self.me, not command, True)
        frame += bytes([control | (0x10 if poll else 0)])
        if info is not None:
            frame += bytes([0xF0]) + info
        self.sock.sendall(kiss(frame))

    def supervisory(self, kind, command=False, poll=False):
        busy = time.time() < self.busy_until
        self.send(((RNR if busy else kind) | (self.vr << 5)), command, poll)

    def frames(self):
        try:
            data = self.sock.recv(4096)
        except socket.timeout:
            return []
        if not data:
            raise SystemExit("Direwolf closed the KISS port")
        out = []
        for x in data:
            if x == FEND:
                if len(self.rx) > 1 and self.rx[0] & 0x0F == 0:
                    out.append(bytes(self.rx[1:]))
                self.rx = bytearray()
            elif self.escape:
                self.rx.append(FEND if x == TFEND else FESC)
                self.escape = False
            elif x == FESC:
                self.escape = True
            else:
                self.rx.append(x)
        return out

    def take(self, info):
        if time.time() < self.busy_until:
            return
        if not self.got and self.had:
            found = self.expected.find(info)
            self.base = found if 0 <= found <= self.had else -1
        self.got += info
        end = self.base + len(self.got)
        if self.base < 0:
            self.finish("PEER GOT A GAP AT ITS RESTART")
        elif self.expected[self.base:end] != self.got:
            self.finish("PEER GOT A GAP AT %d" % (self.base + len(self.got) - len(info)))
        elif end == len(self.expected):
            self.finish("PEER GOT %d BYTES IN ORDER" % len(self.expected))
        elif len(self.got) >= self.after and not self.done_trick:
            self.trick()

    def trick(self):
        self.done_trick = True
        if self.mode == "busy":
            self.busy_until = time.time() + self.seconds
            log("busy for", self.seconds, "s")
            self.supervisory(RNR)
        else:
            log("restarting after", len(self.got), "bytes")
            self.had = self.base + len(self.got)
            self.got = b""
            self.vr = self.vs = 0
            self.state = "calling"
            self.next_try = 0.0

    def finish(self, text):
        log(text)
        if self.report is None:
            self.report = (self.vs, (text + "\r").encode())
            self.vs = (self.vs + 1) & 7
            self.next_try = 0.0

    def on_frame(self, f):
        if len(f) < 15:
            return
        dest, dest_c, _ = parse_address(f[0:7])
        src, src_c, last = parse_address(f[7:14])
        at = 14
        while not last and len(f) >= at + 7:
            _, _, last = parse_address(f[at:at + 7])
            at += 7
        if dest != self.me or len(f) <= at:
            return
        command = dest_c and not src_c
        control = f[at]
        pf = bool(control & 0x10)
        if self.other is None:
            self.other = src
        if src != self.other:
            return
        if control & 1 == 0:  # I
            if self.state != "up":
                return
            ns, nr = (control >> 1) & 7, control >> 5
            self.acknowledged(nr)
            if ns == self.vr and time.time() >= self.busy_until:
                self.vr = (self.vr + 1) & 7
                self.take(f[at + 2:])
            if self.state == "up":
                self.supervisory(RR, poll=pf)
        elif control & 3 == 1:  # S
            if self.state != "up":
                return
            self.acknowledged(control >> 5)
            if command and pf:
                self.supervisory(RR, poll=True)
        else:
            u = control & ~0x10
            if u == SABME:
                self.send(DM, False, pf)
            elif u == SABM:
                self.send(UA, False, pf)
                if self.state != "calling":
                    self.state = "up"
                    self.vr = self.vs = 0
                    log("connected by", src)
            elif u == UA and self.state == "calling" and pf:
                self.state = "up"
                log("link reset done")
            elif u == UA and self.state == "closing" and pf:
                log("link ended")
                raise SystemExit(0)
            elif u == DISC:
                self.send(UA, False, pf)
                log("disconnected by", src)
                raise SystemExit(0)
            elif u == DM and pf:
                log("DM from", src)
                raise SystemExit(1)

    def acknowledged(self, nr):
        if self.report and nr == self.vs:
            log("report acknowledged")
            self.report = None
            self.state = "closing"
            self.next_try = 0.0

    def timers(self):
        now = time.time()
        if self.busy_until and now >= self.busy_until:
            self.busy_until = 0.0
            log("busy no more")
            self.supervisory(RR)
        if now < self.next_try:
            return
        self.next_try = now + 3
        if self.state == "calling":
            self.send(SABM, True, True)
        elif self.state == "closing":
            self.send(DISC, True, True)
        elif self.state == "up" and self.report:
            self.send((self.report[0] << 1) | (self.vr << 5), True, False, self.report[1])

    def run(self, limit):
        end = time.time() + limit
        while time.time() < end:
            for f in self.frames():
                self.on_frame(f)
            self.timers()
        raise SystemExit("no end within %d s" % limit)


def main():
    port, me, mode, after, seconds, lines = sys.argv[1:7]
    with open(lines, "rb") as f:
        expected = b"".join(line.rstrip(b"\r\n") + b"\r" for line in f if line.strip())
    log("listening as", me, "mode", mode, "expecting", len(expected), "bytes")
    Peer(int(port), me, mode, int(after), float(seconds), expected).run(600)


if __name__ == "__main__":
    main()
