#!/bin/sh
# Writes the date of a manual page's .TH line as YYYY-MM-DD, a form every
# reader parses (help2man writes "Month Year"): SOURCE_DATE_EPOCH's day when
# set, else today's.
# Usage: th-date.sh PAGE
set -eu
page=$1
day=$(date -u -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}" +%Y-%m-%d)
sed -E "s/^(\\.TH +[^ ]+ +\"[^\"]*\" +)\"[^\"]*\"/\\1\"$day\"/" "$page" >"$page.part"
mv "$page.part" "$page"
