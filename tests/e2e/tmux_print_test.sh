#!/bin/sh
# Printing from the menu in a real terminal (tmux, 80x25) on the demo office:
# the selection's captions; item 52 before any "NAO DOS" file; the printer
# set-up (a model marked in the list, COM 5 and "../x" refused, F9's test
# page); the register of three contributors marked in the list, previewed
# with its frame, its PDF written; item 52 again; a printout not yet built.
# Usage: tmux_print_test.sh /path/to/korvex
set -u
KORVEX=$1
SOCK_NAME=korvex-print
. "$(dirname "$0")/tmux_lib.sh"
start_on_demo
PROG="$WORK/prog"
# The selection pull-down: its seven captions.
keys M-o
wait_for "1-IRenda modo Receita" || fail "the selection pull-down did not open"
for c in "2-folha Avulsa" "3-Tudo na declara" "4-Individual" "5-Sele" "6-Configura NAO DOS" "7-Vias 1"; do
  wait_for "$c" || fail "caption $c"
done
keys Escape
# Item 52 before anything was printed.
keys M-i
keys n
wait_for "Gere antes o arquivo NAO DOS usando no item acima" || fail "item 52 without a file"
keys Enter
# Item 45: "MATRICIAL ESCP" marked in the model list, COM 5 and "../x" refused.
keys M-o
keys 5
wait_for "Modelo da impressora: NAO DOS" || fail "item 45 did not show the model"
keys Enter
wait_for "MATRICIAL ESCP" || fail "the model list did not open"
keys Down S Enter Escape Escape
wait_for "Impressora MATRICIAL ESCP" || fail "the marked model was not taken"
keys Enter 0 5
wait_for "O maior número de porta serial possível é 4" || fail "COM 5 was not refused"
keys Home 0
keys "../x" Enter
wait_for "Nome de arquivo inválido" || fail "../x was not refused"
keys Home C-y Enter
keys F9
i=0
while [ ! -s "$PROG/RELATOR01.TXT" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$PROG/RELATOR01.TXT" ] || fail "F9 printed no test page into RELATOR01.TXT"
grep -q "PAGINA DE TESTE" "$PROG/RELATOR01.TXT" || fail "RELATOR01.TXT holds no test page"
keys Escape
wait_gone "Impressora MATRICIAL ESCP" || fail "item 45 did not end"
"$KORVEX" dbf "$PROG/CONFIMP.DBF" | grep -q "MATRICIAL ESCP" || fail "the model was not stored"
# Back to "NAO DOS": marked in the list, it wins over the mark there before.
keys M-o
keys 5
wait_for "Modelo da impressora: MATRICIAL ESCP" || fail "item 45 again"
keys Enter
wait_for "GENERICA" || fail "the model list again"
keys S Enter Escape Escape
wait_for "Impressora NAO DOS" || fail "NAO DOS was not taken back"
keys Escape
# "Cadastro", "Folha avulsa", "Vários".
keys M-o
keys 1
wait_for "Cadastro" || fail "the what window"
keys Down Down Down Down Down Down Down Down Down Down Down Enter
wait_for "1-Cadastro" || fail "Cadastro was not chosen"
keys 2
keys Down Enter
wait_for "2-Folha avulsa" || fail "the sheet was not chosen"
keys 4
keys Down Enter
wait_for "4-Vários" || fail "Vários was not chosen"
keys Escape
# Item 51: three marked in list 53, by name, every status, any tax, summary.
keys M-i
keys i
wait_for "Marque [S] nos nomes" || fail "the marking list did not open"
keys Right Right Right S Down S Down S Enter Escape Escape
wait_for "Informe a ordem de impressão" || fail "the order was not asked"
keys 2
wait_for "Todos os status" || fail "the status range was not asked"
keys Enter
wait_for "Independe o imposto" || fail "the tax filter was not asked"
keys Enter
wait_for "Cadastro resumido" || fail "summary or complete was not asked"
keys 1
wait_for "Página 1 de 1" || fail "no preview"
wait_for "RELACAO PARCIAL/RESUMIDO DE PESSOAS NA PASTA" || fail "the preview has no header"
[ "$($T capture-pane -p -t one | grep -c "Nova")" -eq 3 ] || fail "the preview does not show three contributors"
keys I
wait_for "Somente o PDF" || fail "no queue choice"
keys Enter
wait_for "NAO-DOS01.PDF" || fail "the PDF was not named"
keys Enter
[ -s "$PROG/NAO-DOS01.PDF" ] || fail "NAO-DOS01.PDF was not written"
head -c 8 "$PROG/NAO-DOS01.PDF" | grep -q "%PDF-1." || fail "NAO-DOS01.PDF is not a PDF"
# Item 52 prints it again: the preview, then Esc.
keys M-i
keys n
wait_for "Página 1 de 1" || fail "item 52 showed no preview"
keys Escape
wait_for "O arquivo PDF ficou em" || fail "item 52 did not say where the PDF is"
keys Enter
# "Anotações especiais": not in this version yet, told before anything is asked.
keys M-o
keys 1
keys Home Down Down Down Down Down Down Down Down Enter
wait_for "1-Anotações especiais" || fail "the notes were not chosen"
keys Escape
keys M-i
keys i
wait_for "Função ainda não disponível nesta versão" || fail "the notes did not say they are not available"
keys Enter
[ $FAILED -eq 0 ] && echo "PASS"
exit $FAILED
