"""The strong engine's network: the float model that training fits, its export to the .qnet
file the engine reads, and the engine's integer arithmetic done again in numpy, as a reference.

Inputs: 128 binary features of the position seen from the side to move (qdata.features).
    h1 = clamp(W1 x + b1, 0, 1)           L1 units, shared
    h2 = clamp(W2[b] h1 + b2[b], 0, 1)    L2 = 32
    h3 = clamp(W3[b] h2 + b3[b], 0, 1)    L3 = 32
    y  = w4[b] . h3 + b4[b]               engine score = round(100 y), a man = 100
b, the output bucket, from the pieces on the board (qdata.bucket_of).
"""

import os
import struct
import zlib

import numpy as np
import torch
from torch import nn

INPUTS = 128
QA = 127
QB = 64
MAGIC = b"QNET"
VERSION = 1
ENCODING = 1
HEADER = struct.Struct("<4sIIIIIIQI")  # magic, version, encoding, L1, L2, L3, B, payload, CRC
# Layers 2..4 are int8 of weight * QB: they must stay within 127 / QB.
MAX_HIDDEN_WEIGHT = 127 / QB
# The first layer's accumulator is int16: the bias and at most 24 active inputs, each at most
# this much, stay inside it.
MAX_FIRST_WEIGHT = (32767 // 25) / QA


# A position has at most 24 pieces: its inputs are given as the indices of its active features,
# padded with PAD, whose weights stay zero.
MAX_ACTIVE = 24
PAD = INPUTS


def active_indices(features):
    """The active inputs of features (N, 128) of 0/1 as indices (N, 24), padded with PAD."""
    features = np.asarray(features, dtype=bool)
    order = np.argsort(~features, axis=1, kind="stable")[:, :MAX_ACTIVE]
    active = np.take_along_axis(features, order, axis=1)
    assert features.sum(axis=1).max(initial=0) <= MAX_ACTIVE, "more than 24 pieces"
    return np.where(active, order, PAD).astype(np.int64)


class QNet(nn.Module):
    def __init__(self, l1=256, buckets=1, l2=32, l3=32):
        super().__init__()
        self.l1, self.l2, self.l3, self.buckets = l1, l2, l3, buckets
        # The first layer as a sum of its active inputs' columns, as the engine adds them.
        self.w1 = nn.EmbeddingBag(INPUTS + 1, l1, mode="sum", padding_idx=PAD)
        self.b1 = nn.Parameter(torch.empty(l1))
        self.w2 = nn.Parameter(torch.empty(buckets, l2, l1))
        self.b2 = nn.Parameter(torch.empty(buckets, l2))
        self.w3 = nn.Parameter(torch.empty(buckets, l3, l2))
        self.b3 = nn.Parameter(torch.empty(buckets, l3))
        self.w4 = nn.Parameter(torch.empty(buckets, l3))
        self.b4 = nn.Parameter(torch.zeros(buckets))
        with torch.no_grad():
            # About as a dense layer of 128 inputs starts.
            bound = 1 / INPUTS ** 0.5
            self.w1.weight.uniform_(-bound, bound)
            self.w1.weight[PAD].zero_()
            self.b1.uniform_(-bound, bound)
            for w, b, fan_in in ((self.w2, self.b2, l1), (self.w3, self.b3, l2)):
                bound = 1 / fan_in ** 0.5
                w.uniform_(-bound, bound)
                b.uniform_(-bound, bound)
            self.w4.uniform_(-1 / l3 ** 0.5, 1 / l3 ** 0.5)
        self.clamp_weights()

    def forward(self, indices, bucket):
        """y for the active inputs (N, 24 indices, qnet.active_indices) and buckets (N)."""
        h1 = torch.clamp(self.w1(indices) + self.b1, 0.0, 1.0)
        if self.buckets == 1:
            return self._tail(h1, 0)
        # Each bucket's rows through its own layers.
        order = torch.argsort(bucket)
        counts = torch.bincount(bucket, minlength=self.buckets).tolist()
        parts = torch.split(h1[order], counts)
        y = torch.cat([self._tail(part, b) for b, part in enumerate(parts)])
        return torch.empty_like(y).scatter_(0, order, y)

    def _tail(self, h1, b):
        h2 = torch.clamp(h1 @ self.w2[b].t() + self.b2[b], 0.0, 1.0)
        h3 = torch.clamp(h2 @ self.w3[b].t() + self.b3[b], 0.0, 1.0)
        return h3 @ self.w4[b] + self.b4[b]

    @torch.no_grad()
    def clamp_weights(self):
        self.w1.weight.clamp_(-MAX_FIRST_WEIGHT, MAX_FIRST_WEIGHT)
        self.b1.clamp_(-MAX_FIRST_WEIGHT, MAX_FIRST_WEIGHT)
        for w in (self.w2, self.w3, self.w4):
            w.clamp_(-MAX_HIDDEN_WEIGHT, MAX_HIDDEN_WEIGHT)

    def shape(self):
        return {"l1": self.l1, "l2": self.l2, "l3": self.l3, "buckets": self.buckets}


def _round(array, dtype):
    info = np.iinfo(dtype)
    return np.clip(np.rint(array), info.min, info.max).astype(dtype)


@torch.no_grad()
def quantise(model):
    """The integer weights of the file, as numpy arrays."""
    f = lambda t: t.detach().cpu().double().numpy()
    return {
        "shape": (model.l1, model.l2, model.l3, model.buckets),
        "w1": _round(f(model.w1.weight)[:INPUTS] * QA, np.int16),  # (128, L1): by feature
        "b1": _round(f(model.b1) * QA, np.int16),
        "w2": _round(f(model.w2) * QB, np.int8),  # (B, L2, L1)
        "b2": _round(f(model.b2) * QA * QB, np.int32),
        "w3": _round(f(model.w3) * QB, np.int8),
        "b3": _round(f(model.b3) * QA * QB, np.int32),
        "w4": _round(f(model.w4) * QB, np.int8),  # (B, L3)
        "b4": _round(f(model.b4) * QA * QB, np.int32),
    }


def payload_bytes(q):
    parts = [q["w1"].astype("<i2").tobytes(), q["b1"].astype("<i2").tobytes()]
    for b in range(q["shape"][3]):
        parts += [q["w2"][b].astype("i1").tobytes(), q["b2"][b].astype("<i4").tobytes(),
                  q["w3"][b].astype("i1").tobytes(), q["b3"][b].astype("<i4").tobytes(),
                  q["w4"][b].astype("i1").tobytes(), q["b4"][b:b + 1].astype("<i4").tobytes()]
    return b"".join(parts)


def file_bytes(q):
    payload = payload_bytes(q)
    l1, l2, l3, buckets = q["shape"]
    header = HEADER.pack(MAGIC, VERSION, ENCODING, l1, l2, l3, buckets, len(payload),
                         zlib.crc32(payload) & 0xFFFFFFFF)
    return header + payload


def export(model, path):
    """Writes the model's .qnet file; returns its size in bytes."""
    data = file_bytes(quantise(model))
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return len(data)


def expected_payload(l1, l2, l3, buckets):
    return 2 * INPUTS * l1 + 2 * l1 + buckets * (l2 * l1 + 4 * l2 + l3 * l2 + 4 * l3 + l3 + 4)


def load(path):
    """The integer weights of a .qnet file, its header and checksum checked as the engine
    checks them; ValueError with the reason otherwise."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < HEADER.size:
        raise ValueError(f"{path}: shorter than a network file's header")
    magic, version, encoding, l1, l2, l3, buckets, size, crc = HEADER.unpack_from(data)
    if magic != MAGIC:
        raise ValueError(f"{path}: not a network file")
    if version != VERSION or encoding != ENCODING:
        raise ValueError(f"{path}: version {version}, encoding {encoding}; this reads 1 and 1")
    if not (1 <= l1 <= 2048 and 1 <= l2 <= 256 and 1 <= l3 <= 256 and 1 <= buckets <= 8):
        raise ValueError(f"{path}: sizes out of range")
    if size != expected_payload(l1, l2, l3, buckets) or size != len(data) - HEADER.size:
        raise ValueError(f"{path}: the payload does not match the sizes or the file")
    payload = data[HEADER.size:]
    if zlib.crc32(payload) & 0xFFFFFFFF != crc:
        raise ValueError(f"{path}: bad checksum")
    at = 0

    def take(dtype, count, shape):
        nonlocal at
        array = np.frombuffer(payload, dtype, count, at).reshape(shape)
        at += array.nbytes
        return array.astype(np.int64)

    q = {"shape": (l1, l2, l3, buckets),
         "w1": take("<i2", INPUTS * l1, (INPUTS, l1)), "b1": take("<i2", l1, (l1,))}
    per = {k: [] for k in ("w2", "b2", "w3", "b3", "w4", "b4")}
    for _ in range(buckets):
        per["w2"].append(take("i1", l2 * l1, (l2, l1)))
        per["b2"].append(take("<i4", l2, (l2,)))
        per["w3"].append(take("i1", l3 * l2, (l3, l2)))
        per["b3"].append(take("<i4", l3, (l3,)))
        per["w4"].append(take("i1", l3, (l3,)))
        per["b4"].append(take("<i4", 1, (1,)))
    for k, v in per.items():
        q[k] = np.stack(v)
    q["b4"] = q["b4"].reshape(buckets)
    return q


def quantised_scores(q, inputs, buckets):
    """The engine's scores (a man = 100) in exact integer arithmetic, for inputs (N, 128) of
    0/1 and their buckets."""
    inputs = np.asarray(inputs, np.int64)
    acc = q["b1"][None, :] + inputs @ q["w1"]
    assert np.all(np.abs(acc) <= 32767), "first-layer accumulator outside int16"
    a1 = np.clip(acc, 0, QA)
    w2, b2 = q["w2"][buckets], q["b2"][buckets]
    a2 = np.clip((b2 + np.einsum("nkj,nj->nk", w2, a1)) >> 6, 0, QA)
    w3, b3 = q["w3"][buckets], q["b3"][buckets]
    a3 = np.clip((b3 + np.einsum("nkj,nj->nk", w3, a2)) >> 6, 0, QA)
    out = q["b4"][buckets] + (q["w4"][buckets] * a3).sum(axis=1)
    # Division truncating toward zero, as C++ divides.
    scaled = out * 100
    return np.sign(scaled) * (np.abs(scaled) // (QA * QB))
