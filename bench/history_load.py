#!/usr/bin/env python3
"""Load time and peak memory of loading a history file, against GNU Readline.

Writes two history files to a temporary directory: 100,000 lines of
52-character commands, and 100 MB of short lines. tamro-bench-history-load
loads each with LoadHistory, and readline-history-load (when it was built:
Debian's libreadline-dev) with Readline's read_history, REPEAT times each,
at capacity 1000 (tamro's default; Readline stifled to it) and, for the
100,000-line file, at 100,000 too. The time is the load's own, as the
program measures it; the memory is the program's peak resident set
(Linux's VmHWM) above that of the same program run without a file. The
figures are medians.

usage: history_load.py path/to/tamro-bench-history-load [path/to/readline-history-load]
"""
import os
import statistics
import subprocess
import sys
import tempfile

REPEAT = 5
LINES = 100_000
BIG = 100 * 1000 * 1000


def entry_text(i):
    """A 52-character command, as history_bench.cpp's entryText(i)."""
    return f"git commit -m 'fix the parser for case {i}"[:52].ljust(52, ".")


def run(program, *args):
    """(entries, load ms, peak RSS in KiB) of one run of `program`, as it reports them."""
    proc = subprocess.run([program, *args], capture_output=True, check=False)
    if proc.returncode != 0:
        sys.exit(f"{program} {' '.join(args)}: {proc.stderr.decode(errors='replace').strip()}")
    entries, ms, kib = proc.stdout.split()
    return int(entries), float(ms), int(kib)


def measure(program, *args):
    """Median (entries, load ms, growth of peak RSS in MiB) over REPEAT runs."""
    results = []
    for _ in range(REPEAT):
        base = run(program)[2]
        entries, ms, rss = run(program, *args)
        results.append((entries, ms, (rss - base) / 1024))
    return results[0][0], statistics.median(r[1] for r in results), statistics.median(r[2] for r in results)


def write_files(directory):
    lines = os.path.join(directory, "lines")
    with open(lines, "w") as f:
        f.writelines(entry_text(i) + "\n" for i in range(LINES))
    big = os.path.join(directory, "big")
    with open(big, "w") as f:
        chunk = "".join(f"ls -l /tmp/dir{i}\n" for i in range(10000))
        written = 0
        while written < BIG:
            f.write(chunk)
            written += len(chunk)
    return lines, big


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    programs = [("tamro", sys.argv[1])]
    if len(sys.argv) == 3 and os.path.exists(sys.argv[2]):
        programs.append(("readline", sys.argv[2]))
    with tempfile.TemporaryDirectory() as directory:
        lines, big = write_files(directory)
        size = os.path.getsize(big) / 1e6
        cases = [(f"{LINES:,} lines", lines, 1000), (f"{LINES:,} lines", lines, LINES),
                 (f"{size:.0f} MB of short lines", big, 1000)]
        print(f"{'file':26} {'capacity':>8} {'loader':9} {'entries':>8} {'load ms':>9} {'peak RSS growth':>16}")
        for name, path, capacity in cases:
            for loader, program in programs:
                entries, ms, growth = measure(program, path, str(capacity))
                print(f"{name:26} {capacity:>8} {loader:9} {entries:>8} {ms:>9.1f} {growth:>12.1f} MiB")


if __name__ == "__main__":
    main()
