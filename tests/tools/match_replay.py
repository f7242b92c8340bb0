#!/usr/bin/env python3
"""Runs match-replay on every recorded match as both players and compares each printed line with the
turn's recorded `after`. Usage: match_replay.py MATCH_REPLAY MATCH_FOLDER"""
import concurrent.futures
import glob
import json
import os
import subprocess
import sys


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    files = sorted(glob.glob(os.path.join(folder, "*.json")))
    if not files:
        print("no recorded matches in", folder)
        return 1
    runs = [(path, player) for path in files for player in (1, 2)]
    # Each run plays a whole match frame by frame; a few side by side.
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        results = list(pool.map(lambda run: subprocess.run([tool, run[0], "--player", str(run[1])],
                                                           capture_output=True, text=True), runs))
    failures = 0
    for (path, player), run in zip(runs, results):
        with open(path) as f:
            turns = json.load(f)["turns"]
        name = f"{os.path.basename(path)} as player {player}"
        if run.returncode != 0:
            print(f"{name}: exit {run.returncode}\n{run.stderr[-2000:]}")
            failures += 1
            continue
        lines = run.stdout.splitlines()
        if len(lines) != len(turns):
            print(f"{name}: {len(lines)} lines for {len(turns)} turns")
            failures += 1
            continue
        for number, (line, turn) in enumerate(zip(lines, turns), start=1):
            if json.loads(line) != turn["after"]:
                print(f"{name}, turn {number}:\n  recorded {turn['after']}\n  printed  {line}")
                failures += 1
                break
    print(f"{len(files)} matches, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
