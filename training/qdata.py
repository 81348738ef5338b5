"""Reading the training records that `quorl-data extract` writes (*.qdat).

A file is a 16-byte header ("QDAT", uint32 version 1, uint32 record bytes 24, uint32 0) and
records of 24 bytes, little-endian: four uint32 piece sets seen from the side to move (own men,
own kings, opponent's men, opponent's kings; bit v-1 is view square v), int16 search score (a
man = 100), int8 game result for the side to move (-1, 0, 1), int8 database value (-1, 0, 1,
or -128 where the databases do not cover the position), uint16 ply, uint8 flags (1: the score
was searched), uint8 unused.
"""

import numpy as np

MAGIC = b"QDAT"
VERSION = 1
HEADER_BYTES = 16
NOT_IN_DATABASES = -128
FLAG_SCORED = 1

RECORD = np.dtype([
    ("pieces", "<u4", (4,)),
    ("score", "<i2"),
    ("result", "i1"),
    ("exact", "i1"),
    ("ply", "<u2"),
    ("flags", "u1"),
    ("reserved", "u1"),
])
assert RECORD.itemsize == 24


def read(path):
    """The records of one file as a structured array; ValueError naming the file when it is not
    one."""
    with open(path, "rb") as f:
        header = f.read(HEADER_BYTES)
        if len(header) < HEADER_BYTES or header[:4] != MAGIC:
            raise ValueError(f"{path}: not a training data file")
        version, size, _ = np.frombuffer(header[4:], "<u4")
        if version != VERSION or size != RECORD.itemsize:
            raise ValueError(f"{path}: a training data file of another version")
        body = f.read()
    if len(body) % RECORD.itemsize:
        raise ValueError(f"{path}: cut short inside a record")
    return np.frombuffer(body, RECORD)


def read_all(paths):
    return np.concatenate([read(p) for p in paths]) if paths else np.zeros(0, RECORD)


def features(pieces):
    """The network's 128 inputs (uint8 0/1) of piece sets shaped (N, 4): input k*32 + v-1 is
    bit v-1 of set k."""
    bytes_ = np.ascontiguousarray(pieces, dtype="<u4").view(np.uint8).reshape(len(pieces), 16)
    return np.unpackbits(bytes_, axis=1, bitorder="little")


def piece_counts(pieces):
    bits = features(pieces)
    return bits.sum(axis=1, dtype=np.int64)


def bucket_of(counts, buckets):
    """The output bucket of a position with `counts` pieces on the board."""
    return np.minimum(buckets - 1, (counts - 1) * buckets // 24)
