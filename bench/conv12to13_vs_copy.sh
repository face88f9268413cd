#!/usr/bin/env bash
# Times conv12to13 on a USER.LST of 32767 records against a plain copy of the same file, in the
# same run and on the same file system, and prints both times and their ratio. conv12to13 puts
# the new user file on the disk before it takes the old one's place, which a plain copy does
# not do; the copy followed by a sync of that file is shown as well, for a like-for-like ratio.
# Usage: bench/conv12to13_vs_copy.sh <build dir>   (e.g. build/release); ROUNDS=n, TMPDIR=dir.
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

# STUFF.DAT: 6349 zero bytes with gfiles_path at offset 1000 and temp_path at offset 1480.
counted() { printf "\\$(printf '%03o' "${#1}")%s" "$1"; }
{
    head -c 1000 /dev/zero
    gfiles='C:\BBS\GFILES\'
    counted "$gfiles"
    head -c $((480 - 1 - ${#gfiles})) /dev/zero
    temp='C:\BBS\TEMP\'
    counted "$temp"
    head -c $((6349 - 1480 - 1 - ${#temp})) /dev/zero
} >"$home/STUFF.DAT"
printf '1\0' >"$home/GFILES/nodes.dat"
head -c $((records * 893)) /dev/urandom >"$home/GFILES/user.lst"

now() { date +%s%N; }
best() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }
convert="" copy="" synced=""
for _ in $(seq "$rounds"); do
    rm -rf "$home/BACKUP" "$home/GFILES/copy.lst" "$home/GFILES/synced.lst"
    sync
    start=$(now)
    (cd "$home" && printf Y | TORVA_DRIVE_C="$drive" "$program" >/dev/null)
    [ -f "$home/BACKUP/CONV1213.001/USER.LST" ] || { echo "conv12to13 did not convert" >&2; exit 1; }
    convert=$(best "$convert" $(($(now) - start)))
    sync
    start=$(now)
    cp "$home/GFILES/user.lst" "$home/GFILES/copy.lst"
    copy=$(best "$copy" $(($(now) - start)))
    sync
    start=$(now)
    cp "$home/GFILES/user.lst" "$home/GFILES/synced.lst"
    sync "$home/GFILES/synced.lst"
    synced=$(best "$synced" $(($(now) - start)))
done

ms() { printf '%d.%03d s' $(($1 / 1000000000)) $((($1 / 1000000) % 1000)); }
ratio() { printf '%d.%02d' $(($1 / $2)) $(((($1 * 100) / $2) % 100)); }
printf 'USER.LST of %d records (%d bytes), best of %d runs\n' "$records" $((records * 893)) "$rounds"
printf 'conv12to13: %s\n' "$(ms "$convert")"
printf 'plain copy: %s\n' "$(ms "$copy")"
printf 'ratio:      %s\n' "$(ratio "$convert" "$copy")"
printf 'copy and sync of the copy: %s, ratio %s\n' "$(ms "$synced")" "$(ratio "$convert" "$synced")"
