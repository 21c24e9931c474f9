#!/bin/sh
# The entry screens in a real terminal (tmux, 80x25) as a new user: a new
# contributor opened on the identification, a name and a birth date typed
# (the age shown), screen 1, screen 3's two pages, back to the
# identification, saved; opened again, everything is there.  Then an income
# and a payment, the result in both models, and a departure declaration that
# can only be complete.
# Usage: tmux_screens_test.sh /path/to/korvex
set -u
KORVEX=$1
SOCK_NAME=korvex-screens
. "$(dirname "$0")/tmux_lib.sh"
start_on_demo
open_new_client 11144477735
row 0 | grep -q "^1=PJ 2=PF 3=Ise 4=Pgto" || fail "no index line on row 0"
row 24 | grep -q "Alt H=>Help Alt I=>Índice TAB=>Cálculo do Imposto" || fail "no help line 11 on row 24"
keys N
keys "FULANO DE TAL" Enter
keys 10071970
wait_for "Idade 42 anos 5 meses" || fail "the age is not shown"
keys Tab
wait_for "RENDIMENTOS TRIBUTÁVEIS E ISENTOS RECEBIDOS DE PESSOAS JURÍDICAS" || fail "Tab did not go to screen 1"
keys F3
wait_for "01.Bolsa de Estudo" || fail "F3 did not show screen 3"
keys 1500 Tab
wait_for "continuação" || fail "Tab did not show page 2"
keys Down Down 200 Enter
wait_for "1.700,00" || fail "page 2's total does not follow"
keys F6
wait_for "FULANO DE TAL" || fail "F6 does not show the name typed"
keys Escape
wait_gone "Tem Atividade Rural" || fail "Esc did not leave screen 6"
keys M-f
wait_for "Termina  a  Declaração ?" || fail "Alt+F did not ask"
keys s
wait_for "F1 Nome F2 CPF F3 Stat" || fail "not back at the prompt after saving"
keys 11144477735
wait_for "P.Jur" || fail "the contributor did not open again"
keys F6
wait_for "FULANO DE TAL" || fail "the name was not kept"
wait_for "10/07/1970" || fail "the birth date was not kept"
wait_for "Idade 42 anos 5 meses" || fail "the age is not shown again"
keys F3
wait_for "1.500,00" || fail "line 01 was not kept"
keys Tab
wait_for "200,00" || fail "line 23 was not kept"

# ---- An income, a payment, the result in both models ------------------------------
keys F1
wait_for "Fonte pagadora" || fail "F1 did not show the income list"
keys "ACME LTDA" Enter 96000 Enter Right 15000 Enter
wait_for "15.000,00" || fail "the tax withheld is not shown"
keys F4
wait_for "RELAÇÃO DOS DEPENDENTES" || fail "F4 did not show the dependents"
keys Tab
keys Tab
wait_for "PAGAMENTOS E DOAÇÕES" || fail "Tab twice did not reach the payments"
keys "DR MEDICO" Enter 10
wait_for "Médicos no Brasil" || fail "code 10 is not named"
keys Enter
keys 52998224725 Enter
keys 2000 Enter
wait_for "2.000,00" || fail "the payment is not shown"
keys F6
wait_for "Tem Atividade Rural" || fail "F6 did not show the identification"
keys Tab
wait_for "Declaração Simplificada" || fail "Tab from screen 6 did not show the result"
wait_for "13.322,41" || fail "the simplified base is not 13.322,41"
wait_for "1.677,59" || fail "the simplified refund is not 1.677,59"
keys C-s
wait_for "16.771,62" || fail "Ctrl+S did not show the complete model's tax"
wait_for "1.771,62" || fail "the balance to pay is not 1.771,62"
wait_for "221,45" || fail "the quotas are not of 221,45"
keys Escape
# A departure declaration: complete only, one quota.
keys M-n
wait_for "Saída definitiva" || fail "the assets pull-down did not open"
keys s
wait_for "Declaração de Saída definitiva do país?" || fail "the departure window did not open"
keys S
keys Enter Enter Enter
keys 15082012
keys Escape
wait_gone "Declaração de Saída definitiva do país?" || fail "Esc did not leave the departure window"
keys M-c
wait_for "Balanco" || fail "the computation pull-down did not open"
keys Enter
wait_for "Em 1 Quotas  de" || fail "the departure's result is not complete with one quota"
keys C-s
wait_for "A declaração de saida só pode ser uma completa" || fail "Ctrl+S was not refused"
keys Enter
wait_for "Em 1 Quotas  de" || fail "the layout changed after the refusal"
keys Escape
keys M-f
wait_for "Termina  a  Declaração ?" || fail "Alt+F did not ask at the end"
keys s
wait_for "F1 Nome F2 CPF F3 Stat" || fail "not back at the prompt after the second save"
[ $FAILED -eq 0 ] && echo "tmux screens test: identification, income, exempt pages, payments, result: all checks passed"
exit $FAILED
