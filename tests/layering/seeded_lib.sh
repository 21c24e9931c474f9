# Sourced by the seeded tests: `seeded NAME EXPECTED COMMAND` runs COMMAND on
# a fresh copy of $src in $tmp, then expects $check (a python checker) to fail
# on it with a line holding EXPECTED.
seeded() {
  rm -rf "$tmp/src"
  cp -r "$src" "$tmp/src"
  (cd "$tmp/src" && sh -c "$3")
  if out=$(python3 "$check" "$tmp/src"); then
    echo "seeded $1 was not caught" >&2
    exit 1
  fi
  if ! echo "$out" | grep -qF "$2"; then
    echo "seeded $1 caught without the expected line ($2):" >&2
    echo "$out" >&2
    exit 1
  fi
  echo "seeded $1 caught: $(echo "$out" | head -1)"
}
