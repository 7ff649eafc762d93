#!/usr/bin/env bash
# Writes the game's music and sound effects under assets/Project/Audio from tone recipes, so that
# the shipped sounds can be made again from nothing but sox (with its mp3 writer). Mono, low
# sample rates and bit rates keep the whole set at a few tens of kilobytes.
# Usage: tools/audio/make_sounds.sh [assets folder]   (default: assets/ of this checkout)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
assets="${1:-$root/assets}"
music="$assets/Project/Audio/Music"
sounds="$assets/Project/Audio/Sounds"
uisounds="$assets/Project/Audio/UISounds"
mkdir -p "$music" "$sounds" "$uisounds"

command -v sox >/dev/null || { echo "make_sounds: sox is missing (bash scripts/setup)" >&2; exit 1; }

# Game sounds: 22.05 kHz mono, 32 kbit/s. -R keeps the noise generator repeatable.
fx() {
  local name="$1"
  shift
  sox -R -n -r 22050 -c 1 -C 32 "$sounds/$name.mp3" "$@"
}

# Wind: filtered noise swelling and falling back, with the same level at both ends so the loop
# has no seam. Four seconds.
sox -R -n -r 22050 -c 1 -C 32 "$music/wind.mp3" \
  synth 4 brownnoise synth 4 sine amod 0.25 60 gain -8 lowpass 900 gain -n -6 fade h 0.05 4 0.05

fx wallBreak synth 0.45 brownnoise gain -8 lowpass 1500 fade q 0 0.45 0.4 gain -n -3
fx wallHit synth 0.3 sine 90:40 synth 0.3 brownnoise mix fade q 0 0.3 0.25 gain -n -3
fx sausage synth 0.25 square 300:520 gain -8 lowpass 2500 fade q 0.01 0.25 0.15 gain -n -6
fx firering synth 0.6 pinknoise bandpass 1200 400 tremolo 18 80 fade q 0.05 0.6 0.3 gain -n -4
fx coin synth 0.12 sine 1319 : synth 0.25 sine 1760 fade q 0 0.25 0.2 gain -n -4
fx goldbag synth 0.12 sine 880 : synth 0.12 sine 1109 : synth 0.3 sine 1319 fade q 0 0.3 0.25 gain -n -4
fx speedup synth 0.5 sawtooth 220:880 gain -8 lowpass 3000 fade q 0.02 0.5 0.1 gain -n -6
fx fireworks synth 1.6 whitenoise lowpass 2500 tremolo 6 90 fade q 0.01 1.6 1.2 gain -n -4
fx fly synth 0.8 pinknoise amod 1.25 80 bandpass 1200 600 fade q 0.1 0.8 0.3 gain -n -6
fx falldown synth 0.7 sine 700:120 fade q 0 0.7 0.2 gain -n -4
fx sound_win synth 0.25 sine 523 : synth 0.25 sine 659 : synth 0.25 sine 784 : synth 0.7 sine 1047 fade q 0 0.7 0.4 gain -n -4
fx sound_lose synth 0.35 triangle 392 : synth 0.35 triangle 349 : synth 0.9 triangle 262:196 fade q 0 0.9 0.5 gain -n -4

# The UI click: a short 16-bit wav, played as it is stored.
sox -R -n -r 22050 -c 1 -b 16 "$uisounds/click.wav" synth 0.05 sine 1800 fade q 0 0.05 0.04 gain -n -6

echo "make_sounds: wrote $music, $sounds, $uisounds"
