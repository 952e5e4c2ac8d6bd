#!/usr/bin/env bash
# Screenshots of every screen --show knows, at the window shapes we design for:
#   tools/screens.sh [OUT_DIR]        (default build/screens; the game is $TW_BIN or build/tumblewick)
# writes OUT_DIR/SCREEN-WxH.png, drawn by the software renderer under xvfb-run (package xvfb).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${TW_BIN:-$here/build/tumblewick}
out=${1:-$here/build/screens}
shapes="720x1280 1024x768 1280x720 2400x1080"
# Game seconds before the picture: the fades, count-ups and the progress bar have landed.
after=2

# A private virtual screen, large enough for the widest shape: no window of another program
# can take a click meant for it, and none opens on the desktop. Without xvfb-run, $DISPLAY.
if [ -z "${TW_SCREENS_INNER:-}" ] && command -v xvfb-run > /dev/null; then
  TW_SCREENS_INNER=1 exec xvfb-run -a -s "-screen 0 2560x1440x24" "$0" "$@"
fi
[ -n "${DISPLAY:-}" ] || { echo "no display and no xvfb-run (apt-get install xvfb xauth)" >&2; exit 1; }
[ -x "$bin" ] || { echo "no game at $bin: build it first, or set TW_BIN" >&2; exit 1; }
mkdir -p "$out"

# The names come from the game itself: the line its rejection of an unknown one prints.
screens=$({ "$bin" --show '?' 2>&1 || true; } | sed -n 's/.*not in {\(.*\)}.*/\1/p' | tr ',' ' ')
[ -n "$screens" ] || { echo "$bin did not list its screens" >&2; exit 1; }

jobs=()
for screen in $screens; do
  for shape in $shapes; do jobs+=("$screen $shape"); done
done
# Four at a time: each waits out its game seconds in real time. A fixed clock and seed make
# two runs' pictures comparable (the same rivals, the same countdowns).
printf '%s\n' "${jobs[@]}" | xargs -P 4 -L 1 sh -c '
  out=$1 bin=$2 after=$3 screen=$4 shape=$5
  png="$out/$screen-$shape.png"
  if "$bin" --software-renderer --show "$screen" --window-size "$shape" --seed 1 \
       --clock "12/23/2026 10:00:00" --screenshot "$png" --after "$after" > "$png.log" 2>&1; then
    rm -f "$png.log"; echo "$png"
  else
    echo "FAILED $screen at $shape: see $png.log" >&2; exit 1
  fi' _ "$out" "$bin" "$after"
