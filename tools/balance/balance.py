#!/usr/bin/python3
"""The balance report: plays every level with the autoplay driver at a few skills and seeds,
headless and in parallel, and writes a CSV of the outcomes and PNG plots of them.

    tools/balance/balance.py [--autorun build/tools/balance/brindle-autorun] [--out build/balance]
                             [--levels 1-20] [--skills 1,0.6,0.3,0] [--seeds 1-5] [--jobs 4]
                             [--check] [--no-plots]

--check exits 1 (and says why) unless the full-skill driver wins every level in every seed and
the win rate of each weaker skill falls with the level number (compared between the first and
the last third of the levels asked for). See tools/balance/README.md.
"""

import argparse
import concurrent.futures
import csv
import os
import subprocess
import sys
import tempfile

FIELDS = ["level", "row", "skill", "seed", "result", "score", "carried", "walls", "seconds"]


def numbers(text, kind=int):
    """"1-5" or "1,3,7" (or a mix) as a list."""
    out = []
    for part in text.split(","):
        if "-" in part and kind is int:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(kind(part))
    return out


def play(autorun, level, skill, seed):
    with tempfile.TemporaryDirectory(prefix="brindle-balance-") as data:
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
        done = subprocess.run(
            [autorun, "--row", str(level - 1), "--levels", "1", "--skill", str(skill), "--seed", str(seed),
             "--data-dir", data],
            capture_output=True, text=True, env=env, check=False)
    lines = [l for l in done.stdout.splitlines() if l and not l.startswith("level,")]
    if done.returncode not in (0, 3) or len(lines) != 1:
        raise RuntimeError(f"level {level} skill {skill} seed {seed}: brindle-autorun exited {done.returncode}: "
                           f"{done.stderr.strip()[-400:]}")
    row = dict(zip(FIELDS, lines[0].split(",")))
    row["errors"] = done.returncode == 3
    return row


def win_rates(rows, skills, levels):
    rates = {}
    for s in skills:
        for lv in levels:
            runs = [r for r in rows if float(r["skill"]) == s and int(r["level"]) == lv]
            rates[(s, lv)] = sum(r["result"] == "win" for r in runs) / len(runs) if runs else 0.0
    return rates


def check(rows, skills, levels):
    problems = []
    best = max(skills)
    for r in rows:
        if float(r["skill"]) == best and r["result"] != "win":
            problems.append(f"level {r['level']} seed {r['seed']}: the full-skill driver ended with {r['result']}")
        if r["errors"]:
            problems.append(f"level {r['level']} skill {r['skill']} seed {r['seed']}: errors were logged")
    rates = win_rates(rows, skills, levels)
    third = max(1, len(levels) // 3)
    for s in skills:
        if s == best:
            continue
        early = sum(rates[(s, lv)] for lv in levels[:third]) / third
        late = sum(rates[(s, lv)] for lv in levels[-third:]) / third
        if not late < early:
            problems.append(f"skill {s}: the win rate does not fall with the level ({early:.2f} early, {late:.2f} late)")
    return problems


def plots(rows, skills, levels, out):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    rates = win_rates(rows, skills, levels)

    def mean(field, s, lv, won_only=False):
        vals = [float(r[field]) for r in rows
                if float(r["skill"]) == s and int(r["level"]) == lv and (not won_only or r["result"] == "win")]
        # No won run: no final score to show (a gap in the line).
        return sum(vals) / len(vals) if vals else float("nan")

    charts = [
        ("win_rate.png", "Win rate per level", "won runs", lambda s, lv: rates[(s, lv)]),
        ("score.png", "Final score per level (won runs)", "score", lambda s, lv: mean("score", s, lv, True)),
        ("carried.png", "Carried humans per level", "humans", lambda s, lv: mean("carried", s, lv)),
        ("walls.png", "Broken walls per level", "walls", lambda s, lv: mean("walls", s, lv)),
        ("duration.png", "Run duration per level", "seconds", lambda s, lv: mean("seconds", s, lv)),
    ]
    written = []
    for name, title, unit, value in charts:
        fig, ax = plt.subplots(figsize=(9, 4.5))
        for s in skills:
            ax.plot(levels, [value(s, lv) for lv in levels], marker="o", label=f"skill {s:g}")
        ax.set_title(title)
        ax.set_xlabel("level")
        ax.set_ylabel(unit)
        ax.set_xticks(levels)
        ax.grid(alpha=0.3)
        ax.legend()
        fig.tight_layout()
        path = os.path.join(out, name)
        fig.savefig(path, dpi=90)
        plt.close(fig)
        written.append(path)
    return written


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--autorun", default=os.path.join(root, "build/tools/balance/brindle-autorun"))
    parser.add_argument("--out", default=os.path.join(root, "build/balance"))
    parser.add_argument("--levels", default="1-20")
    parser.add_argument("--skills", default="1,0.6,0.3,0")
    parser.add_argument("--seeds", default="1-5")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--no-plots", action="store_true")
    args = parser.parse_args()

    levels = numbers(args.levels)
    skills = numbers(args.skills, float)
    seeds = numbers(args.seeds)
    if not os.access(args.autorun, os.X_OK):
        sys.exit(f"balance: {args.autorun} is not there; build it first (cmake --build build)")
    os.makedirs(args.out, exist_ok=True)

    jobs = [(lv, s, seed) for lv in levels for s in skills for seed in seeds]
    rows = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for row in pool.map(lambda job: play(args.autorun, *job), jobs):
            rows.append(row)
    rows.sort(key=lambda r: (int(r["level"]), -float(r["skill"]), int(r["seed"])))

    table = os.path.join(args.out, "balance.csv")
    with open(table, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=FIELDS, extrasaction="ignore")
        writer.writeheader()
        writer.writerows(rows)
    print(f"balance: {len(rows)} runs in {table}")
    rates = win_rates(rows, skills, levels)
    print("level  " + "  ".join(f"skill {s:g}".rjust(9) for s in skills))
    for lv in levels:
        print(f"{lv:5d}  " + "  ".join(f"{rates[(s, lv)]:9.2f}" for s in skills))
    if not args.no_plots:
        for path in plots(rows, skills, levels, args.out):
            print(f"balance: wrote {path}")
    if args.check:
        problems = check(rows, skills, levels)
        for p in problems:
            print(f"balance: {p}", file=sys.stderr)
        return 1 if problems else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
