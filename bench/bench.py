#!/usr/bin/env python3
"""Times the programs against standard tools doing the same work on the same disk.

  moves        TVSETUP's "[1] Initialize BBS" moving N files of 10-100 KB (*.ANS, *.MNU, *.DIR)
               against `cp -p` of the same files into the same three directories, one
               `sync -f` and `rm` of the sources; N = 200, 2000 and 4000.
  conversions  tgconv and conv12to13 on 32,767 and 1,200,000 users against
               `dd bs=1M conv=fsync` of the user file.

Each pair runs alternately, ROUNDS times (default 5), after a `sync`; the figures are the
medians of the wall-clock times, their ratio, the medians of the processor time (user and
system) of either side, which the load of a shared machine changes less, and the program's peak
resident memory.

Usage: bench/bench.py <build dir> [moves] [conversions]   (TMPDIR: where the drive is made)
"""

import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROUNDS = int(os.environ.get("ROUNDS", "5"))


def timed(argv, cwd, env=None, stdin_bytes=b""):
    """Wall-clock seconds, peak resident memory (KiB) and processor seconds (user and system)
    of one run; fails on a non-zero exit.

    Programs and references alike run under GNU time, which measures the memory: a child of
    this interpreter would count the interpreter's own memory, which it has until it starts
    the program."""
    memory_file = tempfile.NamedTemporaryFile(prefix="torva-bench-rss-", delete=False).name
    argv = ["/usr/bin/time", "-f", "%M %U %S", "-o", memory_file] + argv
    read_end, write_end = os.pipe()
    os.write(write_end, stdin_bytes)
    os.close(write_end)
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.chdir(cwd)
        os.dup2(read_end, 0)
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.execvpe(argv[0], argv, env if env is not None else os.environ)
    os.close(read_end)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} in {cwd} ended with {os.waitstatus_to_exitcode(status)}")
    with open(memory_file) as measured:
        peak, user, system = measured.read().split()[-3:]
    os.unlink(memory_file)
    return elapsed, int(peak), float(user) + float(system)


class Medians:
    """What alternate() measured of a program and its reference."""

    def __init__(self, program_runs, reference_runs):
        self.program = statistics.median(run[0] for run in program_runs)
        self.reference = statistics.median(run[0] for run in reference_runs)
        self.program_cpu = statistics.median(run[2] for run in program_runs)
        self.reference_cpu = statistics.median(run[2] for run in reference_runs)
        self.peak = max(run[1] for run in program_runs)

    def cells(self):
        """The table cells: both times, their ratio, both processor times, peak memory."""
        return (f"{self.program:.2f} s | {self.reference:.2f} s | "
                f"{self.program / self.reference:.2f} | {self.program_cpu:.2f} s | "
                f"{self.reference_cpu:.2f} s | {self.peak / 1024:.1f} MiB")


def alternate(prepare, program, reference):
    """Runs program and reference in turn, each after prepare() and a sync; medians."""
    program_runs, reference_runs = [], []
    for _ in range(ROUNDS):
        for which in ("program", "reference"):
            prepare()
            os.sync()
            (program_runs if which == "program" else reference_runs).append(
                program() if which == "program" else reference())
    return Medians(program_runs, reference_runs)


def write_random(path, size, rng):
    with open(path, "wb") as out:
        out.write(rng.randbytes(size))


# ---- Moves --------------------------------------------------------------------------------

MOVE_KINDS = (("ANS", "AFILES"), ("MNU", "MENUS"), ("DIR", "GFILES"))


