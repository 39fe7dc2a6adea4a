#!/usr/bin/env bash
# Makes the effect sounds of the shipped program folder (data/Music/) with ffmpeg: short
# 16-bit mono WAV files at 22,050 Hz, synthesised here from tones. They are committed; run
# this again only to change them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/data/Music
mkdir -p "$out"

# wave FILE SECONDS EXPRESSION: a mono WAV of the expression (t in seconds), faded out.
wave() {
  ffmpeg -hide_banner -loglevel error -y -f lavfi \
    -i "aevalsrc=exprs='$3':s=22050:d=$2:c=mono" \
    -af "afade=t=out:st=$(printf "%.2f" "$(echo "$2 - 0.15" | bc)"):d=0.15" -c:a pcm_s16le -bitexact -map_metadata -1 "$1"
}

# Site-wide gift: a rising three-note chime with a shimmer, played with the window shake.
wave "$out/Special.wav" 1.2 \
  '0.35*sin(2*PI*(523+gt(t,0.3)*136+gt(t,0.6)*125)*t)*exp(-2*mod(t,0.3))+0.1*sin(2*PI*2093*t)*exp(-3*t)'
# Luxury gift: two bright bell strokes.
wave "$out/Luxury.wav" 0.9 \
  '0.4*sin(2*PI*880*t)*exp(-5*mod(t,0.45))+0.2*sin(2*PI*1320*t)*exp(-6*mod(t,0.45))'
# Big horn: a short fanfare of two notes.
wave "$out/laba_sound.wav" 0.8 \
  '0.3*sin(2*PI*(392+gt(t,0.35)*131)*t)*exp(-1.5*t)+0.12*sin(6*PI*(392+gt(t,0.35)*131)*t)*exp(-2*t)+0.2*sin(2*PI*(784+gt(t,0.35)*262)*t)*exp(-2*t)'
ls -l "$out"
