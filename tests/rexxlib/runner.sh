# Sourced by the runners of the REXX scripts: what a run needs around the interpreter.
#   private_comm DIR
# gives the run its own communications directory below DIR, with an empty names file (every
# connection name is local), so that runs in parallel never meet.
#   regina_env LIBDIR SUPPRESSIONS
# sets REGINA_MACROS to this folder, where the scripts find their shared external routines,
# and, when the package in LIBDIR is built with the sanitizers, REGINA_PRELOAD and
# REGINA_ASAN: the sanitizer runtimes to preload into the interpreter and ASAN_OPTIONS with
# the interpreter's own faults suppressed (the package's are not).  Sessions still open when a
# script ends are left to the process end, as designed, so leaks are not reported.
regina_env() {
  local libdir=$1 supp=$2
  export REGINA_MACROS
  REGINA_MACROS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  REGINA_PRELOAD=
  REGINA_ASAN=${ASAN_OPTIONS:-}
  if ldd "$libdir/libkirvext.so" | grep -q libasan; then
    REGINA_PRELOAD=$(gcc -print-file-name=libasan.so)
    if ldd "$libdir/libkirvext.so" | grep -q libubsan; then
      REGINA_PRELOAD="$REGINA_PRELOAD:$(gcc -print-file-name=libubsan.so)"
    fi
    REGINA_ASAN="${REGINA_ASAN:+$REGINA_ASAN:}detect_leaks=0:suppressions=$supp"
  fi
}

private_comm() {
  export DACOMM_RUNTIME_DIR=$1/run DACOMM_NAMES=$1/names
  mkdir -m 700 "$DACOMM_RUNTIME_DIR"
  (umask 077 && : > "$DACOMM_NAMES")
}
