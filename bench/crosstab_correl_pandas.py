"""The same work as crosstab_correl_bench with pandas, from data in memory: the weighted
cross-tabulation of G1 by G2 (counts and sums of W) and the pairwise correlations of Q1..Q20
(pandas' corr drops missing values pair by pair; it has no weights).

    python3 crosstab_correl_pandas.py DATA.csv
"""
import sys
import time

import numpy as np
import pandas as pd

frame = pd.read_csv(sys.argv[1], header=None)
names = [f"Q{i + 1}" for i in range(20)] + ["G1", "G2", "W"]
frame.columns = names
frame = frame.replace(-9999, np.nan)

start = time.perf_counter()
counts = pd.crosstab(frame["G1"], frame["G2"], margins=True)
sums = pd.crosstab(frame["G1"], frame["G2"], values=frame["W"], aggfunc="sum", margins=True)
print(f"pandas crosstab (counts and weighted sums, margins): {time.perf_counter() - start:.2f} s")

start = time.perf_counter()
matrix = frame[names[:20]].corr()
print(f"pandas pairwise corr of 20 variables: {time.perf_counter() - start:.2f} s")
print(f"pandas: r(Q1, Q2) = {matrix.iloc[0, 1]:.10f}; G1 = 1, G2 = 1: {counts.iloc[0, 0]} cases")
