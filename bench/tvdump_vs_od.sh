#!/usr/bin/env bash
# Times `tvdump --json` of a USER.LST of 32767 records against `od -v -An -tx1` of the same
# file, both writing to /dev/null, in alternating runs, and prints the median of each and the
# ratio of the medians. The records are random bytes: every text is then damaged (a length
# byte above its capacity) and full of control codes, the dearest case for tvdump.
# Usage: bench/tvdump_vs_od.sh <build dir>   (e.g. build/release); ROUNDS=n, TMPDIR=dir.
set -euo pipefail

build_dir=${1:?usage: $0 <build dir>}
program="$build_dir/src/tools/tvdump"
[ -x "$program" ] || { echo "no tvdump in $build_dir/src/tools" >&2; exit 1; }

records=32767
rounds=${ROUNDS:-7}
folder=$(mktemp -d "${TMPDIR:-/tmp}/torva-bench-XXXXXX")
trap 'rm -rf "$folder"' EXIT
users="$folder/USER.LST"
head -c $((records * 893)) /dev/urandom >"$users"
"$program" --json "$users" >/dev/null # the file in the page cache for both

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
dump_times="" od_times=""
for _ in $(seq "$rounds"); do
    start=$(now)
    "$program" --json "$users" >/dev/null
    dump_times+="$(($(now) - start))"$'\n'
    start=$(now)
    od -v -An -tx1 "$users" >/dev/null
    od_times+="$(($(now) - start))"$'\n'
done
dump=$(printf '%s' "$dump_times" | median)
od=$(printf '%s' "$od_times" | median)

ms() { printf '%d.%03d s' $(($1 / 1000000000)) $((($1 / 1000000) % 1000)); }
ratio() { printf '%d.%02d' $(($1 / $2)) $(((($1 * 100) / $2) % 100)); }
printf 'USER.LST of %d records (%d bytes), median of %d alternating runs\n' "$records" \
    $((records * 893)) "$rounds"
printf 'tvdump --json:    %s (%d bytes of output)\n' "$(ms "$dump")" \
    "$("$program" --json "$users" | wc -c)"
printf 'od -v -An -tx1:   %s\n' "$(ms "$od")"
printf 'ratio:            %s\n' "$(ratio "$dump" "$od")"
