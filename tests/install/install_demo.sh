#!/usr/bin/env bash
# Installs the whole build into a fresh prefix and runs the demo from there, with nothing of
# the build tree on any path: PATH holds the prefix's bin and the system's folders only, no
# LD_LIBRARY_PATH is inherited, and no installed program or library has a run path into the
# build.  Also checks that every program, library (with its versioned SONAME), helper routine,
# template, example, doc and man page is in its place.
#   install_demo.sh BUILD SOURCE
set -u
build=$1 source=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kirv-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; fail "cmake --install failed"; }

programs=(kirv pmdesk pmshell pmapp pmclip pmtree kirvrun bmptopng pminput pmhookhost)
[ -x "$build/bin/pmview" ] && programs+=(pmview)   # built when cpp-httplib is there
for p in "${programs[@]}"; do
  [ -x "$prefix/bin/$p" ] || fail "bin/$p is not installed"
  [ -f "$prefix/share/man/man1/$p.1" ] || fail "share/man/man1/$p.1 is not installed"
done
for l in pm dacomm kirvext pmwp kirvdll; do
  [ -e "$prefix/lib/lib$l.so" ] || fail "lib/lib$l.so is not installed"
  soname=$(readelf -d "$prefix/lib/lib$l.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "lib$l.so.1" ] || fail "lib$l.so has SONAME '$soname', not lib$l.so.1"
  [ -f "$prefix/lib/$soname" ] || fail "lib/$soname is not installed"
done
for f in share/kirv/rexx/check.rex share/kirv/templates/sample.tpl share/kirv/examples/demo.rex \
         share/kirv/examples/demo.sh share/kirv/examples/demo.tpl share/doc/kirv/README.md \
         share/doc/kirv/commands.md; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
# No run path into the build (or the source) tree.
for f in "$prefix"/bin/* "$prefix"/lib/*.so.1; do
  rp=$(readelf -d "$f" 2>/dev/null | grep -E "\((RUNPATH|RPATH)\)" | sed "s/.*\[\(.*\)\]/\1/")
  case "$rp" in
    *"$build"*|*"$source"*) fail "$f has the run path $rp" ;;
  esac
done


grep -q '^\.TH kirv 1' "$prefix/share/man/man1/kirv.1" || fail "kirv.1 is not a man page"
man -l "$prefix/share/man/man1/kirv.1" >/dev/null 2>&1 || [ ! -x /usr/bin/man ] || fail "man cannot show kirv.1"

# The demo from the prefix. A sanitizer build needs the sanitizer runtimes in the interpreter.
preload=
if ldd "$prefix/lib/libkirvext.so" | grep -q libasan; then
  preload=$(gcc -print-file-name=libasan.so)
  ldd "$prefix/lib/libkirvext.so" | grep -q libubsan &&
    preload="$preload:$(gcc -print-file-name=libubsan.so)"
fi
cd "$tmp" || fail "no scratch folder"
env -i HOME="$tmp" TMPDIR="$tmp" PATH="$prefix/bin:/usr/bin:/bin" DEMO_SHOT="$tmp/demo.png" \
    ${preload:+LD_PRELOAD=$preload ASAN_OPTIONS=detect_leaks=0} \
    "$prefix/share/kirv/examples/demo.sh" "$prefix/bin" >"$tmp/demo.log" 2>&1
rc=$?
if [ $rc -ne 0 ]; then
  cat "$tmp/demo.log" >&2
  fail "the installed demo failed with $rc"
fi
[ -s "$tmp/demo.png" ] || fail "the installed demo left no screenshot"
cat "$tmp/demo.log"
echo "install test: $(ls "$prefix/bin" | wc -l) programs, the demo passed from $prefix"
