#!/usr/bin/env bash
# The Debian package as a user gets it: builds libtamro-dev with cpack (the
# package preset, in a temporary directory), installs it with dpkg -i,
# builds programs against it and runs them: the example through
# find_package (the static library, then the shared one), the example, a C
# program and a testing kit program through pkg-config. Then removes the
# package with dpkg -r and checks that none of its files and none of the
# directories it made is left.
#
# Runs as root on a Debian machine where libtamro-dev is not installed.
# Leaves nothing behind: the package is removed and the temporary directory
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

[ "$(id -u)" -eq 0 ] || fail "must run as root (it installs a package)"
status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "$package is already on this machine ($status): not touching it"

work=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then dpkg_waiting --purge "$package" || true; fi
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
if [ "$major" -eq 0 ]; then soname=libtamro.so.$major.$minor; else soname=libtamro.so.$major; fi

# What it holds, and which of its directories are there before it is
# installed (those must stay, the others go with it). None of its files may
# be there yet.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' -e '/^$/d' >"$work/contents"
: >"$work/dirs-before"
while read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    echo "$path" >>"$work/dirs-before"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "$path is already there"
  fi
done <"$work/contents"
for want in include/tamro/readline.h include/tamro/tamro.h include/tamro/testing.h include/tamro/version.h \
  libtamro.a libtamro.so "$soname" cmake/tamro/tamroConfig.cmake cmake/tamro/tamro-static-targets.cmake \
  cmake/tamro/tamro-shared-targets.cmake pkgconfig/tamro.pc; do
  grep -q "/$want\$" "$work/contents" || fail "the package has no $want"
done

installed=yes  # from here on, whatever happens, it is purged on the way out
dpkg_waiting -i "$deb"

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

# Removed, it leaves nothing of its own. dpkg keeps a package that has a
# removal script as config-files until it is purged; it has no
# configuration files, so nothing but that record is kept, and the purge
# (after the checks) drops the record.
dpkg_waiting -r "$package"
status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
case $status in
  "" | not-installed) installed=no ;;
  config-files) [ -z "$(dpkg-query -W -f='${Conffiles}' "$package")" ] || fail "$package keeps configuration files" ;;
  *) fail "$package is left as $status after dpkg -r" ;;
esac
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    grep -qxF "$path" "$work/dirs-before" || fail "$path is left after dpkg -r"
  fi
done <"$work/contents"
if ldconfig -p | grep -q libtamro; then fail "the linker's cache still lists libtamro"; fi
if [ "$installed" = yes ]; then
  dpkg_waiting --purge "$package"
  installed=no
fi
echo "deb_test: $package $version installed, used through find_package and pkg-config, and removed cleanly"
