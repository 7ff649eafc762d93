#!/usr/bin/env bash
# Plays the real executable headless, as a player or a script would start it, and checks what
# it prints, its exit code and what it leaves in the data directory.
set -u
bin=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A plain run: exit 0, one summary line, nothing written to an empty data directory.
mkdir "$work/data"
out=$("$bin" --headless --frames 120 --data-dir "$work/data" 2>"$work/err")
rc=$?
[[ $rc -eq 0 ]] || fail "headless run exited $rc: $(cat "$work/err")"
summary=$(grep '^summary: ' <<<"$out")
[[ $(grep -c '^summary: ' <<<"$out") -eq 1 ]] || fail "expected one summary line, got: $out"
[[ $summary == *"frames=120"* ]] || fail "summary does not report 120 frames: $summary"
[[ $summary == *"level=1"* && $summary == *"levelRow=0"* && $summary == *"gold=0"* ]] ||
  fail "summary lacks the stored progress: $summary"
[[ -z $(ls -A "$work/data") ]] || fail "a run that stored nothing wrote: $(ls -A "$work/data")"

# The same seed gives the same run.
a=$("$bin" --headless --frames 30 --seed 7 --data-dir "$work/data" 2>/dev/null)
b=$("$bin" --headless --frames 30 --seed 7 --data-dir "$work/data" 2>/dev/null)
[[ "$a" == "$b" ]] || fail "two runs with one seed differ: '$a' vs '$b'"

# Without --headless and without a display it says it plays headless (the developer's own display,
# if any, is left out of it).
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin" --frames 5 --data-dir "$work/data" \
  >/dev/null 2>"$work/err" || fail "windowless run failed"
grep -q 'playing headless' "$work/err" || fail "windowless run did not say it plays headless"

# A display that is named but not there: the platform would fall back to a window nobody sees,
# which without --frames would never close. The run must say it plays headless instead, and a
# plain run (no --frames) must end by itself.
# The window system layer tries the message bus on the way, whose buffer stays for the process.
lsan="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$src/tests/fixtures/app/window-leaks.supp"
n=59000
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
for args in "--frames 5" ""; do
  # shellcheck disable=SC2086
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$n" LSAN_OPTIONS="$lsan" "$bin" $args --data-dir "$work/data" \
    >"$work/out" 2>"$work/err" || fail "run with an unreachable display ($args) failed: $(cat "$work/err")"
  grep -q 'playing headless' "$work/err" || fail "an unreachable display ($args) did not fall back to headless"
  grep -q 'playing in a window' "$work/err" && fail "an unreachable display ($args) was taken for a window"
  expected=${args:-"--frames 600"}
  grep -q "^summary: frames=${expected#--frames }" "$work/out" || fail "unexpected summary: $(cat "$work/out")"
done

# Bad command lines are refused with the reason.
"$bin" --frames nope >/dev/null 2>"$work/err"
[[ $? -eq 2 ]] || fail "--frames nope was accepted"
grep -q "nope" "$work/err" || fail "the error does not name the bad value"
"$bin" --version | grep -Eq '^brindle [0-9]+\.[0-9]+\.[0-9]+' || fail "--version prints no version"

# Without the tuning asset the game stops at start and names the missing resource.
cp -r "$src/assets" "$work/assets"
rm "$work/assets/Resources/GlobalSettings.json"
"$bin" --headless --frames 10 --assets-dir "$work/assets" --data-dir "$work/data" >/dev/null 2>"$work/err"
rc=$?
[[ $rc -ne 0 ]] || fail "a run without the tuning asset exited 0"
grep -q "GlobalSettings" "$work/err" || fail "the missing resource is not named: $(cat "$work/err")"

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "headless run checks passed"
