#!/usr/bin/env bash
# The tests' homes under ROOT, one a test (see dt_test_environment).
#   start ROOT: empties every test's home and notes the user's own folders
#               of this program, as they are before the suite;
#   check ROOT: after the suite, fails if those folders changed or if a test
#               left anything in its home beyond what the platform's
#               libraries keep there.
set -euo pipefail
mode=$1
root=$2
note="$root.before"
real_home=${HOME:?HOME is not set}

# Each file's path, kind, size and time, and each file's sum.
fingerprint() {
  for dir in "$real_home/.config/dtelemetry" "$real_home/.local/share/dtelemetry" \
    "$real_home/.cache/dtelemetry"; do
    if [ -e "$dir" ]; then
      echo "$dir:"
      (cd "$dir" && find . -printf '%p %y %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort)
    else
      echo "$dir: absent"
    fi
  done
}

# Not this program's: PulseAudio's client keeps its cookie and a link to its
# runtime folder (the alarms' sound), fontconfig its cache.
platform='^\./[^/]+/(\.config/pulse|\.cache/fontconfig)(/|$)'

case $mode in
start)
  mkdir -p "$root"
  find "$root" -mindepth 2 -delete
  fingerprint >"$note"
  ;;
check)
  [ -f "$note" ] || { echo "no note of the user's folders: test_homes_start did not run"; exit 1; }
  status=0
  if ! fingerprint | diff -u "$note" -; then
    echo "the suite changed the user's own folders above (HOME=$real_home)"
    status=1
  fi
  # Files, links and empty folders: whatever a test made.
  left=$(cd "$root" && find . -mindepth 2 \( -type d -empty -o ! -type d \) | grep -Ev "$platform" | sort || true)
  if [ -n "$left" ]; then
    echo "tests left these in their homes under $root:"
    echo "$left"
    status=1
  fi
  [ $status -eq 0 ] && echo "the user's folders are untouched and the tests' homes hold nothing of theirs"
  exit $status
  ;;
*)
  echo "usage: $0 start|check ROOT" >&2
  exit 2
  ;;
esac
