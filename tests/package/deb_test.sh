#!/usr/bin/env bash
# The Debian packages as a user gets them: builds libtamro0.2 (the shared
# library), libtamro-dev and python3-tamro (the Python module) with cpack
# (the package preset, in a temporary directory), checks them with lintian
# (an error fails), installs them with dpkg -i, imports the module with
# Debian's python3, builds programs against them and runs them: the example through
# find_package (the static library, then the shared one), the example, a C
# program (with the shared library, then wholly static) and a testing kit
# program through pkg-config. Then removes the packages with dpkg -r and
# checks that none of their files and none of the directories they made is
# left.
#
# Runs as root on a Debian machine where neither package is installed.
# Leaves nothing behind: the packages are purged and the temporary directory
# deleted however the script ends. TAMRO_JOBS sets the build's parallelism.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${TAMRO_JOBS:-6}
package=libtamro-dev

fail() {
  echo "deb_test: $*" >&2
  exit 1
}

# dpkg, waiting (up to ten minutes) while another program holds its lock.
dpkg_waiting() {
  local tries=0 err
  until err=$(dpkg "$@" 2>&1 >/dev/null); do
    if ! grep -q 'lock' <<<"$err" || [ $((tries += 1)) -ge 300 ]; then
      echo "$err" >&2
      return 1
    fi
    sleep 2
  done
}

# Fails unless package $1 is absent from this machine.
not_installed() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true)
  [ -z "$status" ] || [ "$status" = not-installed ] || fail "$1 is already on this machine ($status): not touching it"
}

[ "$(id -u)" -eq 0 ] || fail "must run as root (it installs a package)"
not_installed "$package"

