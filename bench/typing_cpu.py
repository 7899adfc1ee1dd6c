#!/usr/bin/env python3
"""CPU time per key typed inside the view, against a raw-mode echo loop.

Runs tamro-bench-typing on a pseudo-terminal, once as a raw-mode echo loop
(read one byte, write it back) and once reading lines with ReadLine, and types
into each the same keys one at a time: a key is sent only once the output for
the one before has arrived, so each key is read and drawn on its own, as when
typed. Lines are 50 characters and Enter, inside the 60-column view. The CPU
time is the child's user plus system time (wait4); the cost per typed
character is the difference between a run of 50-character lines and a run of
10-character lines divided by the characters between them, so start-up and
line ends cancel out. The programs take turns in a shuffled order, REPEAT
rounds; the figures are medians, the ratio the median of each round's ratio
to the echo loop.

Goal: ReadLine costs no more than 1.2 times the echo loop per key.

usage: typing_cpu.py path/to/tamro-bench-typing
"""
import os
import pty
import random
import statistics
import subprocess
import sys
import termios
import time

LINES = 200
LONG, SHORT = 50, 10
REPEAT = 9


def run(program, mode, per_line):
    """CPU seconds of one run typing LINES lines of `per_line` characters."""
    master, slave = pty.openpty()
    proc = subprocess.Popen([program, mode], stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    os.close(slave)
    prompt = b"" if mode == "echo" else b"> "
    enter_echo = b"\r" if mode == "echo" else b"\r\n"

    def wait_key_mode():
        """Between two lines the terminal is the user's again (canonical, with echo)."""
        deadline = time.monotonic() + 10
        while termios.tcgetattr(master)[3] & termios.ICANON:
            if time.monotonic() > deadline:
                sys.exit(f"{mode}: the terminal never left line mode")
            time.sleep(0.001)

    def expect(data):
        got = b""
        while len(got) < len(data):
            got += os.read(master, len(data) - len(got))
        if got != data:
            sys.exit(f"{mode}: expected {data!r}, got {got!r}")

    for line in range(LINES):
        expect(prompt)  # written before the line starts: key mode comes next
        wait_key_mode()
        for i in range(per_line):
            key = bytes([ord("a") + (line + i) % 26])
            os.write(master, key)
            expect(key)
        os.write(master, b"\r")
        expect(enter_echo)
    os.write(master, b"\x04")  # ends the echo loop; ReadLine ends at the hang-up below
    expect(prompt)
    time.sleep(0.05)
    os.close(master)
    _, status, usage = os.wait4(proc.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{mode}: exit status {os.waitstatus_to_exitcode(status)}")
    return usage.ru_utime + usage.ru_stime


def per_key(program, mode):
    """CPU time per typed character of one pair of runs, in microseconds."""
    long_run = run(program, mode, LONG)
    short_run = run(program, mode, SHORT)
    return (long_run - short_run) / (LINES * (LONG - SHORT)) * 1e6


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    modes = (("echo", "raw-mode echo loop"), ("readline", "ReadLine (fixed rule, 60 columns)"),
             ("readline-terminal", "ReadLine (terminal rule, fitted view)"))
    # The programs take turns, in a new order each round, so that a change in
    # the machine's load falls on all of them; each ReadLine figure is also
    # compared with the echo loop's of the same round.
    figures = {mode: [] for mode, _ in modes}
    ratios = {mode: [] for mode, _ in modes}
    order = [mode for mode, _ in modes]
    shuffle = random.Random(1)
    for _ in range(REPEAT):
        shuffle.shuffle(order)
        for mode in order:
            figures[mode].append(per_key(program, mode))
        for mode, _ in modes:
            ratios[mode].append(figures[mode][-1] / figures["echo"][-1])
    print(f"{'program':<40} {'CPU/key':>9}   (median of {REPEAT} rounds)")
    for mode, name in modes:
        t = statistics.median(figures[mode])
        if mode == "echo":
            print(f"{name:<40} {t:>7.2f}us")
            continue
        r = statistics.median(ratios[mode])
        print(f"{name:<40} {t:>7.2f}us   {r:.2f} x echo: {'met' if r <= 1.2 else 'NOT MET'} (goal 1.2)")


if __name__ == "__main__":
    main()
