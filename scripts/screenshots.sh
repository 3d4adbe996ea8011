#!/usr/bin/env bash
# Pictures of every window in use, from the real program under a virtual X server:
#   scripts/screenshots.sh [build-dir]
# A host plays a Booster draft with its own client against seven bots to the saved deck, then
# a second table is opened as a Rochester draft. The pictures go to docs/pictures/. Exits
# non-zero when a window it waits for does not appear.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
pictures=$root/docs/pictures

scripts/setup.sh
scripts/build.sh "$build" --target quillmoor --target quillmoor-bot --target quillmoor-sets --target quillmoor_demo_sets
for tool in xdotool xwd convert Xvfb; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${SCREENSHOTS_KEEP:-}" ] && echo "screenshots: kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

# A fresh settings store, the demo sets registered in it, and a folder of set files to run in.
# A home of its own too: the saved deck goes there, and the draft logs and journals after it,
# so that a table this script left unfinished is never offered to the next run to go on with.
export HOME=$work/home
export XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/table"
chmod 700 "$XDG_RUNTIME_DIR"
for source in data/sets/*.json; do
  "$build/tools/sets/quillmoor-sets" register "$("$build/tools/sets/quillmoor-sets" name "$source")" >/dev/null
done
cp "$build"/sets/*.nd "$build"/sets/*.ord "$work/table/"
# The host's last choice of packs, as the server window keeps it.
cat >>"$XDG_CONFIG_HOME/Quillmoor/Quillmoor.ini" <<'INI'

[Server]
PackCount=3
Pack1=Marrowdeep
Pack2=Saltglass Coast
Pack3=Marrowdeep
INI

# The virtual screen: the server picks a free display number and tells it through a pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <"$work/display" || { echo "screenshots: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$display
export QT_QPA_PLATFORM=xcb

mkdir -p "$pictures"

# Twips to pixels, as the program converts them (15 twips to the pixel, rounded).
px() { echo $(( ($1 * 2 + 15) / 30 )); }

# The id of the visible window with exactly this title, waiting up to $2 seconds (default 15).
window() {
  local title=$1 seconds=${2:-15} id
  for _ in $(seq $(( seconds * 10 ))); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | tail -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "screenshots: the window \"$title\" did not appear" >&2
  # What was on screen instead, for a look afterwards.
  xwd -root -silent | convert xwd:- "$work/screen-at-failure.png" 2>/dev/null || true
  return 1
}

# Whether the window with this title is on screen now.
showing() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)" ]; }

# A click at twips (left, top) inside the window, as a player would make it.
click() {
  xdotool windowraise "$1"
  xdotool mousemove --window "$1" "$(px "$2")" "$(px "$3")" click "${4:-1}"
  sleep 0.25
}

# Gives the window the keyboard (there is no window manager to do it) and types there, after
# a click at twips (left, top) that puts the caret in the right box.
typed() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  click "$1" "$2" "$3"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$4"
  sleep 0.2
}

# A port the port box takes (four digits, above 1000) that nothing listens on yet.
free_port() {
  local port
  while :; do
    port=$(( 2000 + RANDOM % 7999 ))
    (exec 9<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}

# The window as it stands on screen, into docs/pictures/<name>.png.
shoot() {
  xdotool windowraise "$1"
  sleep 0.4
  xwd -silent -id "$1" | convert xwd:- "$pictures/$2.png"
  echo "screenshots: $2.png"
}

# Windows side by side, so that no picture shows another window over its own.
place() { xdotool windowmove "$1" "$2" "$3"; sleep 0.2; }

start_program() {
  (cd "$work/table" && exec "$root/$build/app/quillmoor") >"$work/program-$1.log" 2>&1 &
  program=$!
  pids+=("$program")
}

bots=(Bartholomew9@127.0.0.2 Wwwwwwwwwwww@127.0.0.3 Quentin_Wolf@127.0.0.4 MMMMMMMMMMMM@127.0.0.5
      Gwendolynne1@127.0.0.6 Maximiliano2@127.0.0.7 Wilhelmina12@127.0.0.8)
start_bots() {
  # Their decks go to the scratch folder, not the checkout.
  "$root/$build/tools/bot/quillmoor-bot" --port "$1" --delay 250 --decks "$work" "${bots[@]}" >"$work/bots-$1.log" 2>&1 &
  pids+=($!)
}

# The host's side of the server window: a name, a port, Listen, and a table of bots.
host_table() {
  local port
  port=$(free_port)
  launcher=$(window "Quillmoor 1.4")
  click "$launcher" 1200 727
  server=$(window "Quillmoor Server")
  place "$server" 0 0
  typed "$server" 2340 712 "Hildegarde_H"
  typed "$server" 907 277 "$port"
  click "$server" 1927 277
  client=$(window "Quillmoor Client")
  place "$client" 560 0
  chat=$(window "Not an IRC Client")
  place "$chat" 0 560
  start_bots "$port"
  sleep 3
}

# ---- A Booster draft, from the launcher to the saved deck ----
start_program booster
launcher=$(window "Quillmoor 1.4")
shoot "$launcher" launcher

# The about box has no title; it is the new window on screen after its button.
before=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | sort || true)
click "$launcher" 1200 1207
about=""
for _ in $(seq 50); do
  about=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --pid "$program" 2>/dev/null | sort) | tail -n1 || true)
  [ -n "$about" ] && break
  sleep 0.1
done
[ -n "$about" ] || { echo "screenshots: the about box did not appear" >&2; exit 1; }
shoot "$about" about
click "$about" 200 2700

host_table
# Fix Seats in the draft options, then the server window with its players.
click "$server" 3640 1597
shoot "$server" server-window
click "$server" 5265 2527

fix=$(window "Fix Seating")
place "$fix" 0 300
shoot "$fix" seat-fixing
click "$fix" 1627 2167

sleep 1.5
shoot "$client" booster-pack

# A word in the chat.
typed "$chat" 2000 140 "Good luck, everybody"
xdotool key Return
sleep 0.5

# Picks: the first row, then Draft; Info on, so that a click on a card shows it.
pick() {
  click "$client" 2107 717
  click "$client" 427 2265
  sleep 0.5
}
for _ in 1 2 3 4 5 6; do pick; done
shoot "$client" picked-list
shoot "$chat" chat

# Info is ticked from the start; a click on a card shows it.
click "$client" 2107 717
card=$(window "Card")
shoot "$card" card-window
xdotool mousemove --window "$card" 20 20 click 1
# Info off again, so that the picks to come leave the card window shut.
click "$client" 5100 187

# On to the end of the draft.
for _ in $(seq 80); do
  showing "Build Deck" && break
  pick
done
deck=$(window "Build Deck" 30)
info=$(window "Draft Information")
place "$deck" 0 0
place "$info" 0 420
# The host is told where the draft logs went; the box waits for its OK.
notice=$(window "Quillmoor 1.4")
place "$notice" 500 300
shoot "$notice" draft-logs-notice
xdotool windowfocus --sync "$notice" 2>/dev/null || true
xdotool key Return
sleep 0.5
showing "Quillmoor 1.4" && { echo "screenshots: the draft logs notice did not close" >&2; exit 1; }
# Every pick into the deck, which then holds enough cards to save.
xdotool windowfocus --sync "$deck" 2>/dev/null || true
click "$deck" 1260 400
xdotool key --clearmodifiers ctrl+a
click "$deck" 2707 1147
click "$deck" 4147 330  # the deck's first card chosen, as a player looks it over
shoot "$deck" deck-builder
click "$deck" 5827 3667
save=$(window "Save As")
place "$save" 500 0
shoot "$save" save-dialog
click "$save" 3967 3187
sleep 1
info=$(window "Draft Information")
shoot "$info" draft-information
kill "$program" 2>/dev/null || true
sleep 0.5

# ---- A player's way in: the connect dialog ----
start_program connect
launcher=$(window "Quillmoor 1.4")
click "$launcher" 1200 247
dialog=$(window "Client Connection")
typed "$dialog" 1387 262 "Bartholomew9"
typed "$dialog" 1387 622 "192.168.100.200"
shoot "$dialog" connect-dialog
kill "$program" 2>/dev/null || true
sleep 0.5

# ---- A Rochester draft: the table of eight ----
start_program rochester
host_table
click "$server" 3600 742
click "$server" 5265 2527
# Fix Seats stays ticked from the first table: the seating as it stands.
fix=$(window "Fix Seating")
click "$fix" 1627 2167
# The client window grows to the Rochester table once the draft is announced.
rochester=""
for _ in $(seq 100); do
  height=$(xdotool getwindowgeometry "$client" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
  [ "${height:-0}" -ge "$(px 6000)" ] && { rochester=yes; break; }
  sleep 0.1
done
[ -n "$rochester" ] || { echo "screenshots: the Rochester table did not appear" >&2; exit 1; }
# The open pack and a few turns of the bots.
sleep 4
shoot "$client" rochester-table
kill "$program" 2>/dev/null || true

echo "screenshots: every window pictured in $pictures"
