#!/usr/bin/env python3
"""A station behind Direwolf's AGW port, for the station test.

  agw_client.py PORT monitor FILE SECONDS
      writes each frame Direwolf hears or sends, as its AGW monitor gives it,
      to FILE (one frame a paragraph) for SECONDS
  agw_client.py PORT ui FROM TO DIGI,DIGI* TEXT
      sends TEXT as a UI frame from FROM to TO through the digipeaters (a "*"
      marks one as having repeated it already) as a raw frame
  agw_client.py PORT call FROM TO SECONDS
      calls TO as FROM and prints what arrives on the link for SECONDS, then
      hangs up
"""
import socket
import struct
import sys
import time


def header(kind, call_from="", call_to="", data=b"", pid=0):
    return (struct.pack("<B3xBxBx10s10sII", 0, ord(kind), pid, call_from.encode(),
                        call_to.encode(), len(data), 0) + data)


def connect(port):
    s = socket.create_connection(("127.0.0.1", int(port)), timeout=10)
    s.settimeout(0.2)
    return s


def frames(s, seconds):
    """Yields (kind, from, to, data) for SECONDS."""
    buf = b""
    end = time.time() + seconds
    while time.time() < end:
        try:
            chunk = s.recv(65536)
        except socket.timeout:
            continue
        if not chunk:
            return
        buf += chunk
        while len(buf) >= 36:
            kind = chr(buf[4])
            call_from = buf[8:18].split(b"\0")[0].decode(errors="replace")
            call_to = buf[18:28].split(b"\0")[0].decode(errors="replace")
            size = struct.unpack("<I", buf[28:32])[0]
            if len(buf) < 36 + size:
                break
            yield kind, call_from, call_to, buf[36:36 + size]
            buf = buf[36 + size:]


def address(call, flag, last, command):
    base, _, ssid = call.partition("-")
    field = bytes(ord(c) << 1 for c in base.upper().ljust(6))
    return field + bytes([0x60 | (0x80 if flag else 0) | (int(ssid or 0) << 1) | (1 if last else 0)])


def ui_frame(call_from, call_to, digis, text):
    path = [d for d in digis.split(",") if d]
    out = address(call_to, True, False, True) + address(call_from, False, not path, True)
    for i, d in enumerate(path):
        out += address(d.rstrip("*"), d.endswith("*"), i == len(path) - 1, True)
    return out + bytes([0x03, 0xF0]) + text.encode()


def main():
    port, what = sys.argv[1], sys.argv[2]
    s = connect(port)
    if what == "monitor":
        out, seconds = sys.argv[3], float(sys.argv[4])
        s.sendall(header("m"))
        with open(out, "w") as f:
            for kind, call_from, call_to, data in frames(s, seconds):
                if kind in "UIST":
                    f.write(data.rstrip(b"\0").decode("latin-1").replace("\r", "\n") + "\n")
                    f.flush()
    elif what == "ui":
        call_from, call_to, digis, text = sys.argv[3:7]
        s.sendall(header("K", data=b"\0" + ui_frame(call_from, call_to, digis, text)))
        time.sleep(0.5)
    elif what == "call":
        call_from, call_to, seconds = sys.argv[3], sys.argv[4], float(sys.argv[5])
        s.sendall(header("X", call_from))
        s.sendall(header("C", call_from, call_to))
        for kind, _, _, data in frames(s, seconds):
            if kind in "CDd":
                sys.stdout.write("%s %s\n" % (kind, data.decode("latin-1").replace("\r", "\\r")))
                sys.stdout.flush()
        s.sendall(header("d", call_from, call_to))
        time.sleep(0.5)
    else:
        sys.exit("agw_client.py: no such action " + what)


if __name__ == "__main__":
    main()
