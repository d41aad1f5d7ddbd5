#!/usr/bin/env python3
"""Makes EvidenceBench inputs shaped as historical collections: the games of
world champions and their rivals from 1547 to 1995, spelled as collections
spell them (a database's full names, old books' transliterations and
initials, a surname alone), against a list of today in which most of those
players are absent and their surnames belong to other, younger players, as
in FIDE's whole list narrowed to such a collection. The players of the
NOR/AUS slice are added for bulk. The truth is hand-made: who is in today's
list, under which line.
Usage: make-historical-data.py standard_rating_list.txt OUTDIR"""
import random
import sys

list_path, out = sys.argv[1], sys.argv[2]
rnd = random.Random(1886)

# Players of the past: the spellings collections use, birth year, the years
# their games come from, and today's line when the player is in the list
# (text, rating, federation, title).
P = []


def player(spellings, born, active, line=None):
    P.append((spellings, born, active, line))


player(["Lopez, Ruy", "Ruy Lopez"], 1530, (1547, 1575))
player(["Greco, Gioachino", "Greco"], 1600, (1619, 1634))
player(["Philidor, Francois Andre", "Philidor"], 1726, (1749, 1795))
player(["La Bourdonnais, Louis Charles", "De La Bourdonnais", "Labourdonnais"], 1795, (1821, 1840))
player(["McDonnell, Alexander", "Mac Donnell, A."], 1798, (1825, 1835))
player(["Staunton, Howard", "Staunton"], 1810, (1840, 1858))
player(["Saint Amant, Pierre", "St. Amant"], 1800, (1836, 1858))
player(["Anderssen, Adolf", "Anderssen"], 1818, (1848, 1878))
player(["Kieseritzky, Lionel", "Kieseritzky"], 1806, (1840, 1853))
player(["Morphy, Paul", "Morphy"], 1837, (1850, 1869))
player(["Paulsen, Louis", "Paulsen, L."], 1833, (1857, 1890))
player(["Harrwitz, Daniel", "Harrwitz"], 1823, (1845, 1860))
player(["Loewenthal, Johann", "Lowenthal, J."], 1810, (1840, 1867))
player(["Kolisch, Ignatz", "Kolisch"], 1837, (1859, 1867))
player(["Steinitz, William", "Steinitz, W.", "Steinitz"], 1836, (1859, 1899))
player(["Zukertort, Johannes", "Zukertort, J.", "Zukertort"], 1842, (1862, 1887))
player(["Blackburne, Joseph Henry", "Blackburne, J.", "Blackburne"], 1841, (1862, 1914))
player(["Chigorin, Mikhail", "Tchigorin, Michail", "Chigorin, Michael", "Tschigorin"], 1850, (1874, 1907))
player(["Gunsberg, Isidor", "Gunsberg"], 1854, (1876, 1914))
player(["Tarrasch, Siegbert", "Tarrasch, S.", "Tarrasch"], 1862, (1879, 1932))
player(["Lasker, Emanuel", "Lasker, Em.", "Lasker"], 1868, (1889, 1936))
player(["Pillsbury, Harry Nelson", "Pillsbury, H.", "Pillsbury"], 1872, (1892, 1905))
player(["Schlechter, Carl", "Schlechter, C.", "Schlechter"], 1874, (1893, 1918))
player(["Janowski, Dawid", "Janowsky, D.", "Janowski"], 1868, (1894, 1927))
player(["Maroczy, Geza", "Maroczy, G.", "Maroczy"], 1870, (1895, 1951))
player(["Marshall, Frank James", "Marshall, F.", "Marshall"], 1877, (1899, 1944))
player(["Teichmann, Richard", "Teichmann"], 1868, (1892, 1924))
player(["Rubinstein, Akiba", "Rubinstein, A.", "Rubinstein"], 1880, (1903, 1932))
player(["Nimzowitsch, Aron", "Nimzovich, A.", "Nimzowitsch"], 1886, (1904, 1934))
player(["Capablanca, Jose Raul", "Capablanca, J.", "Capablanca"], 1888, (1901, 1941))
player(["Alekhine, Alexander", "Aljechin, Alexander", "Alekhine, A.", "Alekhine"], 1892, (1905, 1946))
player(["Reti, Richard", "Reti, R.", "Reti"], 1889, (1907, 1929))
player(["Bogoljubov, Efim", "Bogoljubow, E.", "Bogoljubov"], 1889, (1911, 1952))
player(["Tartakower, Savielly", "Tartakower, S.", "Tartakower"], 1887, (1906, 1953))
player(["Euwe, Max", "Euwe, M.", "Euwe"], 1901, (1920, 1981))
player(["Flohr, Salo", "Flohr, S.", "Flohr"], 1908, (1929, 1981))
player(["Botvinnik, Mikhail", "Botvinnik, Michael", "Botwinnik, M.", "Botvinnik"], 1911, (1924, 1970))
player(["Keres, Paul", "Keres, P.", "Keres"], 1916, (1933, 1975))
player(["Fine, Reuben", "Fine, R.", "Fine"], 1914, (1930, 1951))
player(["Reshevsky, Samuel", "Reshevsky, S.", "Reshevsky"], 1911, (1920, 1991))
player(["Smyslov, Vassily", "Smyslov, V.", "Smyslov"], 1921, (1938, 2001))
player(["Bronstein, David", "Bronstein, D.", "Bronstein"], 1924, (1944, 2000))
player(["Najdorf, Miguel", "Najdorf, M.", "Najdorf"], 1910, (1929, 1991))
player(["Szabo, Laszlo", "Szabo Laszlo", "Szabo, L."], 1917, (1935, 1984))
player(["Geller, Efim", "Geller, E.", "Geller"], 1925, (1946, 1993))
player(["Kotov, Alexander", "Kotov, A.", "Kotov"], 1913, (1936, 1977))
player(["Averbakh, Yuri", "Averbach, J.", "Averbakh"], 1922, (1945, 1985))
player(["Taimanov, Mark", "Taimanov, M.", "Taimanov"], 1926, (1946, 1998))
player(["Petrosian, Tigran V", "Petrosjan, T.", "Petrosian, Tigran", "Petrosian"], 1929, (1946, 1983))
player(["Tal, Mikhail", "Tal, Michail", "Tal, M.", "Tal"], 1936, (1949, 1992))
player(["Gligoric, Svetozar", "Gligoric, S.", "Gligoric"], 1923, (1945, 1999))
player(["Korchnoi, Viktor", "Kortschnoj, V.", "Korchnoi"], 1931, (1947, 2011))
player(["Stein, Leonid", "Stein, L.", "Stein"], 1934, (1955, 1973))
player(["Polugaevsky, Lev", "Polugajewski, L.", "Polugaevsky"], 1934, (1953, 1995))
player(["Larsen, Bent", "Larsen, B.", "Larsen"], 1935, (1954, 2006))
player(["Fischer, Robert James", "Fischer, Robert J", "Fischer, R.", "Fischer"], 1943, (1955, 1992))
player(["Uhlmann, Wolfgang", "Uhlmann, W.", "Uhlmann"], 1935, (1953, 2000))
player(["Kavalek, Lubomir", "Kavalek, L."], 1943, (1961, 1999))
player(["Browne, Walter", "Browne, W."], 1949, (1966, 2014))
player(["Miles, Anthony J", "Miles, A.", "Miles"], 1955, (1970, 2001))
player(["Adorjan, Andras", "Adorjan, A."], 1950, (1968, 2010))
player(["Sax, Gyula", "Sax, G."], 1951, (1968, 2010))
# Players of the past who are in today's list, under FIDE's spelling.
player(["Spassky, Boris V", "Spassky, Boris", "Spasski, B.", "Spassky"], 1937, (1952, 2005),
       ("Spassky, Boris V", 2548, "FRA", "GM"))
