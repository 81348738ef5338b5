#!/usr/bin/python3
"""Trains the strong engine's network on records of quorl-data extract and exports it.

    train.py --data A.qdat [B.qdat ...] --out NET.qnet [--l1 256] [--buckets 1]
    train.py --data ... --out NET.qnet --sweep 128,256,512 --sweep-buckets 1,2,4

Each position's target blends its game's result and its search score: lambda * sigmoid(score /
K) + (1 - lambda) * result, with result 1, 1/2 or 0 for the side to move; a position the
databases cover has its exact value as the whole target. The network's score y (a man = 1)
is fitted as sigmoid(100 y / K) by mean squared error. K, unless given, is the scale at which
the search scores best predict the results. A tenth of the data (in runs of neighbouring
records, so mostly whole games) is held out: the held-out loss picks the epoch kept and, with
--sweep, the held-out loss of the exported integers (which the engine plays with) picks the
shape. The report (--report, JSON) keeps every figure.
"""

import argparse
import json
import math
import sys
import time

import numpy as np
import torch

import qdata
import qnet


def fit_scale(scores, results):
    """The K of sigmoid(score / K) closest to the results, by a search over a grid."""
    best = (float("inf"), 200.0)
    s = scores.astype(np.float64)
    for k in np.arange(40.0, 1200.0, 10.0):
        loss = np.mean((1 / (1 + np.exp(np.clip(-s / k, -50, 50))) - results) ** 2)
        best = min(best, (loss, k))
    return best[1]


