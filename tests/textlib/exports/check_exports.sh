#!/usr/bin/env bash
# Checks that the export table of a program holds every name of a list.
# Usage: check_exports.sh OBJDUMP CXXFILT PROGRAM LIST
set -euo pipefail
objdump=$1 cxxfilt=$2 program=$3 list=$4

# objdump -p lists the exported names under "[Ordinal/Name Pointer] Table", one "[ n] name" a line.
exported=$("$objdump" -p "$program" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' |
  "$cxxfilt" --no-strip-underscore | sort -u)
expected=$(grep -v -e '^#' -e '^[[:space:]]*$' "$list" | sort -u)

missing=$(comm -23 <(printf '%s\n' "$expected") <(printf '%s\n' "$exported"))
if [ -n "$missing" ]; then
  echo "$program does not export:" >&2
  printf '%s\n' "$missing" | sed 's/^/  /' >&2
  exit 1
fi
echo "$program exports every listed name"
