# Shared by the scripts that drive the real programs under a virtual X
# server with xdotool. Source it; `pid` names the program being driven.

# The window whose title matches the pattern $1 (an extended regular
# expression), once it shows; after a minute the windows on screen are
# listed and it fails.
window_matching() {
  for _ in $(seq 1 300); do
    id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)"
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.2
  done
  echo "janela não apareceu: $1" >&2
  xdotool search --onlyvisible --name '.' getwindowname %@ >&2 || true
  return 1
}

# The window whose title is exactly $1.
window() { window_matching "^$1\$"; }

# Waits up to 30 s for the program to end by itself; its exit status goes
# to $rc.
ended() {
  for _ in $(seq 1 150); do
    if ! kill -0 "$pid" 2>/dev/null; then
      rc=0
      wait "$pid" || rc=$?
      pid=""
      return 0
    fi
    sleep 0.2
  done
  echo "o programa não terminou" >&2
  return 1
}
