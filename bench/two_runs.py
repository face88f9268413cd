#!/usr/bin/env python3
"""Starts two programs on one BBS home at nearly the same moment, again and again, and checks
that no file is lost and that the two never work at once.

  conv12to13  pairs of `conv12to13` (keys "Y" through a pipe) on a copy of the release 1.2
              sample: afterwards the release 1.2 USER.LST bytes must be somewhere in the tree
              (in place or in BACKUP\\CONV1213.nnn).
  tvsetup     pairs of TVSETUP "[1] Initialize BBS" on a home holding SysOp files (WELCOME.ANS,
              MAIN.MNU, NEWS.MSG and others): afterwards each one's bytes must be somewhere in
              the tree.

The second program of a pair starts a random 0-80 ms after the first. Of the two, one does the
work and the other is refused with exit code 75 (another program is working on the home) or
runs after the first has ended: it then finds the first one's work (conv12to13 a converted
installation, TVSETUP an existing one, whose "Proceed? " it declines). Prints the counts of
pairs, refusals, second runs, losses and overlaps; exits 1 on any loss or overlap.

Usage: bench/two_runs.py <build dir> [--pairs N] [conv12to13] [tvsetup]
(the build dir holds samples/, from `make samples` or its `samples` target; TMPDIR: where the
drives are made)
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

LOCKED = 75


def tree_bytes(root):
    """Every file's bytes under root."""
    found = []
    for folder, _, files in os.walk(root):
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                found.append(f.read())
    return found


def run_pair(program, home, env, keys):
    """Both runs' (exit code, output, error), the second started 0-80 ms after the first."""
    runs = []
    for i in range(2):
        if i == 1:
            time.sleep(random.uniform(0, 0.080))
        p = subprocess.Popen([program], cwd=home, env=env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0)
        try:
            p.stdin.write(keys)
            p.stdin.close()
        except BrokenPipeError:  # refused before it read a key
            pass
        p.stdin = None
        runs.append(p)
    results = []
    for p in runs:
        out, err = p.communicate()
        results.append((p.returncode, out.decode("latin-1"), err.decode("latin-1")))
    return results


class Counts:
    def __init__(self, name):
        self.name, self.pairs, self.refused, self.after, self.losses, self.overlaps = \
            name, 0, 0, 0, 0, 0

    def line(self):
        return (f"{self.name}: {self.pairs} pairs, {self.refused} refused with {LOCKED}, "
                f"{self.after} ran after the other, {self.losses} losses, "
                f"{self.overlaps} overlaps")


def judge(counts, results, did_work, found_work, kept, detail):
    """One pair: exactly one run did the work; the other was refused or found that work."""
    counts.pairs += 1
    workers = [r for r in results if did_work(r)]
    others = [r for r in results if not did_work(r)]
    if not kept:
        counts.losses += 1
        print(f"pair {counts.pairs}: a file is lost; {detail}", file=sys.stderr)
    if len(workers) != 1:
        counts.overlaps += 1
        print(f"pair {counts.pairs}: {len(workers)} runs did the work: {results}",
              file=sys.stderr)
        return
    code, out, err = others[0]
    if code == LOCKED and "is working on C:\\BBS; nothing has been changed." in err:
        counts.refused += 1
    elif code != LOCKED and found_work(others[0]):
        counts.after += 1
    else:
        counts.overlaps += 1
        print(f"pair {counts.pairs}: the other run: {others[0]}", file=sys.stderr)


def conv12to13_pairs(build, pairs, scratch):
    program = os.path.join(build, "src", "convert", "conv12to13")
    sample = os.path.join(build, "samples", "release-1.2")
    with open(os.path.join(sample, "BBS", "GFILES", "USER.LST"), "rb") as f:
        users = f.read()
    counts = Counts("conv12to13")
    for _ in range(pairs):
        root = os.path.join(scratch, "conv12to13")
        shutil.rmtree(root, ignore_errors=True)
        shutil.copytree(sample, root)
        env = dict(os.environ, TORVA_DRIVE_C=root)
        results = run_pair(program, os.path.join(root, "BBS"), env, b"Y")
        judge(counts, results,
              did_work=lambda r: r[0] == 0 and "Conversion complete." in r[1],
              found_work=lambda r: "Conversion complete." not in r[1],
              kept=users in tree_bytes(root),
              detail="the release 1.2 USER.LST is nowhere in the tree")
    return counts


SYSOP_FILES = ["WELCOME.ANS", "MAIN.MNU", "NEWS.MSG", "LOGON.ANS", "TRANSFER.MNU", "SYSOP.CFG",
               "COMPUTER.TXT", "UPLOADS.DIR"]


def tvsetup_pairs(build, pairs, scratch):
    program = os.path.join(build, "src", "setup", "TVSETUP")
    counts = Counts("TVSETUP")
    for n in range(pairs):
        root = os.path.join(scratch, "tvsetup")
        shutil.rmtree(root, ignore_errors=True)
        home = os.path.join(root, "BBS")
        os.makedirs(home)
        contents = {}
        for name in SYSOP_FILES:
            contents[name] = f"{name} of pair {n}: ".encode() + os.urandom(2000)
            with open(os.path.join(home, name), "wb") as f:
                f.write(contents[name])
        env = dict(os.environ, TORVA_DRIVE_C=root)
        results = run_pair(program, home, env, b"1" + b"\r" * 9)
        found = tree_bytes(root)
        lost = [name for name, data in contents.items() if data not in found]
        judge(counts, results,
              did_work=lambda r: r[0] == 0 and "initialized successfully" in r[1],
              found_work=lambda r: "Proceed? " in r[1],
              kept=not lost, detail="lost: " + ", ".join(lost))
    return counts


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 64
    build, rest = os.path.abspath(args[0]), args[1:]
    pairs = 100
    if "--pairs" in rest:
        at = rest.index("--pairs")
        pairs = int(rest[at + 1])
        del rest[at:at + 2]
    kinds = rest or ["conv12to13", "tvsetup"]
    scratch = tempfile.mkdtemp(prefix="torva-two-runs-")
    try:
        all_counts = []
        for kind in kinds:
            run = {"conv12to13": conv12to13_pairs, "tvsetup": tvsetup_pairs}[kind]
            counts = run(build, pairs, scratch)
            print(counts.line(), flush=True)
            all_counts.append(counts)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if any(c.losses or c.overlaps for c in all_counts) else 0


if __name__ == "__main__":
    sys.exit(main())
