#!/usr/bin/env python3
"""Makes the inputs of EvidenceBench from FIDE's standard list slice (NOR and
AUS, tests/fixtures/fide): a rating file with identities and games spelled as
TWIC ("Carlsen,M"), broadcasts ("Carlsen, Magnus") and old books
("Carlsen M."), with Elo tags as such sources have them, plus players who are
not in the list. Usage: make-evidence-data.py standard_rating_list.txt OUTDIR"""
import random
import sys

list_path, out = sys.argv[1], sys.argv[2]
rows = open(list_path, encoding="latin-1").read().splitlines()
head = rows[0]
col = {k: head.index(k) for k in ("Name", "Fed", "Tit", "WTit", "FEB25", "Gms", "B-day")}
players = []
for r in rows[1:]:
    fid = r[: col["Name"]].strip()
    name = r[col["Name"]: col["Fed"]].strip()
    fed = r[col["Fed"]: col["Fed"] + 3]
    title = r[col["Tit"]: col["WTit"]].strip() or "-"
    rating = r[col["FEB25"]: col["Gms"]].strip()
    born = r[col["B-day"]: col["B-day"] + 4].strip() or "-"
    if "," not in name or not rating.isdigit():
        continue
    players.append((name, int(rating), fid, fed, title, born))

with open(out + "/ratings.txt", "w", newline="") as f:
    f.write(";fide-list 2025-02\r\n")
    for name, rating, fid, fed, title, born in sorted(players, key=lambda p: -p[1]):
        f.write(f"{name} {rating} ;fide {fid} {fed} {title} {born}\r\n")

rnd = random.Random(2025)
givens = ["Lucas", "Emil", "Oskar", "Henrik", "Jack", "Noah", "Ella", "Mia", "Tobias", "Leo"]
surnames = sorted({p[0].split(",")[0] for p in players})
listed = {p[0] for p in players}


def spell(surname, given, style):
    first = given.split()[0] if given else ""
    if style == "twic":
        return f"{surname},{first[:1]}"
    if style == "broadcast":
        return f"{surname}, {given}"
    return f"{surname} {first[:1]}."


with open(out + "/games.tsv", "w") as f:
    for style in ("twic", "broadcast", "book"):
        for name, rating, fid, fed, title, born in rnd.sample(players, 400):
            surname, given = [s.strip() for s in name.split(",", 1)]
            year = 2024 if style != "book" else rnd.randint(1995, 2024)
            if style == "book" and born.isdigit():
                year = min(2024, max(year, int(born) + 14))
            elo = rating + rnd.randint(-60, 60) if style != "book" else 0
            f.write(f"{spell(surname, given, style)}\t{elo}\t{year}\t{name}\t{style}\n")
        for _ in range(150):
            # A player not in the list: a surname of the list with a given
            # name no player of that surname has, or a surname of its own.
            surname = rnd.choice(surnames) if rnd.random() < 0.7 else rnd.choice(
                ["Reinoso", "Gonzalez", "Martin Gonzalez", "Pereira", "Okafor"])
            given = rnd.choice(givens)
            if f"{surname}, {given}" in listed:
                continue
            year = 2024 if style != "book" else rnd.randint(1995, 2024)
            elo = rnd.randint(1500, 2300) if style != "book" else 0
            f.write(f"{spell(surname, given, style)}\t{elo}\t{year}\t-\t{style}\n")
