#!/usr/bin/python3
"""The soak run: plays many levels in one process with the autoplay driver (brindle-autorun) and a
random seed, prints the resident memory, the scene's object count and the pools every N levels and
every error logged, and fails unless the run ended without a crash and without an error, its
resident memory stayed within the bound after the first report, and the object count and the
timer pool stayed bounded.

    tests/soak/soak.py AUTORUN [--levels 1000] [--every 50] [--seed N] [--rss-slack-kb 2048]
                       [--no-rss-check]
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("autorun")
    parser.add_argument("--levels", type=int, default=1000)
    parser.add_argument("--every", type=int, default=50)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--skill", default="1")
    parser.add_argument("--rss-slack-kb", type=int, default=2048)
    parser.add_argument("--no-rss-check", action="store_true",
                        help="for the sanitizer build, whose allocator keeps freed memory on purpose")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1, 2**31)
    print(f"soak: {args.levels} levels, seed {seed}, a report every {args.every}", flush=True)

    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    with tempfile.TemporaryDirectory(prefix="brindle-soak-") as data:
        done = subprocess.run(
            [args.autorun, "--levels", str(args.levels), "--seed", str(seed), "--skill", args.skill,
             "--report-every", str(args.every), "--data-dir", data],
            capture_output=True, text=True, env=env, check=False)

    reports = []
    errors = []
    for line in done.stderr.splitlines():
        if line.startswith("soak: "):
            print(line)
            reports.append(dict(pair.split("=", 1) for pair in line[len("soak: "):].split()))
        elif line.startswith("error: "):
            errors.append(line)
            print(line)
    outcomes = [l.split(",") for l in done.stdout.splitlines()[1:] if l]
    wins = sum(o[4] == "win" for o in outcomes)
    print(f"soak: {len(outcomes)} levels played, {wins} won")

    problems = []
    if done.returncode not in (0, 3):
        problems.append(f"brindle-autorun exited with {done.returncode}: {done.stderr.strip()[-600:]}")
    if errors:
        problems.append(f"{len(errors)} errors logged")
    if len(outcomes) != args.levels:
        problems.append(f"{len(outcomes)} of {args.levels} levels played")
    if len(reports) >= 2:
        first = reports[0]
        rss = [int(r["rss_kb"]) for r in reports]
        growth = max(rss[1:]) - rss[0]
        print(f"soak: resident memory {rss[0]} kB after {first['levels']} levels, at most {max(rss)} kB "
              f"({growth:+d} kB)")
        if not args.no_rss_check and growth > args.rss_slack_kb:
            problems.append(f"resident memory grew by {growth} kB after the first report (bound {args.rss_slack_kb})")
        for key in ("objects", "timers", "timer_pool", "effects"):
            values = [int(r[key]) for r in reports]
            # A level's own objects come and go; what stays must not pile up level after level.
            if max(values[1:]) > 2 * values[0] + 64:
                problems.append(f"{key} grew from {values[0]} to {max(values)}")
    elif args.levels >= 2 * args.every:
        problems.append("fewer than two reports")
    for p in problems:
        print(f"soak: FAILED: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
