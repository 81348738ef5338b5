#!/usr/bin/python3
"""Checks an exported network against its float model.

    check_net.py NET.qnet --model NET.pt --data A.qdat [--limit N] [--tolerance CP]

Reads the file as the engine does (header, sizes, checksum), computes the engine's integer
scores of the data's positions from the file's integers, and compares them with the float
model's round(100 y). Prints the largest and mean difference; exits 1 when either is over its
tolerance (in hundredths of a man) or the file is refused.
"""

import argparse
import sys

import numpy as np
import torch

import qdata
import qnet


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("net")
    parser.add_argument("--model", required=True)
    parser.add_argument("--data", nargs="+", required=True)
    parser.add_argument("--limit", type=int, default=100000)
    parser.add_argument("--tolerance", type=float, default=50.0, help="largest difference allowed")
    parser.add_argument("--mean-tolerance", type=float, default=5.0, help="mean difference allowed")
    args = parser.parse_args(argv)
    try:
        q = qnet.load(args.net)
    except ValueError as e:
        print(f"check_net.py: {e}", file=sys.stderr)
        return 1
    saved = torch.load(args.model)
    shape = saved["shape"]
    if q["shape"] != (shape["l1"], shape["l2"], shape["l3"], shape["buckets"]):
        print(f"check_net.py: {args.net} has shape {q['shape']}, the model {shape}", file=sys.stderr)
        return 1
    model = qnet.QNet(l1=shape["l1"], buckets=shape["buckets"], l2=shape["l2"], l3=shape["l3"])
    model.load_state_dict(saved["state"])
    model.eval()
    records = qdata.read_all(args.data)[: args.limit]
    x = qdata.features(records["pieces"])
    buckets = qdata.bucket_of(x.sum(axis=1, dtype=np.int64), shape["buckets"])
    with torch.no_grad():
        y = model(torch.from_numpy(qnet.active_indices(x)), torch.from_numpy(buckets))
        y = y.double().numpy()
    float_scores = np.rint(100 * y)
    int_scores = qnet.quantised_scores(q, x, buckets)
    diff = np.abs(float_scores - int_scores)
    print(f"{len(records)} positions: largest difference {diff.max():.0f}, mean {diff.mean():.2f} "
          f"(scores from {int_scores.min()} to {int_scores.max()})")
    if diff.max() > args.tolerance or diff.mean() > args.mean_tolerance:
        print(f"check_net.py: the integers differ from the model by more than "
              f"{args.tolerance} (largest) or {args.mean_tolerance} (mean)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
