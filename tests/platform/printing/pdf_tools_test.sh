#!/bin/sh
# The PDF of a sample printout checked with the PDF tools: a sound file
# (qpdf --check), two pages, and the text with its accents read back
# (pdftotext -layout).  Skipped when the tools are not installed.
# Usage: pdf_tools_test.sh SAMPLE_PROGRAM
set -eu
sample=$1
for tool in qpdf pdftotext; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 0
  fi
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$sample" "$dir/sample.pdf"
if ! qpdf --check "$dir/sample.pdf" >"$dir/check.txt" 2>&1; then
  cat "$dir/check.txt"
  echo "FAIL: qpdf --check"
  exit 1
fi
pages=$(qpdf --show-npages "$dir/sample.pdf")
if [ "$pages" != 2 ]; then
  echo "FAIL: $pages pages, 2 expected"
  exit 1
fi
pdftotext -layout "$dir/sample.pdf" "$dir/sample.txt"
for expected in "Declaração de Ajuste Anual 2013" "Contribuinte: José Conceição" "FIM LINHA" "Página 2"; do
  if ! grep -qF "$expected" "$dir/sample.txt"; then
    cat "$dir/sample.txt"
    echo "FAIL: \"$expected\" not in the text of the PDF"
    exit 1
  fi
done
echo "PASS: sample PDF sound, 2 pages, text read back"
