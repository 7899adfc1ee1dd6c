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

Other line editors may be typed into in the same rounds, for figures side by
side: readline-typing (GNU Readline's readline()) and libedit-typing
(libedit's el_gets), told apart by their file names. They write the same
prompt and the same echo; on Enter they write "\n", which the terminal's
output processing makes the same "\r\n". libedit writes its prompt while
the terminal is still in line mode, so before each line's first key the
script waits for line mode to end, as it does for ReadLine. Both end at
Ctrl-D on an empty line. Readline runs with INPUTRC=/dev/null, so that no
init file of the user's or the system's changes what it does; the program
turns off the settings that would write more than the keys. Each ReadLine
figure is also given against the peer with the least CPU per key.

usage: typing_cpu.py path/to/tamro-bench-typing [path/to/readline-typing] [path/to/libedit-typing]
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


# The peers, by file name: the name printed and what their environment needs.
PEERS = {
    "readline-typing": ("GNU Readline, readline()", {"INPUTRC": "/dev/null"}),
    "libedit-typing": ("libedit, el_gets()", {}),
}


def run(command, mode, per_line, env=None):
    """CPU seconds of one run typing LINES lines of `per_line` characters;
    `mode` is the echo loop's, a ReadLine mode or a peer's file name."""
    master, slave = pty.openpty()
    proc = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                            start_new_session=True, env=env)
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
    # Ends the echo loop and the peers (libedit writes "^D", left unread);
    # ReadLine ends at the hang-up below.
    os.write(master, b"\x04")
    expect(prompt)
    time.sleep(0.05)
    os.close(master)
    _, status, usage = os.wait4(proc.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{mode}: exit status {os.waitstatus_to_exitcode(status)}")
    return usage.ru_utime + usage.ru_stime


def per_key(command, mode, env=None):
    """CPU time per typed character of one pair of runs, in microseconds."""
    long_run = run(command, mode, LONG, env)
    short_run = run(command, mode, SHORT, env)
    return (long_run - short_run) / (LINES * (LONG - SHORT)) * 1e6


def main():
    if not 2 <= len(sys.argv) <= 2 + len(PEERS):
        sys.exit(__doc__)
    program = sys.argv[1]
    modes = (("echo", "raw-mode echo loop"), ("readline", "ReadLine (fixed rule, 60 columns)"),
             ("readline-terminal", "ReadLine (terminal rule, fitted view)"))
    # What each program is run as: its command, the name printed, its environment.
    runs = {mode: ([program, mode], name, None) for mode, name in modes}
    peers = []
    for path in sys.argv[2:]:
        base = os.path.basename(path)
        if base not in PEERS or base in runs:
            sys.exit(f"{path}: not one of {', '.join(PEERS)}, or given twice\n{__doc__}")
        name, extra = PEERS[base]
        runs[base] = ([path], name, {**os.environ, **extra})
        peers.append(base)
    # The programs take turns, in a new order each round, so that a change in
    # the machine's load falls on all of them; each ReadLine figure is also
    # compared with the echo loop's of the same round, and with each peer's.
    figures = {key: [] for key in runs}
    ratios = {key: [] for key in runs}
    peer_ratios = {(mode, peer): [] for mode, _ in modes[1:] for peer in peers}
    order = list(runs)
    shuffle = random.Random(1)
    for _ in range(REPEAT):
        shuffle.shuffle(order)
        for key in order:
            command, _, env = runs[key]
            figures[key].append(per_key(command, key, env))
        for key in runs:
            ratios[key].append(figures[key][-1] / figures["echo"][-1])
        for mode, peer in peer_ratios:
            peer_ratios[mode, peer].append(figures[mode][-1] / figures[peer][-1])
    print(f"{'program':<40} {'CPU/key':>9}   (median of {REPEAT} rounds)")
    for mode, name in modes:
        t = statistics.median(figures[mode])
        if mode == "echo":
            print(f"{name:<40} {t:>7.2f}us")
            continue
        r = statistics.median(ratios[mode])
        print(f"{name:<40} {t:>7.2f}us   {r:.2f} x echo: {'met' if r <= 1.2 else 'NOT MET'} (goal 1.2)")
    for peer in peers:
        t = statistics.median(figures[peer])
        r = statistics.median(ratios[peer])
        print(f"{runs[peer][1]:<40} {t:>7.2f}us   {r:.2f} x echo")
    if peers:
        best = min(peers, key=lambda peer: statistics.median(figures[peer]))
        print(f"against the best peer, {runs[best][1]}:")
        for mode, name in modes[1:]:
            r = statistics.median(peer_ratios[mode, best])
            print(f"{name:<40} {r:>7.2f} x {runs[best][1]}")


if __name__ == "__main__":
    main()
