#!/usr/bin/env bash
# The manual page against the program: groff reads it without a warning, and every option the program's
# --help prints, every TAKTOLINO_* variable the program holds and every exit status it gives for a wrong
# command line is in it, so that the two never drift apart.
#   manual_page_test.sh PAGE PROGRAM
set -uo pipefail
page=$1
program=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for device in ps utf8; do
  warnings=$(groff -ww -z -man -T"$device" "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff -T$device warns: $warnings"
done
# Rendered as a reader on a terminal sees it (Debian's groff writes \- as a plain hyphen there).
text=$(groff -man -Tutf8 -P-c -P-b -P-u "$page" 2>/dev/null)
[ -n "$text" ] || fail "the page renders to nothing"

usage=$("$program" --help) || fail "--help exited with $?"
options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$usage" | sort -u)
[ -n "$options" ] || fail "--help names no option"
# Each with an entry of its own in OPTIONS (a tag line, indented as .TP sets it).
described=$(sed -n '/^OPTIONS/,/^[A-Z]/p' <<<"$text")
for option in $options; do
  grep -qE -- "^ {7}(-[a-z-]+, )*$option([ ,]|\$)" <<<"$described" ||
    fail "$option (from --help) has no entry in OPTIONS"
done

variables=$(grep -aoE 'TAKTOLINO_[A-Z_]+' "$program" | sort -u)
for variable in $variables; do
  grep -qw -- "$variable" <<<"$text" || fail "$variable (read by the program) is not in the page"
done

# The EXIT STATUS section lists the status a wrong command line gives.
"$program" --no-such-option 2>/dev/null
status=$?
statuses=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$text" | sed -nE 's/^ {7}([0-9]+)( .*)?$/\1/p')
grep -qx "$status" <<<"$statuses" || fail "exit status $status of a wrong command line is not in EXIT STATUS ($statuses)"
grep -qx 0 <<<"$statuses" || fail "exit status 0 is not in EXIT STATUS"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the page is groff-clean and names the options $(tr '\n' ' ' <<<"$options")and the variables $variables"
