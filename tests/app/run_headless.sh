#!/usr/bin/env bash
# Plays the real executable headless, as a player or a script would start it, and checks what
# it prints, its exit code and what it leaves in the data directory.
set -u
bin=$1
pack=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A plain run: exit 0, one summary line; of an empty data directory it fills only what the launch
# keeps (the first-start flag, the sound settings) and the stored tuning, in which the start
# screen notes that the menu was entered.
mkdir "$work/data"
out=$("$bin" --headless --frames 120 --data-dir "$work/data" 2>"$work/err")
rc=$?
[[ $rc -eq 0 ]] || fail "headless run exited $rc: $(cat "$work/err")"
summary=$(grep '^summary: ' <<<"$out")
[[ $(grep -c '^summary: ' <<<"$out") -eq 1 ]] || fail "expected one summary line, got: $out"
[[ $summary == *"frames=120"* ]] || fail "summary does not report 120 frames: $summary"
[[ $summary == *"level=1"* && $summary == *"levelRow=0"* && $summary == *"gold=0"* ]] ||
  fail "summary lacks the stored progress: $summary"
written=$(ls -A "$work/data" | tr '\n' ' ')
[[ $written == "GlobalSettings.asset Settings.json preferences.json " ]] || fail "a plain run wrote: $written"
grep -q '"first_start": 1' "$work/data/preferences.json" || fail "the first launch was not marked"
for key in MusicMuted MusicVolume SoundMuted SoundVolume UISoundMuted UISoundVolume; do
  grep -q "\"Setting.$key\"" "$work/data/Settings.json" || fail "the launch did not keep Setting.$key"
done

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
# A forgotten folder name: no folder named after the next option, no empty name.
(cd "$work" && "$bin" --headless --frames 1 --data-dir --headless >/dev/null 2>"$work/err")
[[ $? -eq 2 ]] || fail "--data-dir --headless was accepted"
[[ -e "$work/--headless" ]] && fail "--data-dir --headless made a folder named --headless"
"$bin" --headless --frames 1 --data-dir "" >/dev/null 2>"$work/err"
[[ $? -eq 2 ]] || fail "an empty --data-dir was accepted"

# Something else than a file in the settings file's place is cleared like a damaged file, and the
# run plays on to its summary: a folder, and a named pipe (which must not hang the start).
for kind in folder pipe; do
  rm -rf "$work/odd" && mkdir "$work/odd"
  if [[ $kind == folder ]]; then mkdir -p "$work/odd/GlobalSettings.asset/kept"; else mkfifo "$work/odd/GlobalSettings.asset"; fi
  out=$(timeout 60 "$bin" --headless --frames 5 --data-dir "$work/odd" 2>"$work/err")
  rc=$?
  [[ $rc -eq 0 ]] || fail "a $kind in place of the settings file: exit $rc: $(tail -3 "$work/err")"
  grep -q '^summary: frames=5' <<<"$out" || fail "a $kind in place of the settings file: no summary: $out"
  grep -q '读取数据失败，删除旧配置' "$work/err" || fail "a $kind in place of the settings file was not reported"
done

# A shipped file the game cannot use stops the start with exit code 1 and a line naming it: a
# number beyond a double in the tuning asset, and a start-up scene nested ten thousand deep.
for broken in tuning scene; do
  rm -rf "$work/shipped" && cp -r "$src/assets" "$work/shipped"
  if [[ $broken == tuning ]]; then
    file="$work/shipped/Resources/GlobalSettings.json"
    sed -i '0,/"MainSpeed": [^,]*/s//"MainSpeed": 1e400/' "$file"
    grep -q 1e400 "$file" || fail "the tuning fixture was not changed"
  else
    file="$work/shipped/Project/Scenes/Launcher.scene"
    { printf '{"name": "Launcher", "objects": ['; for ((i = 0; i < 10000; i++)); do printf '{"children": ['; done
      for ((i = 0; i < 10000; i++)); do printf ']}'; done; printf ']}'; } >"$file"
  fi
  timeout 60 "$bin" --headless --frames 5 --assets-dir "$work/shipped" --data-dir "$work/data" >/dev/null 2>"$work/err"
  rc=$?
  [[ $rc -eq 1 ]] || fail "a broken shipped $broken file: exit $rc, expected 1: $(tail -3 "$work/err")"
  grep -q "$(basename "$file")" "$work/err" || fail "the broken shipped $broken file is not named: $(cat "$work/err")"
