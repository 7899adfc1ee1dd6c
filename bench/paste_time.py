#!/usr/bin/env python3
"""CPU time of an unbracketed paste of N characters, beside GNU Readline.

Runs tamro-bench-typing readline-long (lines of up to 65,535 characters) on
an 80x24 pseudo-terminal and, when given, readline-typing (GNU Readline's
readline(), bracketed paste off, INPUTRC=/dev/null). Once the program has
put the terminal in key mode, N characters go in as fast as the terminal
takes them, as a paste arrives with bracketed paste off, then Enter and
Ctrl-D; what the program writes is read as it comes. The figure is the
child's user plus system time (wait4) for a paste of N less that of an empty
line, so start-up and the line's end cancel out: the median of REPEAT rounds,
the programs taking turns.

usage: paste_time.py path/to/tamro-bench-typing [path/to/readline-typing]
"""
import fcntl
import os
import pty
import select
import statistics
import struct
import subprocess
import sys
import termios
import time

SIZES = (1000, 10000, 60000)
REPEAT = 5


def run(command, characters, env=None):
    """CPU seconds of one run pasting `characters` characters into one line."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    proc = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                            start_new_session=True, env=env)
    os.close(slave)
    deadline = time.monotonic() + 10
    while termios.tcgetattr(master)[3] & termios.ICANON:
        if time.monotonic() > deadline:
            sys.exit(f"{command[0]}: the terminal never left line mode")
        time.sleep(0.001)
    os.set_blocking(master, False)  # a write that would block waits for select, not for the program
    pending = bytes(ord("a") + i % 26 for i in range(characters)) + b"\r\x04"
    # Writes while reading what comes back, so that neither side blocks;
    # once all is written, reads until the program has been quiet a while.
    quiet = 0.0
    while True:
        ready_r, ready_w, _ = select.select([master], [master] if pending else [], [], 0.1)
        if master in ready_r:
            try:
                if not os.read(master, 65536):
                    break
            except BlockingIOError:
                pass
            except OSError:
                break
            quiet = 0.0
        elif not pending:
            quiet += 0.1
            if quiet >= 0.3:
                break
        if master in ready_w:
            try:
                pending = pending[os.write(master, pending[:4096]):]
            except BlockingIOError:
                pass
    os.close(master)  # the hang-up ends ReadLine; Readline ended at Ctrl-D
    _, _, usage = os.wait4(proc.pid, 0)
    return usage.ru_utime + usage.ru_stime


def main():
    if not 2 <= len(sys.argv) <= 3:
        sys.exit(__doc__)
    programs = {"ReadLine (tamro)": ([sys.argv[1], "readline-long"], None)}
    if len(sys.argv) == 3:
        programs["GNU Readline, readline()"] = ([sys.argv[2]], {**os.environ, "INPUTRC": "/dev/null"})
    figures = {(name, n): [] for name in programs for n in SIZES}
    for _ in range(REPEAT):
        for name, (command, env) in programs.items():
            empty = run(command, 0, env)
            for n in SIZES:
                figures[name, n].append(run(command, n, env) - empty)
    print(f"{'program':<28}" + "".join(f"{n:>10,} chars  " for n in SIZES) + f"  (median of {REPEAT} rounds)")
    for name in programs:
        cells = []
        for n in SIZES:
            t = statistics.median(figures[name, n])
            cells.append(f"{t * 1e3:8.1f} ms {t / n * 1e6:4.1f}")
        print(f"{name:<28}" + "".join(f"{c:>18}" for c in cells) + "   (ms, then µs a character)")


if __name__ == "__main__":
    main()
