#!/usr/bin/env python3
"""SaveHistory's time and memory, and ShareHistory's appends, against GNU Readline.

Save: writes a file of 1,000,000 52-character lines to a temporary
directory; tamro-bench-history-save loads it (every line kept) and saves it
with SaveHistory, readline-history-save (when built: Debian's
libreadline-dev) loads it with read_history and writes it with
write_history. The time is the save's own; the memory is the growth of the
peak resident set over the save (Linux's VmHWM, reset after the load).
Medians of REPEAT runs.

Share: PROCESSES processes at once each add LINES lines to a shared file
(tamro: ShareHistory and AddHistory; Readline: add_history and
append_history(1, FILE), which takes no lock), for 1, 4 and 16 processes;
lines per second over the wall time, median of REPEAT runs. The system
calls per line are counted with strace (when found) over one process
adding LINES lines, less one adding none.

usage: history_save.py path/to/tamro-bench-history-save [path/to/readline-history-save]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

REPEAT = 5
LINES = 1_000_000
SHARE_LINES = 5000


def entry_text(i):
    """A 52-character command, as history_bench.cpp's entryText(i)."""
    return f"git commit -m 'fix the parser for case {i}"[:52].ljust(52, ".")


def run(program, *args):
    proc = subprocess.run([program, *args], capture_output=True, check=False, text=True)
    if proc.returncode != 0:
        sys.exit(f"{program} {' '.join(args)}: {proc.stderr.strip()}")
    return proc.stdout.split()


def save(program, source, directory):
    results = []
    for _ in range(REPEAT):
        out = os.path.join(directory, "saved")
        entries, ms, kib = run(program, "save", source, out)
        results.append((int(entries), float(ms), int(kib) / 1024))
        os.unlink(out)
    return results[0][0], statistics.median(r[1] for r in results), statistics.median(r[2] for r in results)


def share(program, directory, processes, lines=SHARE_LINES):
    rates = []
    for _ in range(REPEAT):
        file = os.path.join(directory, "shared")
        open(file, "w").close()  # append_history appends only to a file that is there
        total, ms = run(program, "share", file, str(processes), str(lines))
        with open(file, "rb") as f:
            written = f.read().count(b"\n")
        if written != int(total):
            sys.exit(f"{program}: {written} lines in the file, {total} added")
        os.unlink(file)
        rates.append(int(total) / (float(ms) / 1000))
    return statistics.median(rates)


def calls_per_line(program, directory):
    strace = shutil.which("strace")
    if not strace:
        return None
    counts = []
    for lines in (0, SHARE_LINES):
        file = os.path.join(directory, "traced")
        open(file, "w").close()
        log = os.path.join(directory, "strace.log")
        subprocess.run([strace, "-f", "-qq", "-o", log, program, "share", file, "1", str(lines)],
                       capture_output=True, check=True)
        with open(log) as f:
            counts.append(sum(1 for line in f if "(" in line and "resumed>" not in line))
        if os.path.exists(file):
            os.unlink(file)
    return (counts[1] - counts[0]) / SHARE_LINES


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    programs = [("tamro", sys.argv[1])]
    if len(sys.argv) == 3 and os.path.exists(sys.argv[2]):
        programs.append(("readline", sys.argv[2]))
    with tempfile.TemporaryDirectory() as directory:
        source = os.path.join(directory, "lines")
        with open(source, "w") as f:
            f.writelines(entry_text(i) + "\n" for i in range(LINES))
        print(f"{'saver':9} {'entries':>8} {'save ms':>9} {'peak RSS growth':>16}")
        for name, program in programs:
            entries, ms, growth = save(program, source, directory)
            print(f"{name:9} {entries:>8} {ms:>9.1f} {growth:>12.1f} MiB")
        print()
        print(f"{'appender':9} {'calls/line':>10} {'1 process':>12} {'4':>12} {'16':>12}   (lines/s)")
        for name, program in programs:
            calls = calls_per_line(program, directory)
            rates = [share(program, directory, n) for n in (1, 4, 16)]
            shown = f"{calls:.1f}" if calls is not None else "-"
            print(f"{name:9} {shown:>10} " + " ".join(f"{r:>12,.0f}" for r in rates))


if __name__ == "__main__":
    main()
