#!/bin/sh
# Writes help2man's include file for qbx(1): a COMMANDS section with the help
# of every command that "qbx --help" lists, as the program prints it.
# Usage: commands-h2m.sh QBX OUTPUT
set -eu
qbx=$1
out=$2
# A command's row starts two blanks in; a longer description goes on below it.
names=$("$qbx" --help | awk '/^Commands:$/ { on = 1; next } on && /^$/ { exit } on && /^  [^ ]/ { print $1 }')
[ -n "$names" ] || { echo "commands-h2m.sh: no commands in '$qbx --help'" >&2; exit 1; }
{
  printf '[COMMANDS]\n'
  for name in $names; do
    printf '.SS %s\n.nf\n' "$name"
    # roff: a backslash is \e, and a line must not start with a control character.
    "$qbx" help "$name" | sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
    printf '.fi\n'
  done
} >"$out.part"
mv "$out.part" "$out"