player(["Portisch, Lajos", "Portisch, L.", "Portisch"], 1937, (1953, 2005),
       ("Portisch, Lajos", 2524, "HUN", "GM"))
player(["Timman, Jan H", "Timman, Jan", "Timman, J.", "Timman"], 1951, (1965, 2020),
       ("Timman, Jan H", 2461, "NED", "GM"))
player(["Ljubojevic, Ljubomir", "Ljubojevic, L.", "Ljubojevic"], 1950, (1968, 2015),
       ("Ljubojevic, Ljubomir", 2529, "SRB", "GM"))
player(["Karpov, Anatoly", "Karpov, Anatoli", "Karpov, A.", "Karpov A", "Karpov"], 1951, (1966, 2020),
       ("Karpov, Anatoly", 2617, "RUS", "GM"))
player(["Kasparov, Garry", "Kasparov, Gary", "Kasparov, G.", "Kasparov"], 1963, (1975, 2005),
       ("Kasparov, Garry", 2812, "CRO", "GM"))
player(["Huebner, Robert", "Hubner, R.", "Huebner"], 1948, (1965, 2015),
       ("Huebner, Robert", 2539, "GER", "GM"))
player(["Andersson, Ulf", "Andersson, U.", "Andersson"], 1951, (1967, 2020),
       ("Andersson, Ulf", 2527, "SWE", "GM"))
