#!/bin/sh
# The user's path in a real terminal (tmux, 80x25) on the demo office: open a
# client, type an income in the company-income list, see the tax on the
# result screen, save, and find the same figures with korvex calc.
# Usage: tmux_income_test.sh /path/to/korvex
set -u
KORVEX=$1
SOCK_NAME=korvex-income
. "$(dirname "$0")/tmux_lib.sh"
start_on_demo
keys Enter
wait_for "F1 Nome F2 CPF F3 Stat" || fail "no CPF prompt"
keys 22550916905
wait_for "Rendimento do Titular" || fail "the contributor did not open"
keys Enter
wait_for "EMPRESA EXEMPLO LTDA" || fail "list 1 does not show the income row"
keys Down
keys "FONTE DOIS" Enter
keys 10000 Enter
wait_for "10.000,00" || fail "the typed income is not shown"
keys F7
wait_for "Declaração Simplificada" || fail "F7 did not show the result"
wait_for "153.641,18" || fail "the total income does not include the typed one"
wait_for "27.793,96" || fail "the balance to pay is not shown"
keys Escape
keys M-f
wait_for "Termina  a  Declaração ?" || fail "Alt+F did not ask"
keys s
wait_for "F1 Nome F2 CPF F3 Stat" || fail "not back at the prompt after saving"
keys Escape
"$KORVEX" calc --folder "$WORK/prog" --dir "$WORK/prog" --dry-run 22550916905 >"$WORK/calc.txt" 2>&1
grep -q "^22550916905	simplificado	29173.73	27793.96	3x9264.65	igual$" "$WORK/calc.txt" ||
  { cat "$WORK/calc.txt"; fail "the saved declaration is not what was shown"; }
[ $FAILED -eq 0 ] && echo "tmux income test: open, type an income, see the tax, save: all checks passed"
exit $FAILED
