#!/usr/bin/env python3
"""Measures how many columns terminals advance the cursor for each of a list
of code point sequences, to check the width profiles of cluster_width.h.

  tmux    prints each sequence and a marker with printf in a detached tmux
          session (UTF-8 locale) and reads #{cursor_x} before the marker;
          the pane's first line shows how it drew them
  pyte    feeds the sequence to a pyte screen one code point at a time, and
          whole, as a terminal receives it: pyte drops the rest of a run
          after a zero-width code point that is not a combining mark (ZWJ,
          U+FE0F), which the second figure shows

Either is left out when it is missing (Debian: tmux, python3-pyte). pyte
takes its widths from the wcwidth module it finds, so run the script with the
Python whose pyte and wcwidth are to be measured (Debian's: /usr/bin/python3);
it prints their versions.

usage: measure_cluster_widths.py [SEQUENCE...]
  a SEQUENCE is hex code points joined by '+', e.g. 1F44D+1F3FD; without one,
  the cases of tests/unit/cluster_width_test.cpp and some that cross clusters.
"""
import os
import shutil
import subprocess
import sys
import time

CASES = [
    "61", "E9", "3B1", "65+301+308", "1100+1161+11A8", "E01+E33", "937+93F", "4E2D",
    "1F44D", "1F3FD", "1F44D+1F3FD", "261D+1F3FD", "61+1F3FD", "1F44D+FE0F",
    "2764", "2764+FE0F", "31+FE0F+20E3", "1F1EB", "1F1EB+1F1F7", "1F1EB+1F1F7+1F1E9",
    "1F468+200D+1F469+200D+1F467", "2764+FE0F+200D+1F525", "2764+200D+1F525", "1F3F3+FE0F+200D+1F308",
    "1F469+1F3FD+200D+1F4BB", "61+200D", "600+61", "301",
    # Across clusters: the rules break after the ZWJ, tmux joins what follows unless it is ASCII.
    "61+200D+1F525", "4E2D+200D+4E2D", "1F525+200D+61", "1F1EB+301+1F1F7",
]


def text(seq):
    return "".join(chr(int(h, 16)) for h in seq.split("+"))


def shell_quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


def measure_tmux(cases):
    """{case: (columns, first line of the pane)}, or None without tmux."""
    if not shutil.which("tmux"):
        return None
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    sock = f"measure-widths-{os.getpid()}"
    tmux = ["tmux", "-L", sock, "-u", "-f", "/dev/null"]
    subprocess.run(tmux + ["new-session", "-d", "-s", "m", "-x", "80", "-y", "5", "sleep 600"], env=env, check=True)
    out = {}
    try:
        for seq in cases:
            # The marker shows where the next character lands; the cursor is read
            # while it sits before it, so print the marker after a pause.
            cmd = f"printf '%s' {shell_quote(text(seq))}; sleep 0.4; printf '|'; sleep 600"
            subprocess.run(tmux + ["respawn-pane", "-k", "-t", "m", cmd], env=env, check=True)
            time.sleep(0.25)
            x = subprocess.run(tmux + ["display", "-p", "-t", "m", "#{cursor_x}"], env=env, check=True,
                               capture_output=True, text=True).stdout.strip()
            time.sleep(0.35)
            line = subprocess.run(tmux + ["capture-pane", "-p", "-t", "m"], env=env, check=True,
                                  capture_output=True, text=True).stdout.split("\n")[0].rstrip()
            out[seq] = (int(x), line)
    finally:
        subprocess.run(tmux + ["kill-server"], env=env)
    return out


def measure_pyte(cases):
    """{case: (columns fed by code point, columns fed whole)}, or None without pyte."""
    try:
        import pyte
        import wcwidth
    except ImportError:
        return None
    print(f"pyte from {os.path.dirname(pyte.__file__)}, wcwidth {getattr(wcwidth, '__version__', '?')}")
    out = {}
    for seq in cases:
        one = pyte.Screen(80, 3)
        for ch in text(seq):
            one.draw(ch)
        whole = pyte.Screen(80, 3)
        pyte.Stream(whole).feed(text(seq))
        out[seq] = (one.cursor.x, whole.cursor.x)
    return out


def main():
    cases = sys.argv[1:] or CASES
    tm = measure_tmux(cases)
    py = measure_pyte(cases)
    print(f"{'code points':34} {'tmux':>5} {'pyte':>5} {'whole':>5}  tmux's pane")
    for seq in cases:
        t = tm.get(seq) if tm else None
        p = py.get(seq) if py else None
        print(f"{seq:34} {t[0] if t else '-':>5} {p[0] if p else '-':>5} {p[1] if p else '-':>5}  {t[1] if t else ''}")
    if tm is None:
        print("tmux: not found")
    if py is None:
        print("pyte: not found")


if __name__ == "__main__":
    main()