player(["Ribli, Zoltan", "Ribli, Z.", "Ribli"], 1951, (1968, 2010),
       ("Ribli, Zoltan", 2531, "HUN", "GM"))
player(["Hort, Vlastimil", "Hort, V.", "Hort"], 1944, (1960, 2015),
       ("Hort, Vlastimil", 2496, "GER", "GM"))
player(["Sosonko, Gennadi", "Sosonko, G.", "Sosonko"], 1943, (1965, 2010),
       ("Sosonko, Genna", 2470, "NED", "GM"))
player(["Tukmakov, Vladimir", "Tukmakov, V.", "Tukmakov"], 1946, (1965, 2005),
       ("Tukmakov, Vladimir B", 2540, "UKR", "GM"))
player(["Vaganian, Rafael", "Vaganian, R.", "Vaganian"], 1951, (1968, 2015),
       ("Vaganian, Rafael A", 2575, "ARM", "GM"))
player(["Balashov, Yuri", "Balashov, Y.", "Balashov"], 1949, (1966, 2010),
       ("Balashov, Yuri S", 2472, "RUS", "GM"))
player(["Romanishin, Oleg", "Romanishin, O.", "Romanishin"], 1952, (1970, 2020),
       ("Romanishin, Oleg M", 2476, "UKR", "GM"))
player(["Beliavsky, Alexander", "Beliavsky, A.", "Belyavsky, A."], 1953, (1970, 2020),
       ("Beliavsky, Alexander G", 2568, "SLO", "GM"))
player(["Speelman, Jonathan", "Speelman, J.", "Speelman"], 1956, (1972, 2015),
       ("Speelman, Jonathan S", 2509, "ENG", "GM"))
player(["Nunn, John", "Nunn, J.", "Nunn"], 1955, (1970, 2010),
       ("Nunn, John D M", 2560, "ENG", "GM"))
player(["Seirawan, Yasser", "Seirawan, Y.", "Seirawan"], 1960, (1975, 2012),
       ("Seirawan, Yasser", 2613, "USA", "GM"))
player(["Yusupov, Artur", "Jussupow, A.", "Yusupov"], 1960, (1977, 2015),
       ("Yusupov, Artur", 2580, "GER", "GM"))
player(["Short, Nigel", "Short, N.", "Short"], 1965, (1977, 2020),
       ("Short, Nigel D", 2621, "ENG", "GM"))
player(["Anand, Viswanathan", "Anand, V.", "Anand"], 1969, (1984, 2020),
       ("Anand, Viswanathan", 2750, "IND", "GM"))
player(["Ivanchuk, Vassily", "Ivanchuk, V.", "Ivanchuk"], 1969, (1985, 2020),
       ("Ivanchuk, Vassily", 2640, "UKR", "GM"))
