"""The build backend (PEP 517) of the Python package: builds the shared
library with CMake and writes a wheel holding the module (as the package
`tamro`) and the library beside it, with the standard library alone.

Settings, as environment variables or pip's --config-settings:
  TAMRO_CMAKE / cmake           the cmake to run (default: cmake on PATH)
  TAMRO_BUILD_DIR / build-dir   CMake's build directory, kept between builds
                                (default: a temporary one)
  CMAKE_BUILD_PARALLEL_LEVEL / jobs   parallel build jobs (default 4)
"""
import base64
import csv
import glob
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
NAME = "tamro"


def _version() -> str:
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"project\(\s*tamro\s+VERSION\s+([0-9.]+)", f.read())
    if not found:
        raise RuntimeError("no version in CMakeLists.txt's project()")
    return found.group(1)


def _metadata() -> str:
    summary = "Read one line at a time from a terminal or console: history, completion, key bindings, asyncio"
    return (f"Metadata-Version: 2.1\nName: {NAME}\nVersion: {_version()}\nSummary: {summary}\n"
            "Requires-Python: >=3.8\n")


def _tag() -> str:
    # The library is loaded with ctypes: any Python 3, no ABI, this platform.
    return "py3-none-" + re.sub(r"[^A-Za-z0-9]", "_", sysconfig.get_platform())


def _setting(config_settings, key: str, variable: str, default=None):
    if config_settings and config_settings.get(key):
        return config_settings[key]
    return os.environ.get(variable) or default


def _dist_info() -> str:
    return f"{NAME}-{_version()}.dist-info"


def _build_library(config_settings) -> str:
    """Builds the shared library alone; the path of the built file."""
    cmake = _setting(config_settings, "cmake", "TAMRO_CMAKE") or shutil.which("cmake")
    if not cmake:
        raise RuntimeError("building tamro needs CMake (3.25 or later) on PATH, or TAMRO_CMAKE")
    build = _setting(config_settings, "build-dir", "TAMRO_BUILD_DIR")
    if build:
        os.makedirs(build, exist_ok=True)
    else:
        build = tempfile.mkdtemp(prefix="tamro-wheel-")
    jobs = str(_setting(config_settings, "jobs", "CMAKE_BUILD_PARALLEL_LEVEL", "4"))
    configure = [cmake, "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_SHARED_LIBS=ON",
                 "-DTAMRO_BUILD_TESTS=OFF", "-DTAMRO_BUILD_DEMO=OFF", "-DTAMRO_BUILD_EXAMPLES=OFF",
                 "-DTAMRO_BUILD_BENCHMARKS=OFF", "-DTAMRO_INSTALL=OFF"]
    # pip shows a backend's output only when asked (-v) or on failure: all of it goes to stderr.
    for command in (configure, [cmake, "--build", build, "--target", "tamro", "--config", "Release",
                                "--parallel", jobs]):
        subprocess.run(command, check=True, stdout=sys.stderr)
    if sys.platform == "win32":
        patterns = ["tamro.dll", "libtamro.dll"]
    elif sys.platform == "darwin":
        patterns = ["libtamro.*.dylib", "libtamro.dylib"]
    else:
        patterns = ["libtamro.so.*", "libtamro.so"]
    for pattern in patterns:
        for found in sorted(glob.glob(os.path.join(build, "**", pattern), recursive=True)):
            if os.path.isfile(found) and not os.path.islink(found):
                return found
    raise RuntimeError(f"the shared library was not found in {build}")


def _record_line(name: str, data: bytes) -> list:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return [name, f"sha256={digest}", str(len(data))]


def _dist_info_files() -> dict:
    wheel = f"Wheel-Version: 1.0\nGenerator: {NAME}_wheel\nRoot-Is-Purelib: false\nTag: {_tag()}\n"
    return {"METADATA": _metadata(), "WHEEL": wheel, "top_level.txt": f"{NAME}\n"}


# ---- PEP 517 hooks ----

def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    target = os.path.join(metadata_directory, _dist_info())
    os.makedirs(target, exist_ok=True)
    for name, text in _dist_info_files().items():
        with open(os.path.join(target, name), "w", encoding="utf-8") as f:
            f.write(text)
    return _dist_info()


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    library = _build_library(config_settings)
    with open(os.path.join(ROOT, "bindings", "python", "tamro.py"), "rb") as f:
        module = f.read()
    with open(library, "rb") as f:
        library_data = f.read()
    files = [(f"{NAME}/__init__.py", module), (f"{NAME}/py.typed", b""),
             (f"{NAME}/{os.path.basename(library)}", library_data)]
    files += [(f"{_dist_info()}/{name}", text.encode()) for name, text in _dist_info_files().items()]
    record = io.StringIO()
    writer = csv.writer(record, lineterminator="\n")
    for name, data in files:
        writer.writerow(_record_line(name, data))
    writer.writerow([f"{_dist_info()}/RECORD", "", ""])
    files.append((f"{_dist_info()}/RECORD", record.getvalue().encode()))

    wheel_name = f"{NAME}-{_version()}-{_tag()}.whl"
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = (0o755 if name.endswith((".so", ".dll", ".dylib")) or ".so." in name
                                  else 0o644) << 16
            z.writestr(info, data)
    return wheel_name


def _source_files() -> list:
    """The tree's files: git's list where it is a clone, else all but builds."""
    try:
        out = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], check=True, capture_output=True).stdout
        return [n for n in out.decode().split("\0") if n and os.path.isfile(os.path.join(ROOT, n))]
    except (OSError, subprocess.CalledProcessError):
        names = []
        for top, dirs, files in os.walk(ROOT):
            dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
            names += [os.path.relpath(os.path.join(top, f), ROOT) for f in files]
        return names


def build_sdist(sdist_directory, config_settings=None):
    base = f"{NAME}-{_version()}"
    name = f"{base}.tar.gz"
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for path in sorted(_source_files()):
            tar.add(os.path.join(ROOT, path), arcname=f"{base}/{path}", recursive=False)
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        data = _metadata().encode()
        info.size = len(data)
        tar.addfile(info, io.BytesIO(data))
    return name
