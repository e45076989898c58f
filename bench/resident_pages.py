#!/usr/bin/env python3
"""Which pages of the program's file are resident at the main menu, by part.

Starts the program in a pseudo-terminal (80x25) on a data folder, passes
the two intro pages, presses Down 20 times in the main menu, then reads
/proc/PID/pagemap (root only: the present bit) for every page the program's
file maps, and gives each page of code to the part of the program (library
and object file) that owns most of it, from the link map the build writes
beside the program (build/misadose.map).

  python3 bench/resident_pages.py [--program build/misadose] [--data build/data] [--runs N]

Prints a map of the pages (# resident, . not) and, per part, the KiB
resident of the KiB it takes; with --runs, the total of each run (the
pages resident move with where the system mapped the file, some 64 KiB at
a time around each page used).
"""
import argparse
import collections
import fcntl
import os
import pty
import re
import select
import struct
import termios
import time


def text_sections(map_path):
    """(address, size, input file) of each input section in .text."""
    out, in_text = [], False
    with open(map_path) as f:
        for line in f:
            if line.startswith('.text'):
                in_text = True
                continue
            if in_text and re.match(r'^\.\w', line) and not line.startswith('.text'):
                in_text = False
            if not in_text:
                continue
            m = re.match(r'^ (?:\.text[\w.$*-]*)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)', line)
            if m and int(m.group(2), 16):
                out.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3)))
    return out


def part(input_file):
    m = re.search(r'libmisadose_(\w+)\.a\((\w+)', input_file)
    if m:
        return m.group(1) + ('/' + m.group(2) if m.group(1) == 'app' else '')
    if 'misadose.dir' in input_file:
        return 'program/' + os.path.basename(input_file).split('.')[0]
    if 'libstdc++' in input_file or 'libsupc++' in input_file:
        return 'C++ runtime'
    if 'libgcc' in input_file:
        return 'libgcc'
    return 'other'


def resident_at_menu(program, data):
    """(file offset, resident, permissions) of every page the program's file maps."""
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
        env = dict(os.environ, TERM='xterm-256color', LANG='C.UTF-8')
        os.execve(program, [program, '--data', data], env)

    def drain(seconds):
        end = time.time() + seconds
        while time.time() < end:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                try:
                    os.read(fd, 65536)
                except OSError:
                    return

    drain(1.0)
    for key in ['\r', '\r'] + ['\x1b[B'] * 20:
        os.write(fd, key.encode())
        drain(0.05)
    drain(1.0)
    pages = []
    name = os.path.realpath(program)
    with open(f'/proc/{pid}/maps') as maps, open(f'/proc/{pid}/pagemap', 'rb') as pagemap:
        for line in maps:
            f = line.split()
            if len(f) < 6 or os.path.realpath(f[5]) != name:
                continue
            start, end = (int(x, 16) for x in f[0].split('-'))
            offset = int(f[2], 16)
            for address in range(start, end, 4096):
                pagemap.seek(address // 4096 * 8)
                entry = struct.unpack('Q', pagemap.read(8))[0]
                pages.append((offset + address - start, bool(entry >> 63), f[1]))
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    os.close(fd)
    return pages


def main():
    args = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    args.add_argument('--program', default='build/misadose')
    args.add_argument('--data', default='build/data')
    args.add_argument('--runs', type=int, default=1)
    o = args.parse_args()
    owners = {}
    for address, size, input_file in text_sections(o.program + '.map'):
        for page in range(address // 4096, (address + size - 1) // 4096 + 1):
            owners.setdefault(page, collections.Counter())[part(input_file)] += size
    totals = []
    for _ in range(o.runs):
        pages = resident_at_menu(o.program, o.data)
        totals.append(sum(4 for _, present, _ in pages if present))
    resident, mapped = collections.Counter(), collections.Counter()
    picture = ''
    for offset, present, perms in pages:
        owner = owners.get(offset // 4096)
        key = owner.most_common(1)[0][0] if owner else 'not code (' + perms + ')'
        mapped[key] += 4
        resident[key] += 4 if present else 0
        picture += '#' if present else '.'
    print('the pages of the program\'s file, 4 KiB each (# resident at the main menu):')
    for i in range(0, len(picture), 128):
        print('  %6x %s' % (i * 4096, picture[i:i + 128]))
    print('%-28s %12s %8s' % ('part', 'resident KiB', 'of KiB'))
    for key, kib in sorted(mapped.items(), key=lambda kv: -kv[1]):
        print('%-28s %12d %8d' % (key, resident[key], kib))
    print('resident in all: %s KiB of %d' % (', '.join(str(t) for t in totals), sum(mapped.values())))


if __name__ == '__main__':
    main()