player(["Gulko, Boris", "Gulko, B.", "Gulko"], 1947, (1965, 2015),
       ("Gulko, Boris F", 2516, "USA", "GM"))

# Today's namesakes: how many younger lines carry each surname in a list of
# the whole world (Larsen, Andersson, Szabo, Lopez and Fischer are common
# names; Capablanca and Zukertort nearly unknown), and surnames nearly
# alike that such lines carry.
COMMON = {"Lopez": 9, "Fischer": 8, "Larsen": 8, "Andersson": 8, "Szabo": 8, "Stein": 6,
          "Marshall": 5, "Miles": 5, "Short": 5, "Browne": 3, "Fine": 3, "Paulsen": 4,
          "Karpov": 5, "Kotov": 4, "Geller": 3, "Tal": 5, "Petrosian": 4, "Keres": 2,
          "Smyslov": 2, "Botvinnik": 1, "Greco": 3, "Reti": 2, "Euwe": 1, "Nunn": 2,
          "Hort": 2, "Anand": 6, "Kasparov": 3, "Sax": 2, "Kolisch": 1, "Flohr": 1,
          "Uhlmann": 3, "Bronstein": 2, "Gulko": 1, "Taimanov": 1, "Balashov": 3,
          "Polugaevsky": 1, "Tukmakov": 1, "Romanishin": 1, "Speelman": 1, "Timman": 1,
          "Huebner": 2, "Ribli": 1, "Portisch": 1, "Spassky": 1, "Staunton": 1, "Kavalek": 1}
NEAR = {"Botvinnik": ["Bolotinsky", "Botvinov"], "Chigorin": ["Chigarin", "Chegorin"],
        "Petrosian": ["Petrosyan", "Petrossian"], "Alekhine": ["Alekhin", "Alehin"],
        "Karpov": ["Karpova", "Karpovs"], "Tal": ["Tali", "Tala"], "Smyslov": ["Smyslova"],
        "Korchnoi": ["Korchnoy"], "Kasparov": ["Kasparyan", "Kasparova"],
        "Spassky": ["Spasskiy", "Spasskaya"], "Geller": ["Gellert", "Heller"],
        "Lasker": ["Lasko", "Laske"], "Stein": ["Steiner", "Stern"], "Fine": ["Finel"],
        "Keres": ["Kerese", "Keresi"], "Larsen": ["Larson", "Larssen"],
        "Fischer": ["Fischl", "Fisher"], "Steinitz": ["Steinitzer"], "Tarrasch": ["Tarasch"],
        "Marshall": ["Marschall"], "Reti": ["Retif"], "Euwe": ["Euwen"], "Flohr": ["Flohre"],
        "Bronstein": ["Bronshtein"], "Najdorf": ["Neidorf"], "Taimanov": ["Taymanov"],
        "Averbakh": ["Averbukh"], "Kotov": ["Kotova", "Kotlov"], "Stein ": [],
        "Lopez": ["Lopes", "Lopez Martin"], "Paulsen": ["Paulson", "Poulsen"],
        "Short": ["Shortt"], "Miles": ["Milesi"], "Browne": ["Brown"], "Hort": ["Horta"],
        "Gligoric": ["Gligorov"], "Szabo": ["Szabolcs", "Szalai"], "Anand": ["Anandh"]}
GIVEN = ["Michael", "Mikhail", "Alexander", "Andrei", "Anna", "Boris", "David", "Daniel",
         "Elena", "Emil", "Erik", "Ivan", "Jan", "Johan", "Jose", "Juan", "Karl", "Laszlo",
         "Lukas", "Maria", "Mark", "Martin", "Nikolai", "Oleg", "Paul", "Peter", "Robert",
         "Ruben Omar", "Lorenz", "Sergei", "Tigran", "Victor", "Vladimir", "Yuri", "Zoltan",
         "Gabor", "Istvan", "Carlos", "Ana", "Thomas", "Lars", "Mads", "Jonas", "Samuel"]
