#!/bin/sh
# Sending declarations from the menu in a real terminal (tmux, 80x25) on the
# demo office: without a folder item 63 says so; item 67 sets one (created
# after the question); item 63 sends one contributor (its folder, document
# and the index appear) after the blank identification fields are named;
# item 65 sends all, a line per contributor, and ends with how many.
# Usage: tmux_export_test.sh /path/to/korvex
set -u
KORVEX=$1
SOCK_NAME=korvex-export
. "$(dirname "$0")/tmux_lib.sh"
start_on_demo
# Item 67 with a blank folder: sending is off.
keys M-e
wait_for "Local do programa da Receita" || fail "the sending pull-down did not open"
keys l
wait_for "Pasta do programa IRPF da Receita" || fail "item 67 did not ask for the folder"
keys Home C-y Enter
wait_for "Deixando em branco NÃO haverá transferência" || fail "a blank folder was not warned about"
keys Enter
keys M-e
keys s
wait_for "Preencha abaixo em Pasta do IRPF a pasta do programa da receita" || fail "item 63 without a folder"
keys Enter
# Item 67: a new folder, created after the question.
keys M-e
keys l
wait_for "Pasta do programa IRPF da Receita" || fail "item 67 did not ask again"
keys Home C-y "$WORK/rfb" Enter
wait_for "Cria-o ?" || fail "the new folder was not asked about"
keys s
wait_gone "Pasta do programa IRPF da Receita" || fail "item 67 did not end"
[ -d "$WORK/rfb" ] || fail "the folder was not created"
# Item 63: one contributor.
keys M-e
keys s
wait_for "Evite o envio" || fail "item 63 did not warn"
keys Enter
wait_for "F1 Nome F2 CPF F3 Stat" || fail "no CPF prompt"
keys 22550916905
# The demo's identifications lack the occupation: named, then sent on "Sim".
wait_for "Identificação do contribuinte incompleta" || fail "item 63 did not warn of the blank identification"
wait_for "Em branco: natureza da ocupação, ocupação principal" || fail "item 63 did not name the blank fields"
keys Enter
wait_for "A declaração foi transferida para o programa da receita!" || fail "item 63 did not send"
keys Enter
[ -f "$WORK/rfb/22550916905/22550916905.xml" ] || fail "no document"
grep -q '<item cpf="225.509.169-05"' "$WORK/rfb/iddeclaracoes.xml" || fail "the index does not list the contributor"
# Item 65: all of them, a line each.
keys M-e
keys t
wait_for "Evite enviar declarações" || fail "item 65 did not warn"
keys Enter
# A final estate without its partition date is told about on the way (Ok),
# and each blank identification asked about (Sim), until the count shows.
i=0
while [ $i -lt 60 ]; do
  screen=$($T capture-pane -p -t "$PANE")
  echo "$screen" | grep -q "de 12 declarações enviadas" && break
  echo "$screen" | grep -q "Partilha ou Lavratura\|Identificação do contribuinte incompleta" && keys Enter
  sleep 0.3
  i=$((i + 1))
done
wait_for "12 de 12 declarações enviadas" || fail "item 65 did not end with what it sent"
keys Enter
n=$(grep -o '<item ' "$WORK/rfb/iddeclaracoes.xml" | wc -l)
[ "$n" -eq 12 ] || fail "item 65 listed $n contributors, not 12"
xmllint --noout "$WORK/rfb/iddeclaracoes.xml" || fail "the index is not well formed"
[ $FAILED -eq 0 ] && echo "tmux export test: folder, one contributor, all of them: all checks passed"
exit $FAILED
