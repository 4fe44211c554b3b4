#!/usr/bin/env python3
"""Known answers of tst_recomputation.cpp, computed apart from the code under
test, straight from the dosimetry definitions. The test does not run this
script (the tests need nothing but what `make test` installs); run it by hand
when a case changes and paste its lines into the test's table:

    build/app/cli/dosedesk-cli fixture /tmp/gen --seed 11 --samples 24 \
        --period 2 --pause-start 5 --pause-length 3
    python3 app/data/tests/recomputation_answers.py /tmp/gen/MED00011

Each case prints, per profile, the twelve quantities in the result file's
order (dose dose_projetada lavg ne nen twa lmax tlmax lmin tlmin ptwa exp),
"-" for a value that cannot be had.
"""
import math
import sys

KEYS = "dose dose_projetada lavg ne nen twa lmax tlmax lmin tlmin ptwa exp".split()


def seconds(label):
    h, m, s = (int(x) for x in label.split(":"))
    return h * 3600 + m * 60 + s


def excluded(label, ranges):
    t = seconds(label)
    for a, b in ranges:
        a, b = seconds(a), seconds(b)
        if (a <= t <= b) if a <= b else (t >= a or t <= b):
            return True
    return False


def profile(samples, levels, dt, shift, lc, q, lt, ranges):
    """samples: (time, paused) pairs; levels: the profile's level column."""
    counted = [(t, l) for (t, paused), l in zip(samples, levels) if not paused and not excluded(t, ranges)]
    n = len(counted)
    if n == 0:
        return {"dose": 0.0, "dose_projetada": 0.0}
    te = n * dt
    dose = 100 * sum(dt / 480 * 2 ** ((l - lc) / q) for _, l in counted if l >= lt)
    ne = 10 * math.log10(sum(10 ** (l / 10) for _, l in counted) / n)
    out = {"dose": dose, "dose_projetada": dose * shift / te, "ne": ne,
           "nen": ne + 10 * math.log10(te / 480), "exp": te / 60 * 4e-10 * 10 ** (ne / 10)}
    hi = max(l for _, l in counted)
    lo = min(l for _, l in counted)
    out["lmax"], out["tlmax"] = hi, next(t for t, l in counted if l == hi)
    out["lmin"], out["tlmin"] = lo, next(t for t, l in counted if l == lo)
    if dose > 0:
        k = q / math.log10(2)
        out["lavg"] = lc + k * math.log10(dose / 100 * 480 / te)
        out["twa"] = lc + k * math.log10(dose / 100)
        out["ptwa"] = lc + k * math.log10(out["dose_projetada"] / 100)
    return out


def line(values):
    def text(v):
        return v if isinstance(v, str) else "%.10g" % v
    return " ".join(text(values[k]) if k in values else "-" for k in KEYS)


def case(name, rows, dt=1, shift=480, user=(85, 5, 80), ranges=()):
    """rows: (time, paused, nho, nr, lavg_usuario, leq_usuario)."""
    samples = [(r[0], r[1]) for r in rows]
    lc, q, lt = user
    print(name)
    print("  nho     " + line(profile(samples, [r[2] for r in rows], dt, shift, 85, 3, 80, ranges)))
    print("  nr      " + line(profile(samples, [r[3] for r in rows], dt, shift, 85, 5, 80, ranges)))
    column = 5 if q == 3 else 4
    print("  usuario " + line(profile(samples, [r[column] for r in rows], dt, shift, lc, q, lt, ranges)))


P, R = True, False  # paused, running

case("pauses", [("07:01:00", R, 85.0, 84.0, 86.0, 87.0), ("07:02:00", P, 95.0, 95.0, 95.0, 95.0),
                ("07:03:00", R, 91.0, 90.0, 92.0, 93.0), ("07:04:00", R, 79.9, 79.0, 80.0, 81.0),
                ("07:05:00", R, 88.0, 87.5, 89.0, 90.0), ("07:06:00", P, 99.0, 99.0, 99.0, 99.0)])
case("below threshold", [("08:00:00", R, 70.0, 69.0, 71.0, 72.0), ("08:01:00", R, 79.9, 79.5, 80.5, 81.0),
                         ("08:02:00", R, 75.5, 75.0, 76.0, 76.5)])
case("exchange 4", [("09:00:00", R, 84.0, 83.0, 86.0, 84.5), ("09:02:00", R, 96.0, 95.5, 97.0, 96.5),
                    ("09:04:00", R, 74.0, 73.0, 74.9, 75.5), ("09:06:00", R, 90.0, 90.0, 92.0, 91.0)],
     dt=2, user=(90, 4, 75))
case("shift 6:30", [("10:05:00", R, 88.0, 87.0, 88.0, 89.0), ("10:10:00", R, 92.0, 91.0, 92.0, 93.0),
                    ("10:15:00", R, 86.0, 86.0, 86.0, 87.0), ("10:20:00", R, 90.0, 89.0, 90.0, 91.0)],
     dt=5, shift=390, user=(85, 3, 80))
case("midnight", [("23:58:00", R, 85.0, 85.0, 85.0, 85.0), ("23:59:00", R, 100.0, 100.0, 100.0, 100.0),
                  ("00:00:00", R, 101.0, 101.0, 101.0, 101.0), ("00:01:00", R, 99.0, 99.0, 99.0, 99.0),
                  ("00:02:00", R, 87.0, 86.0, 87.0, 88.0)], ranges=[("23:59:00", "00:01:00")])
case("everything excluded", [("07:01:00", R, 85.0, 84.0, 86.0, 87.0), ("07:02:00", R, 91.0, 90.0, 92.0, 93.0)],
     ranges=[("07:00:00", "06:59:59")])

if len(sys.argv) > 1:
    base = sys.argv[1]
    head = {}
    for raw in open(base + ".head", encoding="cp1252"):
        fields = [f for f in raw.rstrip("\r\n").split(";") if f]
        if len(fields) >= 2:
            head[fields[0]] = fields[-1]
    rows = []
    for raw in list(open(base + ".dat", encoding="cp1252"))[1:]:
        f = [x for x in raw.rstrip("\r\n").split(";") if x]
        rows.append((f[0], f[1] == "-", float(f[2]), float(f[4]), float(f[7]), float(f[8])))
    h, m = head["jornada_de_trabalho"].split(":")
    case("generator", rows, dt=float(head["periodo_amostragem"]), shift=int(h) * 60 + int(m),
         user=(float(head["nivel_criterio"]), float(head["taxa_troca"]), float(head["limiar_nivel"])))
