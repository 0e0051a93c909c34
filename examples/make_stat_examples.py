#!/usr/bin/env python3
"""Writes the SPSS (.sav) and Stata (.dta) versions of the sample data sets of this folder with
kolmbatch save, from their text data files and parameter files (run make_examples.py first when
those change). kolmbatch is taken from the first argument, else from ../build/bin/kolmbatch."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = [("survey", "survey.csv"), ("households", "households.dat"), ("shops", "shops.csv")]


def main():
    kolmbatch = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "bin", "kolmbatch")
    if not os.access(kolmbatch, os.X_OK):
        sys.exit(f"make_stat_examples.py: no kolmbatch at {kolmbatch}; build first (make build)")
    for name, data in SAMPLES:
        for extension in ("sav", "dta"):
            # The mistyped values of the samples are listed on standard error; they are saved as missing.
            subprocess.run([kolmbatch, "save", "--param", f"{name}.TXT", "--data", data,
                            "--to", f"{name}.{extension}", "--replace"],
                           cwd=HERE, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