def bench_moves(build, drive, counts=(200, 2000, 4000)):
    tvsetup = os.path.join(build, "src/setup/TVSETUP")
    rng = random.Random(1)
    rows = []
    for count in counts:
        pristine = os.path.join(drive, f"files{count}")
        os.makedirs(pristine)
        total = 0
        for i in range(count):
            extension = MOVE_KINDS[i % 3][0]
            size = rng.randint(10 * 1024, 100 * 1024)
            total += size
            write_random(os.path.join(pristine, f"F{i:05d}.{extension}"), size, rng)
        home = os.path.join(drive, "BBS")

        def prepare():
            shutil.rmtree(home, ignore_errors=True)
            shutil.copytree(pristine, home, copy_function=shutil.copy2)

        def program():
            env = dict(os.environ, TORVA_DRIVE_C=drive)
            result = timed([tvsetup], home, env, b"1" + b"\r" * 9)
            moved = sum(len(os.listdir(os.path.join(home, d))) for _, d in MOVE_KINDS)
            if moved < count:
                sys.exit(f"TVSETUP moved {moved} of {count} files")
            return result

        def reference():
            script = "mkdir -p AFILES MENUS GFILES && " + " && ".join(
                f"cp -p *.{ext} {d}/" for ext, d in MOVE_KINDS
            ) + " && sync -f AFILES && rm -f *.ANS *.MNU *.DIR"
            return timed(["bash", "-c", script], home)

        rows.append((count, total, alternate(prepare, program, reference)))
        shutil.rmtree(pristine)
        shutil.rmtree(home, ignore_errors=True)
    print(f"\nTVSETUP moves (median of {ROUNDS} alternating runs)")
    print("| files | MB | TVSETUP | cp -p + sync -f + rm | ratio | CPU TVSETUP | CPU cp + rm "
          "| peak memory | TVSETUP per file |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for count, total, measured in rows:
        print(f"| {count} | {total / 1e6:.0f} | {measured.cells()} "
              f"| {measured.program / count * 1000:.2f} ms |")


# ---- Conversions --------------------------------------------------------------------------


def counted(text):
    data = text.encode("ascii")
    return bytes([len(data)]) + data


def put(record, offset, data):
    record[offset:offset + len(data)] = data


def release12_home(home, users_file, rng):
    gfiles = os.path.join(home, "GFILES")
    os.makedirs(os.path.join(home, "TEMP"))
    os.makedirs(gfiles)
    stuff = bytearray(6349)
    put(stuff, 1000, counted("C:\\BBS\\GFILES\\"))
    put(stuff, 1480, counted("C:\\BBS\\TEMP\\"))
    with open(os.path.join(home, "STUFF.DAT"), "wb") as out:
        out.write(stuff)
    with open(os.path.join(gfiles, "NODES.DAT"), "wb") as out:
        out.write(b"\x01\x00")
    os.link(users_file, os.path.join(gfiles, "USER.LST"))


def telegard_home(home, users_file, rng):
    gfiles = os.path.join(home, "GFILES")
    os.makedirs(gfiles)
    status = bytearray(rng.randbytes(5666))
    put(status, 0, counted("C:\\BBS\\GFILES\\"))
    with open(os.path.join(home, "STATUS.DAT"), "wb") as out:
        out.write(status)
    for name, size in (("MODEM.DAT", 242), ("EVENTS.DAT", 2 * 63), ("STRING.DAT", 3647),
                       ("POLIST.DAT", 2 * 768)):
        write_random(os.path.join(gfiles, name), size, rng)
    os.link(users_file, os.path.join(gfiles, "USER.LST"))


def bench_conversions(build, drive, user_counts=(32767, 1200000)):
    rng = random.Random(2)
    programs = (
        ("tgconv", os.path.join(build, "src/convert/tgconv"), telegard_home, b"Y1\n"),
        ("conv12to13", os.path.join(build, "src/convert/conv12to13"), release12_home, b"Y"),
    )
    rows = []
    for users in user_counts:
        # The user file is made once; each run gets a hard link to it, which the conversion
        # replaces by a new file and leaves as it was.
        users_file = os.path.join(drive, f"users{users}")
        with open(users_file, "wb") as out:
            for start in range(0, users, 4096):
                out.write(rng.randbytes(893 * min(4096, users - start)))
        for name, program_path, make_home, keys in programs:
            home = os.path.join(drive, "BBS")

            def prepare():
                shutil.rmtree(home, ignore_errors=True)
                make_home(home, users_file, rng)

            def program():
                env = dict(os.environ, TORVA_DRIVE_C=drive)
                return timed([program_path], home, env, keys)

            def reference():
                return timed(["dd", "if=GFILES/USER.LST", "of=GFILES/COPY.LST", "bs=1M",
                              "conv=fsync", "status=none"], home)

            rows.append((name, users, alternate(prepare, program, reference)))
            shutil.rmtree(home, ignore_errors=True)
        os.unlink(users_file)
    print(f"\nConversions (median of {ROUNDS} alternating runs)")
    print("| program | users | MB | program | dd bs=1M conv=fsync | ratio | CPU program | CPU dd "
          "| peak memory |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name, users, measured in rows:
        print(f"| {name} | {users} | {users * 893 / 1e6:.0f} | {measured.cells()} |")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    parts = sys.argv[2:] or ["moves", "conversions"]
    drive = tempfile.mkdtemp(prefix="torva-bench-")
    try:
        if "moves" in parts:
            bench_moves(build, drive)
        if "conversions" in parts:
            bench_conversions(build, drive)
    finally:
        shutil.rmtree(drive, ignore_errors=True)


if __name__ == "__main__":
    main()
