#!/usr/bin/env bash
# Times conv12to13 on a USER.LST of 32767 records against a plain copy of the same file, in the
# same run and on the same file system, and prints both times and their ratio. conv12to13 puts
# the new user file on the disk before it takes the old one's place, which a plain copy does
# not do; the copy followed by a sync of that file is shown as well, for a like-for-like ratio.
# Usage: bench/conv12to13_vs_copy.sh <build dir>   (e.g. build/release)
set -euo pipefail

build_dir=${1:?usage: $0 <build dir>}
program="$build_dir/src/convert/conv12to13"
[ -x "$program" ] || { echo "no conv12to13 in $build_dir/src/convert" >&2; exit 1; }
program=$(cd "$(dirname "$program")" && pwd)/conv12to13

records=32767
rounds=${ROUNDS:-5}
drive=$(mktemp -d "${TMPDIR:-/tmp}/torva-bench-XXXXXX")
trap 'rm -rf "$drive"' EXIT
home="$drive/BBS"
mkdir -p "$home/GFILES" "$home/TEMP"

# STUFF.DAT: 6349 bytes with gfiles_path (offset 1000) and temp_path (offset 1480).
python3 - "$home" "$records" <<'PY'
import os, sys
home, records = sys.argv[1], int(sys.argv[2])
record = bytearray(6349)
for offset, text in ((1000, b"C:\\BBS\\GFILES\\"), (1480, b"C:\\BBS\\TEMP\\")):
    record[offset] = len(text)
    record[offset + 1:offset + 1 + len(text)] = text
open(os.path.join(home, "STUFF.DAT"), "wb").write(record)
open(os.path.join(home, "GFILES", "nodes.dat"), "wb").write(b"1\0")
open(os.path.join(home, "GFILES", "user.lst"), "wb").write(os.urandom(records * 893))
PY

now() { date +%s.%N; }
best_convert=""
best_copy=""
best_synced=""
for _ in $(seq "$rounds"); do
    rm -rf "$home/BACKUP" "$home/GFILES/copy.lst" "$home/GFILES/synced.lst"
    sync
    start=$(now)
    (cd "$home" && printf Y | TORVA_DRIVE_C="$drive" "$program" >/dev/null)
    t_convert=$(echo "$(now) - $start" | bc -l)
    sync
    start=$(now)
    cp "$home/GFILES/user.lst" "$home/GFILES/copy.lst"
    t_copy=$(echo "$(now) - $start" | bc -l)
    sync
    start=$(now)
    cp "$home/GFILES/user.lst" "$home/GFILES/synced.lst"
    sync "$home/GFILES/synced.lst"
    t_synced=$(echo "$(now) - $start" | bc -l)
    if [ -z "$best_synced" ] || [ "$(echo "$t_synced < $best_synced" | bc -l)" = 1 ]; then
        best_synced=$t_synced
    fi
    if [ -z "$best_convert" ] || [ "$(echo "$t_convert < $best_convert" | bc -l)" = 1 ]; then
        best_convert=$t_convert
    fi
    if [ -z "$best_copy" ] || [ "$(echo "$t_copy < $best_copy" | bc -l)" = 1 ]; then
        best_copy=$t_copy
    fi
done

printf 'USER.LST of %d records (%d bytes), best of %d runs\n' "$records" $((records * 893)) "$rounds"
printf 'conv12to13: %.3f s\n' "$best_convert"
printf 'plain copy: %.3f s\n' "$best_copy"
printf 'ratio:      %.2f\n' "$(echo "$best_convert / $best_copy" | bc -l)"
printf 'copy and sync of the copy: %.3f s, ratio %.2f\n' "$best_synced" \
    "$(echo "$best_convert / $best_synced" | bc -l)"
