#!/usr/bin/env python3
"""Time per entry of a reverse history search that finds nothing, against GNU Readline.

Both search the same 100,000 entries, the ones tamro-bench's history
benchmarks hold (entryText in history_bench.cpp: "git commit -m 'fix the
parser for case I" filled out to 52 characters with dots), backward from the
newest, for two needles that are in none: "case x", whose first character is
in every entry twice, and "zq", whose first character is in none. tamro's
figures are tamro-bench's BM_HistorySearchMiss/100000 and
BM_HistorySearchMissRare/100000 (their per_entry counter); GNU Readline's
are readline-history-search's, which loads a file of those lines with
read_history and searches it with history_search, the substring search
behind Ctrl+R. Each program searches for at least 0.5 s of CPU time a run,
and both give CPU time per entry read. They take turns, REPEAT rounds; the
figures are medians, the ratio Readline's time over tamro's.

usage: history_search.py path/to/tamro-bench [path/to/readline-history-search]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

from history_load import entry_text

REPEAT = 5
LINES = 100_000
MIN_TIME = 0.5
# Each needle and the benchmark of tamro-bench that searches for it.
NEEDLES = {"case x": f"BM_HistorySearchMiss/{LINES}", "zq": f"BM_HistorySearchMissRare/{LINES}"}


def run(command):
    proc = subprocess.run(command, capture_output=True, text=True, check=False)
    if proc.returncode != 0:
        sys.exit(f"{' '.join(command)}: {proc.stderr.strip()}")
    return proc.stdout


def tamro(program, out):
    """Nanoseconds per entry for each needle, from one run of tamro-bench
    (its figures written as JSON to `out`: it prints more than them)."""
    names = "|".join(NEEDLES.values())
    run([program, f"--benchmark_filter=^({names})$", f"--benchmark_min_time={MIN_TIME}",
         f"--benchmark_out={out}", "--benchmark_out_format=json"])
    with open(out) as f:
        per_entry = {b["name"]: b["per_entry"] * 1e9 for b in json.load(f)["benchmarks"]}
    missing = [name for name in NEEDLES.values() if name not in per_entry]
    if missing:
        sys.exit(f"{program}: no figure for {', '.join(missing)}")
    return {needle: per_entry[name] for needle, name in NEEDLES.items()}


def readline(program, path):
    """Nanoseconds per entry for each needle, from one run of readline-history-search."""
    figures = {}
    for line in run([program, path, *NEEDLES]).splitlines():
        ns, _repetitions, entries, needle = line.split(" ", 3)
        if int(entries) != LINES:
            sys.exit(f"{program}: {entries} entries loaded, not {LINES}")
        figures[needle] = float(ns)
    if set(figures) != set(NEEDLES):
        sys.exit(f"{program}: figures for {sorted(figures)}, not {sorted(NEEDLES)}")
    return figures


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    peer = sys.argv[2] if len(sys.argv) == 3 and os.path.exists(sys.argv[2]) else None
    rounds = {"tamro": [], "readline": []}
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "history")
        with open(path, "w") as f:
            f.writelines(entry_text(i) + "\n" for i in range(LINES))
        for r in range(REPEAT):
            # Each goes first in every other round, so neither always runs
            # on a machine the other has just warmed or loaded.
            turns = [("tamro", lambda: tamro(sys.argv[1], os.path.join(directory, "tamro.json")))]
            if peer:
                turns.append(("readline", lambda: readline(peer, path)))
            if r % 2:
                turns.reverse()
            for name, measure in turns:
                rounds[name].append(measure())
    print(f"Reverse search finding nothing in {LINES:,} entries: CPU ns per entry read, "
          f"medians of {REPEAT} rounds; ratio = GNU Readline / tamro")
    print(f"{'needle':8} {'tamro ns/entry':>14} {'GNU Readline ns/entry':>21} {'ratio':>6}")
    for needle in NEEDLES:
        ours = statistics.median(f[needle] for f in rounds["tamro"])
        if peer:
            theirs = statistics.median(f[needle] for f in rounds["readline"])
            print(f"{json.dumps(needle):8} {ours:>14.2f} {theirs:>21.2f} {theirs / ours:>6.1f}")
        else:
            print(f"{json.dumps(needle):8} {ours:>14.2f} {'-':>21} {'-':>6}")


if __name__ == "__main__":
    main()