work=$(mktemp -d)
installed=no
packages=("$package")
cleanup() {
  if [ "$installed" = yes ]; then dpkg_waiting --purge "${packages[@]}" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The package.
cmake -S "$source_dir" --preset package -B "$work/build" >/dev/null
cmake --build "$work/build" --parallel "$jobs" >/dev/null
(cd "$work/build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(echo "$work"/build/packages/${package}_*.deb)
[ -f "$deb" ] || fail "cpack made no $package package"
[ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "the package is named $(dpkg-deb -f "$deb" Package)"
version=$(dpkg-deb -f "$deb" Version)
# The shared library's soname: while the major version is 0 it carries the
# minor too (libtamro.so.0.2), from 1 on the major alone.
IFS=. read -r major minor _ <<<"$version"
if [ "$major" -eq 0 ]; then soversion=$major.$minor; else soversion=$major; fi
soname=libtamro.so.$soversion
# The shared library is in a package of its own, named after the soname,
# which libtamro-dev depends on.
runtime=libtamro$soversion
runtime_deb=$(echo "$work"/build/packages/${runtime}_*.deb)
[ -f "$runtime_deb" ] || fail "cpack made no $runtime package"
[ "$(dpkg-deb -f "$deb" Depends)" = "$runtime (= $version)" ] || fail "$package depends on: $(dpkg-deb -f "$deb" Depends)"
not_installed "$runtime"
packages+=("$runtime")
# The Python module, over the runtime package.
python=python3-tamro
python_deb=$(echo "$work"/build/packages/${python}_*.deb)
[ -f "$python_deb" ] || fail "cpack made no $python package"
[ "$(dpkg-deb -f "$python_deb" Architecture)" = all ] || fail "$python is not Architecture: all"
dpkg-deb -f "$python_deb" Depends | grep -qF "$runtime (= $version)" || fail "$python depends on: $(dpkg-deb -f "$python_deb" Depends)"
not_installed "$python"
packages+=("$python")

# lintian finds no errors (its warnings are printed).
lintian "$deb" "$runtime_deb" "$python_deb" >"$work/lintian.log" 2>&1 || true
grep -v '^running with root privileges' "$work/lintian.log" >&2 || true
if grep -q '^E:' "$work/lintian.log"; then fail "lintian reports errors"; fi

# What it holds, and which of its directories are there before it is
# installed (those must stay, the others go with it). None of its files may
# be there yet.
for file in "$deb" "$runtime_deb" "$python_deb"; do
  dpkg-deb --fsys-tarfile "$file" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' -e '/^$/d'
done | sort -u >"$work/contents"
: >"$work/dirs-before"
while read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    echo "$path" >>"$work/dirs-before"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "$path is already there"
  fi
done <"$work/contents"
for name in "$package" "$runtime" "$python"; do
  for want in copyright changelog.gz; do
    grep -q "^/usr/share/doc/$name/$want\$" "$work/contents" || fail "$name has no /usr/share/doc/$name/$want"
  done
done
for want in include/tamro/readline.h include/tamro/tamro.h include/tamro/testing.h include/tamro/version.h \
  libtamro.a libtamro.so "$soname" cmake/tamro/tamroConfig.cmake cmake/tamro/tamro-static-targets.cmake \
  cmake/tamro/tamro-shared-targets.cmake pkgconfig/tamro.pc python3/dist-packages/tamro/__init__.py; do
  grep -q "/$want\$" "$work/contents" || fail "the package has no $want"
done

installed=yes  # from here on, whatever happens, they are purged on the way out
dpkg_waiting -i "$deb" "$runtime_deb" "$python_deb"

# Debian's Python finds the module, and the module the installed library.
out=$(cd / && /usr/bin/python3 -c 'import tamro; print(tamro.version())') || fail "python3 cannot import tamro"
[ "$out" = "$version" ] || fail "tamro.version() in Python is $out"

# Runs the example on piped input: Tab ends the first name (the example
# binds it), line feed the second, the Up arrow does nothing.
run_example() {
  local exe=$1 out
  [ "$("$exe" --version)" = "$version" ] || fail "$exe --version does not print $version"
  out=$(printf 'ab\033[Ac\tdef\n' | "$exe")
  [ "$out" = "$(printf 'name> abc\nhello, abc\nname> def\nhello, def\nname> ')" ] ||
    fail "$exe printed: $out"
}
# Whether `exe` loads the shared library (yes) or holds the static one (no).
uses_shared() {
  if readelf -d "$1" | grep NEEDED | grep -qF "[$soname]"; then echo yes; else echo no; fi
}

# find_package: the static library unless the shared one is asked for.
for kind in static shared; do
  args=()
  loads=no
  if [ $kind = shared ]; then
    args=(-DTAMRO_SHARED=ON)
    loads=yes
  fi
  cmake -S "$source_dir/examples" -B "$work/example-$kind" -G Ninja "${args[@]}" >/dev/null
  cmake --build "$work/example-$kind" >/dev/null
  exe=$work/example-$kind/tamro-example
  [ "$(uses_shared "$exe")" = $loads ] || fail "find_package did not give the $kind library"
  run_example "$exe"
done

# pkg-config: the shared library, as the linker takes it by default.
read -ra flags <<<"$(pkg-config --cflags --libs tamro)"
c++ -std=c++20 -o "$work/example-pc" "$source_dir/examples/main.cpp" "${flags[@]}"
[ "$(uses_shared "$work/example-pc")" = yes ] || fail "pkg-config's example does not load $soname"
run_example "$work/example-pc"

# The C interface from a program built as C.
cat >"$work/read.c" <<'EOF'
#include <stdio.h>
#include <tamro/tamro.h>

int main(void) {
  tamro_editor* editor = tamro_editor_new();
  tamro_line line;
  if (!editor || tamro_read_line(editor, "> ", &line) != TAMRO_OK) return 1;
  printf("read: %s (%s)\n", line.text, tamro_version());
  tamro_editor_free(editor);
  return 0;
}
EOF
cc -std=c99 -o "$work/read" "$work/read.c" "${flags[@]}"
out=$(printf 'hello\r' | "$work/read")
[ "$out" = "$(printf '> hello\nread: hello (%s)' "$version")" ] || fail "the C program printed: $out"
# Wholly static, with the C++ runtime the static library needs from
# pkg-config's --static.
read -ra static_flags <<<"$(pkg-config --cflags --libs --static tamro)"
cc -std=c99 -static -o "$work/read-static" "$work/read.c" "${static_flags[@]}" 2>"$work/static.log" ||
  { cat "$work/static.log"; fail "the static C program did not link"; }
[ "$(uses_shared "$work/read-static")" = no ] || fail "the static C program loads $soname"
out=$(printf 'hello\r' | "$work/read-static")
[ "$out" = "$(printf '> hello\nread: hello (%s)' "$version")" ] || fail "the static C program printed: $out"

# The testing kit: a line typed into an in-memory terminal, read back.
cat >"$work/kit.cpp" <<'EOF'
#include <tamro/testing.h>

int main() {
  using tamro::testing::Key;
  tamro::testing::Terminal term(20);
  tamro::BindAll(term.editor());
  term.Start("> ");
  auto result = term.Type("hi", Key::Left, "x", Key::Enter);
  return result && result->text == "hxi" && term.Row(0) == "> hxi" ? 0 : 1;
}
EOF
c++ -std=c++20 -o "$work/kit" "$work/kit.cpp" "${flags[@]}"
"$work/kit" || fail "the testing kit program failed"

# Removed, they leave nothing of their own. dpkg keeps a package that has a
# removal script as config-files until it is purged; neither has
# configuration files, so nothing but that record is kept, and the purge
# (after the checks) drops the record.
dpkg_waiting -r "${packages[@]}"
left=no
for name in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null || true)
  case $status in
    "" | not-installed) ;;
    config-files)
      left=yes
      [ -z "$(dpkg-query -W -f='${Conffiles}' "$name")" ] || fail "$name keeps configuration files"
      ;;
    *) fail "$name is left as $status after dpkg -r" ;;
  esac
done
[ "$left" = yes ] || installed=no
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    grep -qxF "$path" "$work/dirs-before" || fail "$path is left after dpkg -r"
  fi
done <"$work/contents"
if ldconfig -p | grep -q libtamro; then fail "the linker's cache still lists libtamro"; fi
if [ "$installed" = yes ]; then
  dpkg_waiting --purge "${packages[@]}"
  installed=no
fi
echo "deb_test: $package, $runtime and $python $version pass lintian, were installed, used through find_package, pkg-config and Python, and removed cleanly"
