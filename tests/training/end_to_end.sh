#!/usr/bin/env bash
# end_to_end.sh QUORL_ENGINE QUORL_DATA TRAINING_DIR
# The training pipeline on a tiny set: a few self-play games, their positions extracted with
# database values and search scores, a few steps of training, the export; then the file is
# read back as the engine reads it and its integer scores held against the float model.
# Exits 77 (skipped) when Debian's python3-torch is not installed.
set -u
engine=$1 data=$2 training=$3
python=${QUORL_PYTHON:-/usr/bin/python3}
if ! "$python" -c 'import torch' 2>/dev/null; then
    echo "skipped: python3-torch is not installed (./test --training installs it)"
    exit 77
fi
work=$(mktemp -d /tmp/training_e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
run() { echo "> $*"; "$@" || fail "$1 ended with status $?"; }

run "$data" openings --count 4 --plies 2-4 --seed 5 -o "$work/openings.txt"
run "$engine" egdb build "$work/egdb" --pieces 3
run "$training/selfplay.sh" "$engine" "$work/openings.txt" "$work/games" 8 10 4
run "$data" extract "$work"/games/*.pdn -o "$work/tiny.qdat" --egdb "$work/egdb" \
    --engine "$engine" --depth 4 --workers 2
run "$python" "$training/train.py" --data "$work/tiny.qdat" --out "$work/tiny.qnet" \
    --l1 32 --buckets 2 --epochs 3 --batch 64 --threads 1 --save-model "$work/tiny.pt" \
    --report "$work/report.json"

# The header as the contract has it, the payload's size and checksum.
"$python" - "$work/tiny.qnet" <<'PY' || fail "the file's header"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
magic, version, encoding, l1, l2, l3, b, size, crc = struct.unpack_from("<4sIIIIIIQI", data)
assert (magic, version, encoding) == (b"QNET", 1, 1), (magic, version, encoding)
assert (l1, l2, l3, b) == (32, 32, 32, 2), (l1, l2, l3, b)
expected = 2 * 128 * l1 + 2 * l1 + b * (l2 * l1 + 4 * l2 + l3 * l2 + 4 * l3 + l3 + 4)
assert size == expected == len(data) - 40, (size, expected, len(data))
assert zlib.crc32(data[40:]) == crc, "checksum"
print("header, size and checksum right")
PY
run "$python" "$training/check_net.py" "$work/tiny.qnet" --model "$work/tiny.pt" \
    --data "$work/tiny.qdat"
# A damaged file is refused.
"$python" -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[100] ^= 1
open(sys.argv[2], "wb").write(d)' "$work/tiny.qnet" "$work/bad.qnet"
if "$python" "$training/check_net.py" "$work/bad.qnet" --model "$work/tiny.pt" \
    --data "$work/tiny.qdat" 2>"$work/err"; then
    fail "a damaged file was taken"
fi
grep -q "bad checksum" "$work/err" || fail "the damaged file's reason: $(cat "$work/err")"
echo "passed"
