#!/usr/bin/env bash
# The Debian package: CPack makes it from a build, it holds the programs, the
# manual pages, the help and the sample files where Linux puts them, it depends
# on the libraries the programs link, and the packaged program runs from a
# tree unpacked with dpkg-deb -x.
set -u
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/skydrift-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}

if ! (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  echo "FAILED: cpack"; cat "$work/cpack.log"; exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
check "a .deb was made" test -n "$deb"
[ -n "$deb" ] || exit 1

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/skydrift /usr/bin/skydrift-sim \
         /usr/share/man/man1/skydrift.1.gz /usr/share/man/man1/skydrift-sim.1.gz \
         /usr/share/skydrift/skydrift.hlp /usr/share/skydrift/SKYDRIFT.SET \
         /usr/share/skydrift/skydrift.con /usr/share/skydrift/skydrift.txt \
         /usr/share/doc/skydrift/README.md; do
  check "the package holds $f" grep -qx "$f" "$work/files"
done
check "nothing outside /usr" test -z "$(grep -v -e '^/usr' -e '^/$' "$work/files")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libfinal0 libasound2 libcups2 libstdc++6; do
  check "it depends on $lib" grep -q "$lib" <<<"$depends"
done

dpkg-deb -x "$deb" "$work/root"

# The manual pages: each folder they name is there where they were installed
# (the package's /usr; cmake --install's prefix, /usr/local unless told), and
# each section they refer to is one of theirs; skydrift(1) lists the keys.
man_checks() {  # ROOT PREFIX WHERE
  local root=$1 prefix=$2 where=$3 page text path name
  for page in skydrift skydrift-sim; do
    text=$(zcat "$root$prefix/share/man/man1/$page.1.gz")
    check "$page(1) $where: nothing left to fill in" bash -c '! grep -qE "@[A-Z]+@" <<<"$1"' _ "$text"
    for path in $(grep -oE '/usr[^ ]*' <<<"$text" | sed -e 's/\\-/-/g' -e 's|/\*$||' -e 's/[.]$//' | sort -u); do
      check "$page(1) $where names $path, which is there" test -e "$root$path"
      check "$page(1) $where names $path under $prefix" test "${path#"$prefix"/}" != "$path"
    done
    while read -r name; do
      check "$page(1) $where refers to its section $name" grep -qxF ".SH $name" <<<"$text"
    done < <(grep -oE 'see \\fB[A-Z][A-Z ]*\\fR' <<<"$text" | sed -e 's/^see \\fB//' -e 's/\\fR$//')
  done
  check "skydrift(1) $where has a keys section" \
    grep -qx '.SH KEYS' <(zcat "$root$prefix/share/man/man1/skydrift.1.gz")
}
man_checks "$work/root" /usr "in the package"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
if DESTDIR="$work/stage" cmake --install "$build" >"$work/install.log" 2>&1; then
  man_checks "$work/stage" "$prefix" "from cmake --install"
else
  echo "FAILED: cmake --install"; cat "$work/install.log"; failed=1
fi
version=$("$work/root/usr/bin/skydrift" --version 2>&1)
check "the packaged skydrift says its version ($version)" \
  test "$version" = "skydrift $(dpkg-deb -f "$deb" Version)"
check "the packaged skydrift-sim runs" bash -c '"$1" --help >/dev/null' _ "$work/root/usr/bin/skydrift-sim"

# The installed program in an empty folder: the first start offers the port;
# Help shows the installed help, which names this folder and its port and
# claims no demo that is not there.
source "$(dirname "$0")/../e2e/lib.sh"
trap 'e2e_cleanup; rm -rf "$work"' EXIT
e2e_start "$work/root/usr/bin/skydrift"
if e2e_wait_for "Communication Port Settings"; then
  check "the first start offers the port, SIM: to try it out" \
    e2e_screen_has "A new folder: choose the TNC's port" "SIM: simulated station" "KISS: Direwolf"
  e2e_keys Escape
  check "the start window says how to begin" e2e_wait_for "Help! (Alt+H) tells how to begin"
  e2e_keys M-h
  check "the installed help is shown where the folder has none" e2e_wait_for "GETTING STARTED"
  check "the help names this folder and its port" \
    e2e_screen_has "This folder: $E2E_DIR   its port: COM1:"
  check "the help claims no demo here" bash -c '! grep -q "This demo" <<<"$1"' _ "$(e2e_screen)"
fi
check "the folder got no help file of its own" test -z "$(find "$E2E_DIR" -iname skydrift.hlp)"
[ "$E2E_FAILED" -eq 0 ] || failed=1
exit $failed
