"""The merge bench's work in pandas: the two formulas, the IF ... VAL variable with numpy.select,
the class recode with pandas.cut and the group recode with a mapping, from data in memory; the
best of three runs.

    merge_bench_pandas.py A.csv B.csv   (started by merge_bench)
"""
import sys
import time

import numpy as np
import pandas as pd

a = pd.read_csv(sys.argv[1], header=None, names=["inc", "age", "hrs", "sco", "grp"])
b = pd.read_csv(sys.argv[2], header=None, names=["rent", "rooms", "heat"])
best_wall = best_cpu = float("inf")
for _ in range(3):
    start, cpu = time.perf_counter(), time.process_time()
    out = pd.DataFrame({"inc": a.inc, "age": a.age, "rent": b.rent, "heat": b.heat})
    out["per_room"] = (a.inc / b.rooms.replace(0, np.nan)).round(2)
    out["balance"] = a.hrs * 52 - b.rent / 10
    out["band"] = np.select([a.age < 30, (a.age < 65) & (b.heat == "A")], [0, 1], default=2)
    out["score"] = pd.cut(a.sco, bins=5, labels=False, include_lowest=True)
    out["pair"] = a.grp.map({"A": 0, "B": 0, "C": 1, "D": 1, "E": 2, "F": 2})
    out["grp"] = a.grp
    best_wall = min(best_wall, time.perf_counter() - start)
    best_cpu = min(best_cpu, time.process_time() - cpu)
print(f"pandas {pd.__version__}: the same columns from data in memory (best of 3): {best_wall:.3f} s wall, "
      f"{best_cpu:.3f} s CPU")
