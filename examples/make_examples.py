#!/usr/bin/env python3
"""Writes the sample data sets of this folder. Deterministic: the same files on every run."""
import random

rng = random.Random(20250611)

REGIONS = [("N", "North"), ("C", "Centre"), ("S", "South"), ("I", "Islands")]
EDUCATION = [("1", "Primary"), ("2", "Lower secondary"), ("3", "Upper secondary"),
             ("4", "Degree"), ("5", "Postgraduate")]
SATISFACTION = [(str(k), label) for k, label in enumerate(
    ["Very poor", "Poor", "Fair", "Neutral", "Good", "Very good", "Excellent"], start=1)]
JOB = [("EMP", "Employee"), ("SELF", "Self-employed"), ("UNEMP", "Unemployed"),
       ("RET", "Retired"), ("STU", "Student"), ("HOME", "Homemaker")]


def survey():
    rows = []
    for k in range(1, 321):
        region = rng.choice(REGIONS)[0]
        age = rng.randint(18, 84)
        educ = rng.choices([e[0] for e in EDUCATION], weights=[2, 4, 6, 4, 1])[0]
        job = "RET" if age > 66 and rng.random() < 0.8 else rng.choice(["EMP", "EMP", "EMP", "SELF", "UNEMP", "STU", "HOME"])
        base = {"1": 1100, "2": 1400, "3": 1800, "4": 2500, "5": 3200}[educ]
        income = max(0.0, rng.gauss(base, base * 0.35))
        weight = round(rng.uniform(0.4, 2.2), 3)
        hours = 0.0 if job in ("RET", "UNEMP", "HOME") else max(4.0, round(rng.gauss(36, 9), 1))
        hh = rng.choices([1, 2, 3, 4, 5, 6, 7], weights=[5, 8, 6, 5, 2, 1, 1])[0]
        satisf = str(min(7, max(1, round(rng.gauss(4.3, 1.4)))))
        row = [f"R{k:04d}", region, str(age), f"{income:.2f}", f"{weight:.3f}", educ, job, satisf,
               str(hh), f"{hours:.1f}"]
        # Some answers are missing (empty or the missing code) and some were keyed in wrongly.
        # Empty fields are written as "" because delimiters in a row count as one.
        roll = rng.random()
        if roll < 0.04:
            row[3] = '""'
        elif roll < 0.06:
            row[3] = "-9999"
        elif roll < 0.07:
            row[3] = "n.a."
        if rng.random() < 0.03:
            row[2] = "-9999"
        if rng.random() < 0.02:
            row[1] = "X"
        if rng.random() < 0.03:
            row[7] = '""'
        if rng.random() < 0.01:
            row[8] = "two"
        rows.append(row)
    with open("survey.csv", "w", newline="\n") as out:
        out.write("RESP,REGION,AGE,INCOME,WEIGHT,EDUC,JOB,SATISF,HHSIZE,HOURS\n")
        for row in rows:
            out.write(",".join(row) + "\n")


def households():
    # Fixed columns: id 1-6, municipality size class 7, rooms 8-9, rent 10-16 (two decimals),
    # heating code 17, car count 18.
    with open("households.dat", "w", newline="\n") as out:
        for k in range(1, 181):
            size = rng.choice("ABCD")
            rooms = rng.choices(range(1, 9), weights=[2, 6, 9, 8, 5, 2, 1, 1])[0]
            rent = rng.gauss(380 + 70 * rooms, 90)
            rent_text = f"{rent:7.2f}" if rng.random() > 0.05 else "       "
            heating = rng.choice("GEWO")
            cars = str(rng.choices(range(0, 4), weights=[3, 8, 5, 1])[0])
            if rng.random() < 0.02:
                cars = "?"
            out.write(f"H{k:05d}{size}{rooms:2d}{rent_text}{heating}{cars}\n")


def shops():
    # A contingency table: purchases by shop type (rows) and product family (columns).
    families = ["FOOD", "DRINK", "CLEAN", "CARE", "HOME", "TOYS", "BOOKS", "GARDEN"]
    shop_types = ["Hypermarket", "Supermarket", "Discount", "Corner shop", "Market stall",
                  "Chemist", "Department store", "Online", "Petrol station", "Garden centre",
                  "Bookshop", "Toy shop"]
    profile = {
        "Hypermarket": [90, 60, 55, 40, 50, 25, 10, 20], "Supermarket": [110, 70, 50, 35, 20, 8, 5, 6],
        "Discount": [95, 55, 60, 30, 15, 10, 2, 4], "Corner shop": [60, 45, 15, 10, 4, 2, 3, 1],
        "Market stall": [80, 10, 5, 8, 12, 6, 4, 15], "Chemist": [3, 5, 20, 95, 2, 1, 1, 0],
        "Department store": [10, 12, 15, 45, 70, 40, 25, 10], "Online": [20, 15, 25, 40, 60, 55, 70, 20],
        "Petrol station": [25, 40, 5, 4, 2, 3, 2, 1], "Garden centre": [2, 3, 8, 3, 30, 5, 3, 90],
        "Bookshop": [1, 2, 0, 1, 5, 10, 95, 2], "Toy shop": [2, 2, 0, 2, 8, 98, 20, 3],
    }
    with open("shops.csv", "w", newline="\n") as out:
        out.write("SHOP;" + ";".join(families) + "\n")
        for name in shop_types:
            counts = [max(0, round(c * rng.uniform(0.8, 1.2))) for c in profile[name]]
            out.write('"' + name + '";' + ";".join(str(c) for c in counts) + "\n")


def commuters():
    # A spreadsheet's export in a decimal-comma locale, with no description: cells separated by
    # semicolons, a heading line, numbers with a decimal comma, texts with blanks, empty cells
    # for the answers not given. The package infers its description from the values.
    towns = ["Bologna", "Modena", "Reggio Emilia", "Ferrara", "Imola"]
    modes = ["Car", "Train", "Bus", "Bicycle", "On foot"]
    opinions = ["Very satisfied", "Satisfied", "Neither", "Dissatisfied", "Very dissatisfied"]
    with open("commuters.csv", "w", newline="\n") as out:
        out.write("Person;Home town;Travel mode;Distance (km);Minutes;Monthly cost;Days a week;Opinion\n")
        for k in range(1, 241):
            mode = rng.choices(modes, weights=[8, 4, 4, 2, 1])[0]
            distance = {"On foot": rng.uniform(0.3, 3), "Bicycle": rng.uniform(1, 12)}.get(mode, rng.uniform(3, 60))
            speed = {"Car": 0.9, "Train": 1.1, "Bus": 0.5, "Bicycle": 0.25, "On foot": 0.08}[mode]
            minutes = round(distance / speed + rng.uniform(2, 15))
            cost = 0.0 if mode in ("Bicycle", "On foot") else distance * {"Car": 4.4, "Train": 1.6, "Bus": 1.2}[mode]
            cells = [f"P{k:03d}", rng.choice(towns), mode, f"{distance:.1f}".replace(".", ","), str(minutes),
                     f"{cost:.2f}".replace(".", ","), str(rng.choice([3, 4, 5, 5, 5, 6])), rng.choice(opinions)]
            if rng.random() < 0.05:
                cells[5] = ""  # cost not given
            if rng.random() < 0.04:
                cells[7] = ""  # no opinion
            out.write(";".join(cells) + "\n")


if __name__ == "__main__":
    survey()
    households()
    shops()
    commuters()
