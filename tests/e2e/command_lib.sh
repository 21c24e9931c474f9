# Shared start of the command tests (sourced before anything else runs):
# $dir, a scratch folder made the current one and removed at the end;
# fail records a failure and goes on; finish says PASS and exits.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
finish() {
  [ $FAILED -eq 0 ] && echo "PASS"
  exit $FAILED
}
