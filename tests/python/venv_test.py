"""Installs the Python package as a user would and runs its tests: a fresh
virtual environment, `pip install --no-index --no-build-isolation` of the
source tree (no package index, nothing downloaded: the in-tree backend
builds the library with CMake), then package_test.py with that
environment's python. A second environment installs with build isolation
and imports the package.

usage: venv_test.py PYTHON SOURCE_DIR WORK_DIR
"""
import os
import shutil
import subprocess
import sys

python, source, work = sys.argv[1:4]
env = {k: v for k, v in os.environ.items() if k not in ("TAMRO_LIBRARY", "PYTHONPATH", "PYTHONHOME", "VIRTUAL_ENV")}
env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "2")
env["TAMRO_BUILD_DIR"] = os.path.join(work, "library")  # kept: a later run builds only what changed
env["PIP_NO_CACHE_DIR"] = "1"
env["PIP_DISABLE_PIP_VERSION_CHECK"] = "1"
env["PYTHONDONTWRITEBYTECODE"] = "1"


def run(*command):
    print("+", " ".join(command), flush=True)
    r = subprocess.run(command, env=env, cwd=work)
    if r.returncode != 0:
        sys.exit(f"failed ({r.returncode}): {' '.join(command)}")


def venv(name, *pip_options):
    target = os.path.join(work, name)
    shutil.rmtree(target, ignore_errors=True)
    run(python, "-m", "venv", target)
    bin_dir = os.path.join(target, "Scripts" if os.name == "nt" else "bin")
    run(os.path.join(bin_dir, "python"), "-m", "pip", "install", "--no-index", *pip_options, source)
    return os.path.join(bin_dir, "python")


os.makedirs(work, exist_ok=True)
isolated = venv("venv-isolated")
run(isolated, "-c", "import tamro; print('isolated build:', tamro.version(), tamro.__file__)")
plain = venv("venv", "--no-build-isolation")
run(plain, os.path.join(source, "tests", "python", "package_test.py"), "-v")
