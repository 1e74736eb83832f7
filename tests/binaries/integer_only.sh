#!/usr/bin/env bash
# Every plug-in works in integers alone: its machine code holds no x87
# instruction and no SSE or AVX arithmetic, comparison or conversion on
# floats. Moves, shuffles and bitwise operations on vector registers carry
# integers too and are allowed.
#   integer_only.sh OBJDUMP MODULE...
set -euo pipefail
objdump=$1
shift
(($# > 0)) || { echo "integer_only: no module to read" >&2; exit 1; }

status=0
for module in "$@"; do
  listing=$("$objdump" -d --no-show-raw-insn "$module") || { echo "$module: cannot disassemble" >&2; exit 1; }
  # "address:<TAB>mnemonic operands" lines, with the function each lies in.
  found=$(awk -F'\t' '
    /^[0-9a-f]+ <.*>:$/ { function_name = $0; sub(/^[0-9a-f]+ /, "", function_name) }
    NF >= 2 && $1 ~ /^ *[0-9a-f]+:$/ {
      count++
      split($2, word, " ")
      m = word[1]
      float_form = m ~ /^v?[a-z0-9]+(ps|pd|ss|sd)$/ &&
                   m !~ /^v?(mov|and|or|xor|shuf|unpck|blend|perm|broadcast|insert|extract|maskmov|movmsk)/
      if (m ~ /^f/ || m ~ /^v?cvt/ || m ~ /^vfn?m/ || float_form)
        print "  " $1 " " $2 "  in " function_name
    }
    END { if (count == 0) print "  no instructions" }
  ' <<<"$listing")
  if [[ -n $found ]]; then
    echo "$module:" >&2
    echo "$found" >&2
    status=1
  fi
done
exit "$status"
