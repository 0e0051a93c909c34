#!/usr/bin/env python3
"""Times Lloyd k-means on the coordinates cluster_bench wrote (coords_<n>.f64, five factors), with
the same number of random starts as the clustering's runs: scikit-learn's KMeans when it is
installed, otherwise a plain numpy Lloyd. Prints wall and CPU seconds per size.

    python3 bench/cluster_compare.py [folder]   (default: $TMPDIR/kolm_cluster_bench)
"""
import os
import sys
import tempfile
import time

import numpy as np

SIZES = [(100000, 20, 30), (1000000, 10, 20)]  # objects, starts (P), classes (k)


def numpy_lloyd(x, k, starts, seed=1, tol=1e-4, max_iter=300):
    rng = np.random.default_rng(seed)
    best = None
    for _ in range(starts):
        centres = x[rng.choice(len(x), k, replace=False)].copy()
        for _ in range(max_iter):
            d = (x * x).sum(1)[:, None] - 2 * x @ centres.T + (centres * centres).sum(1)[None, :]
            labels = d.argmin(1)
            moved = 0.0
            for c in range(k):
                members = x[labels == c]
                if len(members):
                    new = members.mean(0)
                    moved = max(moved, float(((new - centres[c]) ** 2).sum()))
                    centres[c] = new
            if moved <= tol:
                break
        inertia = float(((x - centres[labels]) ** 2).sum())
        if best is None or inertia < best:
            best = inertia
    return best


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.gettempdir(), "kolm_cluster_bench")
    try:
        from sklearn.cluster import KMeans
    except ImportError:
        KMeans = None
    for n, starts, k in SIZES:
        path = os.path.join(folder, "coords_%d.f64" % n)
        if not os.path.exists(path):
            print("%s missing: run cluster_bench first" % path)
            continue
        x = np.fromfile(path, dtype="<f8").reshape(n, 5)
        wall, cpu = time.perf_counter(), time.process_time()
        if KMeans is not None:
            model = KMeans(n_clusters=k, n_init=starts, init="random", algorithm="lloyd", random_state=1).fit(x)
            inertia, what = model.inertia_, "scikit-learn KMeans (lloyd, random init)"
        else:
            inertia, what = numpy_lloyd(x, k, starts), "numpy Lloyd"
        print("%d objects x 5, n_init=%d k=%d: %s %.2f s wall, %.2f s CPU (within-class sum %.6g)"
              % (n, starts, k, what, time.perf_counter() - wall, time.process_time() - cpu, inertia))


if __name__ == "__main__":
    main()
