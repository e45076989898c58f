#!/usr/bin/env python3
"""terminal_bytes.py PROGRAM DATA_DIR OUT.json KEY...

Runs the terminal program in a pseudo-terminal of 80x25 (TERM=xterm-256color)
on the data folder, waits for the main menu, then sends the keys (Enter,
Esc, Up, Down, PgUp, PgDn) one at a time and writes what the program wrote
for each, for the browser benchmark to feed to xterm.js: what a web
terminal in front of the program would be given.
"""
import base64
import fcntl
import json
import os
import select
import struct
import subprocess
import sys
import termios
import time

KEYS = {"Enter": b"\r", "Esc": b"\x1b", "Up": b"\x1b[A", "Down": b"\x1b[B", "PgUp": b"\x1b[5~", "PgDn": b"\x1b[6~"}


def read_until_quiet(fd, quiet_s, limit_s=5.0):
    out = b""
    deadline = time.monotonic() + limit_s
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], quiet_s)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    return out


def main():
    program, data, out_path, *keys = sys.argv[1:]
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("NO_COLOR", None)
    child = subprocess.Popen([program, "--data", data], stdin=slave, stdout=slave, stderr=slave, env=env,
                             close_fds=True, start_new_session=True)
    os.close(slave)
    # The title screen stays three seconds; then the two pages before the
    # main menu, each passed with Enter.
    start = read_until_quiet(master, 3.5, 8.0)
    for _ in range(2):
        os.write(master, b"\r")
        start += read_until_quiet(master, 0.3)
    steps = []
    for key in keys:
        os.write(master, KEYS[key])
        steps.append({"key": key, "bytes": base64.b64encode(read_until_quiet(master, 0.06)).decode()})
    child.kill()
    child.wait()
    with open(out_path, "w") as f:
        json.dump({"start": base64.b64encode(start).decode(), "steps": steps}, f)


if __name__ == "__main__":
    main()
