#!/usr/bin/python3
"""The filter of selection_bench in pandas, from data in memory: the same five comparisons on the
file selection_bench leaves (its path is the argument). Prints the number of rows kept and the
time of the filter alone, and of the filter with the copy of the kept rows."""
import sys
import time

import pandas as pd

frame = pd.read_csv(sys.argv[1])
best_filter = best_copy = best_filter_cpu = float("inf")
for _ in range(3):
    start, cpu = time.perf_counter(), time.process_time()
    keep = (frame.Q1 > 500) & (frame.Q2 < 600) & ((frame.Q3 >= 400) | (frame.Q4 <= 450)) & (frame.G1 == "C")
    best_filter = min(best_filter, time.perf_counter() - start)
    best_filter_cpu = min(best_filter_cpu, time.process_time() - cpu)
    start = time.perf_counter()
    kept = frame[(frame.Q1 > 500) & (frame.Q2 < 600) & ((frame.Q3 >= 400) | (frame.Q4 <= 450)) & (frame.G1 == "C")]
    best_copy = min(best_copy, time.perf_counter() - start)
print(f"pandas {pd.__version__}: {int(keep.sum())} selected; filter {best_filter:.3f} s wall, "
      f"{best_filter_cpu:.3f} s CPU; filter and copy {best_copy:.3f} s wall")
