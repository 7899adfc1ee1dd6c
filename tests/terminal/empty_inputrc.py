"""Keeps the machine's ~/.inputrc and /etc/inputrc away from the programs a
test runs (Debian's /etc/inputrc binds keys): INPUTRC names an empty file of
this process's own, removed at exit. Imported for that effect, before any
program is started."""
import atexit
import os
import tempfile

_fd, PATH = tempfile.mkstemp(prefix="tamro-inputrc-")
os.close(_fd)
os.chmod(PATH, 0o644)  # also for a program a test runs as another user
os.environ["INPUTRC"] = PATH
_owner = os.getpid()


def _remove():
    if os.getpid() == _owner and os.path.exists(PATH):
        os.remove(PATH)


atexit.register(_remove)