FEDS = ["RUS", "UKR", "GER", "HUN", "ESP", "ARG", "USA", "ENG", "DEN", "SWE", "ISR", "ARM",
        "FRA", "IND", "SRB", "CZE", "NED", "AUT", "CUB", "MEX"]


def surname_of(spelling):
    return spelling.split(",")[0].split(" ")[0] if "," not in spelling else spelling.split(",")[0]


lines = []  # (text, rating, id, fed, title, born or "-")
next_id = 30000000


def add_line(text, rating, fed, title, born):
    global next_id
    next_id += 1
    lines.append((text, rating, str(next_id), fed, title, born))


for spellings, born, active, line in P:
    if line:
        text, rating, fed, title = line
        add_line(text, rating, fed, title, str(born))
for spellings, born, active, line in P:
    surname = surname_of(spellings[0])
    historical_given = spellings[0].split(",")[1].strip() if "," in spellings[0] else ""
    for i in range(COMMON.get(surname, 0)):
        # Now and then a namesake has the historical player's given name or
        # its initial, as "Botvinnik, Mikhail" born 1983 has.
        given = rnd.choice(GIVEN)
        if historical_given and i == 0 and rnd.random() < 0.3:
            given = historical_given.split(" ")[0]
        elif historical_given and rnd.random() < 0.25:
            given = historical_given[0] + rnd.choice(["ndrei", "lex", "ikolai", "aria", "ark"])
        b = "-" if rnd.random() < 0.03 else str(rnd.randint(1950, 2014))
        add_line(f"{surname}, {given}", rnd.randint(1400, 2450), rnd.choice(FEDS),
                 rnd.choice(["-", "-", "-", "FM", "IM"]), b)
    for near in NEAR.get(surname, []):
        given = historical_given if historical_given and rnd.random() < 0.4 else rnd.choice(GIVEN)
        b = "-" if rnd.random() < 0.25 else str(rnd.randint(1950, 2014))
        add_line(f"{near}, {given}", rnd.randint(1400, 2400), rnd.choice(FEDS), "-", b)

# Bulk: the NOR/AUS slice, as in make-evidence-data.py.
rows = open(list_path, encoding="latin-1").read().splitlines()
head = rows[0]
col = {k: head.index(k) for k in ("Name", "Fed", "Tit", "WTit", "FEB25", "Gms", "B-day")}
for r in rows[1:]:
    name = r[col["Name"]: col["Fed"]].strip()
    rating = r[col["FEB25"]: col["Gms"]].strip()
    born = r[col["B-day"]: col["B-day"] + 4].strip() or "-"
    if "," in name and rating.isdigit():
        lines.append((name, int(rating), r[: col["Name"]].strip(), r[col["Fed"]: col["Fed"] + 3],
                      r[col["Tit"]: col["WTit"]].strip() or "-", born))

with open(out + "/ratings.txt", "w", newline="") as f:
    f.write(";fide-list 2025-02\r\n")
    for text, rating, fid, fed, title, born in sorted(lines, key=lambda p: -p[1]):
        f.write(f"{text} {rating} ;fide {fid} {fed} {title} {born}\r\n")

# The games: for each player, appearances spread over the years of his
# games, spelled by collections of three kinds. A database gives the first
# spelling and, from 1971 on, the game's Elo (the player's rating then);
# old books give the others and no Elo.
with open(out + "/games.tsv", "w") as f:
    for spellings, born, active, line in P:
        truth = f"{line[0]} {line[1]}" if line else "-"
        peak = line[1] + 80 if line else rnd.randint(2450, 2700)
        for _ in range(12):
            year = rnd.randint(active[0], active[1])
            if rnd.random() < 0.5:
                name, style = spellings[0], "database"
                elo = peak + rnd.randint(-120, 40) if year >= 1971 else 0
            else:
                name, style = rnd.choice(spellings[1:] or spellings), "oldbook"
                elo = 0
            f.write(f"{name}\t{elo}\t{year}\t{truth}\t{style}\n")
