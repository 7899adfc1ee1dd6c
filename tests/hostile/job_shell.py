#!/usr/bin/env python3
"""A small job-control shell for the hostile-input tests.

    job_shell.py TTY_FD PROGRAM [ARGS...]

Run as the leader of a new session whose controlling terminal is TTY_FD. It
reads commands from standard input, one a line, and writes what happened to
standard output, one event a line:

    run      start PROGRAM as a foreground job and wait for it
    runbg    start it as a background job
    fg       give the job the terminal, continue it (SIGCONT) and wait
    wait     wait for the job
    prompt   set the terminal as a shell's line editor has it (no ICANON, no ECHO)
    cooked   set the terminal back to the settings it had when the shell began

Events: "started PID", "stopped SIG", "exited STATUS", "killed SIG", "ok".
Like a shell that does not restore settings itself (dash), it leaves the
terminal as the job left it when the job stops or ends.
"""

import os
import signal
import sys
import termios


def main():
    tty = int(sys.argv[1])
    program = sys.argv[2:]
    for s in (signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP):
        signal.signal(s, signal.SIG_IGN)
    saved = termios.tcgetattr(tty)
    job = None

    def report(*words):
        print(*words, flush=True)

    def wait_job():
        _, status = os.waitpid(job, os.WUNTRACED)
        os.tcsetpgrp(tty, os.getpgrp())
        if os.WIFSTOPPED(status):
            report("stopped", os.WSTOPSIG(status))
        elif os.WIFSIGNALED(status):
            report("killed", os.WTERMSIG(status))
        else:
            report("exited", os.WEXITSTATUS(status))

    for line in sys.stdin:
        cmd = line.strip()
        if cmd in ("run", "runbg"):
            foreground = cmd == "run"
            pid = os.fork()
            if pid == 0:
                os.setpgid(0, 0)
                if foreground:
                    os.tcsetpgrp(tty, os.getpgrp())
                for s in (signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP):
                    signal.signal(s, signal.SIG_DFL)
                for fd in (0, 1, 2):
                    os.dup2(tty, fd)
                os.execv(program[0], program)
            try:
                os.setpgid(pid, pid)
            except OSError:
                pass  # the child got there first
            if foreground:
                os.tcsetpgrp(tty, pid)
            job = pid
            report("started", pid)
            if foreground:
                wait_job()
        elif cmd == "fg":
            os.tcsetpgrp(tty, job)
            os.killpg(job, signal.SIGCONT)
            wait_job()
        elif cmd == "wait":
            wait_job()
        elif cmd == "prompt":
            editing = termios.tcgetattr(tty)
            editing[3] &= ~(termios.ICANON | termios.ECHO)
            termios.tcsetattr(tty, termios.TCSANOW, editing)
            report("ok")
        elif cmd == "cooked":
            termios.tcsetattr(tty, termios.TCSANOW, saved)
            report("ok")


if __name__ == "__main__":
    main()