done

# Without the tuning asset the game stops at start and names the missing resource.
cp -r "$src/assets" "$work/assets"
rm "$work/assets/Resources/GlobalSettings.json"
"$bin" --headless --frames 10 --assets-dir "$work/assets" --data-dir "$work/data" >/dev/null 2>"$work/err"
rc=$?
[[ $rc -ne 0 ]] || fail "a run without the tuning asset exited 0"
grep -q "GlobalSettings" "$work/err" || fail "the missing resource is not named: $(cat "$work/err")"

# The resource modes: package plays from the package the pack tool makes (the battle scene's player
# is there, so the summary has its keys); without the package, or with a damaged one, the start
# stops with exit code 1 naming it; updatable resources without a version server play what shipped.
rm -rf "$work/packaged" && mkdir -p "$work/packaged/Project/Scenes"
cp -r "$src/assets/Resources" "$src/assets/Fonts" "$work/packaged/"
cp "$src/assets/Project/Scenes/Launcher.scene" "$work/packaged/Project/Scenes/"
"$pack" --assets "$src/assets" --out "$work/packaged/Resources.pack" >/dev/null || fail "the pack tool failed"
out=$("$bin" --headless --frames 30 --resource-mode package --assets-dir "$work/packaged" --data-dir "$work/data" 2>"$work/err")
rc=$?
[[ $rc -eq 0 ]] || fail "package mode exited $rc: $(tail -3 "$work/err")"
[[ $out == *"score=0 carried=0 walls=0"* ]] || fail "package mode did not reach the battle scene: $out"
grep -q 'Package resource mode detected.' "$work/err" || fail "package mode was not detected: $(cat "$work/err")"
# The last bytes are the contents of the last entry, which its checksum no longer matches.
size=$(stat -c %s "$work/packaged/Resources.pack")
printf 'garbage' | dd of="$work/packaged/Resources.pack" bs=1 seek=$((size - 7)) conv=notrunc 2>/dev/null
"$bin" --headless --frames 30 --resource-mode package --assets-dir "$work/packaged" --data-dir "$work/data" >/dev/null 2>"$work/err"
rc=$?
[[ $rc -eq 1 ]] || fail "a damaged package: exit $rc, expected 1"
grep -q "$work/packaged/Resources.pack" "$work/err" || fail "the damaged package is not named: $(cat "$work/err")"
rm "$work/packaged/Resources.pack"
"$bin" --headless --frames 30 --resource-mode package --assets-dir "$work/packaged" --data-dir "$work/data" >/dev/null 2>"$work/err"
rc=$?
[[ $rc -eq 1 ]] || fail "a missing package: exit $rc, expected 1"
grep -q "$work/packaged/Resources.pack" "$work/err" || fail "the missing package is not named: $(cat "$work/err")"
out=$("$bin" --headless --frames 400 --resource-mode updatable --data-dir "$work/data" 2>"$work/err")
rc=$?
[[ $rc -eq 0 ]] || fail "updatable resources without a server: exit $rc: $(tail -3 "$work/err")"
grep -q 'Check version failure' "$work/err" || fail "the failed version check is not logged: $(cat "$work/err")"
[[ $out == *"score=0 carried=0 walls=0"* ]] || fail "updatable mode did not reach the battle scene: $out"

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "headless run checks passed"