def prepare(records, lam, scale, holdout, seed):
    result = (records["result"].astype(np.float32) + 1) / 2
    scored = (records["flags"] & qdata.FLAG_SCORED) != 0
    exact = records["exact"] != qdata.NOT_IN_DATABASES
    if scale is None:
        use = scored & ~exact
        scale = fit_scale(records["score"][use], result[use]) if use.any() else 200.0
    searched = 1 / (1 + np.exp(np.clip(-records["score"].astype(np.float64) / scale, -50, 50)))
    target = np.where(scored, lam * searched + (1 - lam) * result, result)
    target = np.where(exact, (records["exact"].astype(np.float32) + 1) / 2, target)
    features = qdata.features(records["pieces"])
    counts = features.sum(axis=1, dtype=np.int64)
    # Runs of neighbouring records (256, fewer in a small set): a game's positions stand
    # together in the file. At least one run is held out.
    rng = np.random.default_rng(seed)
    run = max(1, min(256, len(records) // 50))
    runs = (len(records) + run - 1) // run
    held_runs = rng.random(runs) < holdout
    if not held_runs.any():
        held_runs[rng.integers(runs)] = True
    held = held_runs[np.arange(len(records)) // run]
    indices = qnet.active_indices(features).astype(np.int16)
    return {"x": torch.from_numpy(indices), "pieces": records["pieces"],
            "counts": torch.from_numpy(counts),
            "t": torch.from_numpy(target.astype(np.float32)), "held": held,
            "scale": float(scale), "exact": exact, "scored": scored}


def batches(index, size, shuffle, generator=None):
    if shuffle:
        index = index[torch.randperm(len(index), generator=generator)]
    for i in range(0, len(index), size):
        yield index[i:i + size]


def buckets_of(counts, buckets):
    return torch.clamp((counts - 1) * buckets // 24, max=buckets - 1)


def evaluate(model, data, index, scale, batch=65536):
    model.eval()
    total, n = 0.0, 0
    with torch.no_grad():
        for b in batches(index, batch, False):
            y = model(data["x"][b].long(), buckets_of(data["counts"][b], model.buckets))
            p = torch.sigmoid(100 * y / scale)
            total += float(((p - data["t"][b]) ** 2).sum())
            n += len(b)
    model.train()
    return total / max(n, 1)


def quantised_loss(model, data, index, scale, limit=200000):
    """The held-out loss of the exported integers, on up to `limit` positions."""
    q = qnet.quantise(model)
    index = index[:limit].numpy()
    x = qdata.features(data["pieces"][index])
    b = buckets_of(data["counts"][index], model.buckets).numpy()
    total = 0.0
    for i in range(0, len(index), 20000):
        score = qnet.quantised_scores(q, x[i:i + 20000], b[i:i + 20000])
        p = 1 / (1 + np.exp(-score / scale))
        total += float(((p - data["t"][index[i:i + 20000]].numpy()) ** 2).sum())
    return total / max(len(index), 1)


def train_one(data, l1, buckets, args, log):
    torch.manual_seed(args.seed)
    model = qnet.QNet(l1=l1, buckets=buckets)
    train_index = torch.from_numpy(np.flatnonzero(~data["held"]))
    held_index = torch.from_numpy(np.flatnonzero(data["held"]))
    optimiser = torch.optim.Adam(model.parameters(), lr=args.lr)
    steps_per_epoch = math.ceil(len(train_index) / args.batch)
    total_steps = args.epochs * steps_per_epoch
    if args.max_steps:
        total_steps = min(total_steps, args.max_steps)
    schedule = torch.optim.lr_scheduler.LambdaLR(
        optimiser, lambda step: 0.5 * (1 + math.cos(math.pi * min(step, total_steps) / total_steps)))
    generator = torch.Generator().manual_seed(args.seed)
    best = (float("inf"), None, 0)
    history = []
    step = 0
    start = time.time()
    for epoch in range(1, args.epochs + 1):
        running, seen = 0.0, 0
        for b in batches(train_index, args.batch, True, generator):
            y = model(data["x"][b].long(), buckets_of(data["counts"][b], buckets))
            loss = ((torch.sigmoid(100 * y / data["scale"]) - data["t"][b]) ** 2).mean()
            optimiser.zero_grad(set_to_none=True)
            loss.backward()
            optimiser.step()
            schedule.step()
            model.clamp_weights()
            running += float(loss) * len(b)
            seen += len(b)
            step += 1
            if step >= total_steps:
                break
        held = evaluate(model, data, held_index, data["scale"])
        history.append({"epoch": epoch, "train": running / max(seen, 1), "held": held})
        log(f"  L1 {l1} B {buckets} epoch {epoch}: train {running / max(seen, 1):.6f} "
            f"held-out {held:.6f} ({time.time() - start:.0f} s)")
        if held < best[0]:
            best = (held, {k: v.clone() for k, v in model.state_dict().items()}, epoch)
        if step >= total_steps:
            break
    model.load_state_dict(best[1])
    return model, {"l1": l1, "buckets": buckets, "held_loss": best[0], "best_epoch": best[2],
                   "seconds": time.time() - start, "history": history,
                   "held_loss_quantised": quantised_loss(model, data, held_index, data["scale"])}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--data", nargs="+", required=True)
    parser.add_argument("--out", required=True, help="the .qnet file to write")
    parser.add_argument("--l1", type=int, default=256)
    parser.add_argument("--buckets", type=int, default=1)
    parser.add_argument("--sweep", help="L1 sizes to try, e.g. 128,256,512")
    parser.add_argument("--sweep-buckets", help="bucket counts to try, e.g. 1,2,4")
    parser.add_argument("--epochs", type=int, default=20)
    parser.add_argument("--max-steps", type=int, default=0, help="stop after this many steps")
    parser.add_argument("--batch", type=int, default=8192)
    parser.add_argument("--lr", type=float, default=5e-3)
    parser.add_argument("--lambda", dest="lam", type=float, default=0.7,
                        help="weight of the search score against the result")
    parser.add_argument("--scale", type=float, help="K of sigmoid(score / K); fitted if absent")
    parser.add_argument("--holdout", type=float, default=0.1)
    parser.add_argument("--min-ply", type=int, default=0, help="leave out earlier positions")
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--report", help="a JSON file for the figures")
    parser.add_argument("--save-model", help="also keep the float model (torch) in this file")
    args = parser.parse_args(argv)
    torch.set_num_threads(args.threads)
    log = lambda text: print(text, flush=True)

    start = time.time()
    records = qdata.read_all(args.data)
    records = records[records["ply"] >= args.min_ply]
    # Files extracted apart may share positions: each is kept once, as in its first file.
    _, first = np.unique(records["pieces"], axis=0, return_index=True)
    records = records[np.sort(first)]
    if len(records) == 0:
        sys.exit("train.py: no records")
    data = prepare(records, args.lam, args.scale, args.holdout, args.seed)
    log(f"{len(records)} records ({int(data['held'].sum())} held out, {int(data['exact'].sum())} "
        f"exact, {int(data['scored'].sum())} scored), K {data['scale']:.0f} "
        f"({time.time() - start:.1f} s)")

    shapes = [(args.l1, args.buckets)]
    if args.sweep or args.sweep_buckets:
        l1s = [int(v) for v in (args.sweep or str(args.l1)).split(",")]
        bs = [int(v) for v in (args.sweep_buckets or str(args.buckets)).split(",")]
        shapes = [(l1, b) for l1 in l1s for b in bs]
    results, best = [], None
    for l1, buckets in shapes:
        model, result = train_one(data, l1, buckets, args, log)
        log(f"L1 {l1} B {buckets}: held-out loss {result['held_loss']:.6f} (integers "
            f"{result['held_loss_quantised']:.6f}), epoch {result['best_epoch']}, "
            f"{result['seconds']:.0f} s")
        results.append(result)
        # The engine plays with the integers: their loss picks the shape.
        if best is None or result["held_loss_quantised"] < best[1]["held_loss_quantised"]:
            best = (model, result)
    model, result = best
    size = qnet.export(model, args.out)
    if args.save_model:
        torch.save({"shape": model.shape(), "state": model.state_dict(), "scale": data["scale"]},
                   args.save_model)
    log(f"exported L1 {result['l1']} B {result['buckets']} to {args.out} ({size} bytes), "
        f"held-out loss {result['held_loss']:.6f} (integers {result['held_loss_quantised']:.6f})")
    if args.report:
        with open(args.report, "w") as f:
            json.dump({"records": len(records), "held_out": int(data["held"].sum()),
                       "scale": data["scale"], "lambda": args.lam, "shapes": results,
                       "chosen": {"l1": result["l1"], "buckets": result["buckets"]},
                       "file": args.out, "bytes": size, "seconds": time.time() - start},
                      f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
