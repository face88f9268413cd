#!/usr/bin/env python3
"""Runs two builds of the five programs on the same generated installations and compares what
they leave: every file and directory byte for byte, the exit code, standard output and standard
error.

    tests/convert/compare_with_baseline.py BASELINE_BIN NEW_BIN [--seeds N]

Each BIN folder holds TVSETUP, tgconv, conv10to12, conv11to12 and conv12to13. Both runs of a
case start from the same copy at the same host path, so the paths the programs print agree.
Two differences are expected and accepted: conv12to13 stores each exchanged name as a text cut
to its 36 characters, so a length byte above 36 comes out as 36 where the older build carried it
on; a conversion declined with "N" ends with the line "Nothing has been changed." that the
older build did not write; a failure report's host-path note names where the drive came
from (", drive C: from TORVA_DRIVE_C"); and TVSETUP's second banner row names the drives.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

PROGRAMS = ["TVSETUP", "tgconv", "conv10to12", "conv11to12", "conv12to13"]
USER = 893
DECLINED = b"Nothing has been changed.\n"


def put_text(record, offset, text):
    record[offset] = len(text)
    record[offset + 1:offset + 1 + len(text)] = text.encode("latin-1")


def rand(rng, n):
    return bytearray(rng.getrandbits(8) for _ in range(n))


class Case:
    def __init__(self, name, program, keys, files, dirs=()):
        self.name, self.program, self.keys = name, program, keys
        self.files = files  # path under the drive -> bytes
        self.dirs = dirs
        self.read_only = []  # paths under the drive without write permission


def release12(rng, name, program, users=3, protocols=2, extra=b"", strings=1):
    files = {}
    status = rand(rng, 6349)
    put_text(status, 1000, "C:\\BBS\\GFILES\\")
    put_text(status, 1480, "C:\\BBS\\TEMP\\")
    files["BBS/STATUS.DAT"] = bytes(status)
    files["BBS/GFILES/STRING.DAT"] = bytes(rand(rng, 3647 * strings))
    files["BBS/GFILES/POLIST.DAT"] = bytes(rand(rng, 768 * protocols)) + extra
    files["BBS/GFILES/USER.LST"] = bytes(rand(rng, USER * users)) + extra
    return Case(name, program, b"Y", files, ["BBS/GFILES"])


def release12_to_13(rng, name, users=4, nodes=b"12", tail=b""):
    files = {}
    stuff = rand(rng, 6349)
    put_text(stuff, 1000, "C:\\BBS\\GFILES\\")
    put_text(stuff, 1480, "C:\\BBS\\TEMP\\")
    files["BBS/STUFF.DAT"] = bytes(stuff)
    files["BBS/GFILES/nodes.dat"] = b"".join(bytes([c, rng.getrandbits(8)]) for c in nodes)
    files["BBS/GFILES/user.lst"] = bytes(rand(rng, USER * users)) + tail
    dirs = ["BBS/GFILES", "BBS/TEMP"]
    for n in "1234":
        dirs.append("BBS/TEMP/" + n)
        for c in nodes:
            if chr(c).isalnum():
                dirs.append("BBS/TEMP/%s/%s" % (n, chr(c)))
    if nodes:
        files["BBS/TEMP/3/%s/KEEP.TXT" % chr(nodes[0])] = b"kept"
    return Case(name, "conv12to13", b"Y", files, dirs)


def telegard(rng, name, node, users=3, events=2, extra=b""):
    files = {}
    status = rand(rng, 5666)
    put_text(status, 0, "C:\\BBS\\GFILES\\")
    files["BBS/STATUS.DAT"] = bytes(status) + extra
    files["BBS/GFILES/MODEM.DAT"] = bytes(rand(rng, 242))
    files["BBS/GFILES/EVENTS.DAT"] = bytes(rand(rng, 63 * events)) + extra[:40]
    files["BBS/GFILES/USER.LST"] = bytes(rand(rng, USER * users)) + extra[:100]
    files["BBS/GFILES/STRING.DAT"] = bytes(rand(rng, 3647))
    files["BBS/GFILES/POLIST.DAT"] = bytes(rand(rng, 768 * 2))
    return Case(name, "tgconv", b"Y" + node.encode() + b"\r", files, ["BBS/GFILES"])


def tvsetup(name, keys, with_stuff=False):
    files = {
        "BBS/WELCOME.ANS": b"\x1b[0mwelcome" * 50,
        "BBS/MAIN.MNU": b"menu" * 30,
        "BBS/OLD.DIR": b"o" * 146,
        "BBS/LOGOFF.MSG": b"bye",
        "BBS/COMPUTER.TXT": b"IBM\r\n",
    }
    if with_stuff:
        files["BBS/STUFF.DAT"] = b"s" * 6349
    return Case(name, "TVSETUP", keys, files, ["BBS"])


def cases(seeds):
    enter = b"\r"
    out = [
        tvsetup("tvsetup-initialize", b"1" + enter * 9),
        tvsetup("tvsetup-recreate", b"2" + enter * 9),
        tvsetup("tvsetup-initialize-over", b"1y" + enter * 9, with_stuff=True),
        tvsetup("tvsetup-declined", b"1n", with_stuff=True),
        tvsetup("tvsetup-exit", b"3"),
    ]
    for seed in range(seeds):
        rng = random.Random(seed)
        out += [
            release12(rng, "conv10to12-%d" % seed, "conv10to12", users=1 + seed % 5,
                      protocols=seed % 4, extra=bytes(seed % 3 * 7), strings=1 + seed % 2),
            release12(rng, "conv11to12-%d" % seed, "conv11to12", users=1 + seed % 4,
                      protocols=(seed + 1) % 4, extra=bytes(seed % 2 * 300)),
            release12_to_13(rng, "conv12to13-%d" % seed, users=1 + seed % 6,
                            nodes=b"12A" if seed % 2 else b"3\x01",
                            tail=bytes(rand(rng, seed % 3 * 100))),
            telegard(rng, "tgconv-%d" % seed, ["1", "", "12"][seed % 3], users=seed % 4,
                     events=seed % 3, extra=bytes(rand(rng, seed % 2 * 900))),
        ]
    rng = random.Random(1000)
    # Ends that stop a run: a declined run, missing and short files, too many protocols.
    c = release12(rng, "conv10to12-declined", "conv10to12"); c.keys = b"qN"; out.append(c)
    c = release12(rng, "conv11to12-no-status", "conv11to12"); del c.files["BBS/STATUS.DAT"]
    out.append(c)
    c = release12(rng, "conv10to12-empty-users", "conv10to12", users=0); out.append(c)
    c = release12(rng, "conv11to12-51-protocols", "conv11to12", protocols=51); out.append(c)
    c = release12(rng, "conv10to12-short-status", "conv10to12")
    c.files["BBS/STATUS.DAT"] = c.files["BBS/STATUS.DAT"][:6000]; out.append(c)
    c = release12_to_13(rng, "conv12to13-short-stuff")
    c.files["BBS/STUFF.DAT"] = c.files["BBS/STUFF.DAT"][:6348]; out.append(c)
    c = release12(rng, "conv11to12-short-strings", "conv11to12")
    c.files["BBS/GFILES/STRING.DAT"] = c.files["BBS/GFILES/STRING.DAT"][:100]; out.append(c)
    c = telegard(rng, "tgconv-short-modem", "1")
    c.files["BBS/GFILES/MODEM.DAT"] = c.files["BBS/GFILES/MODEM.DAT"][:241]; out.append(c)
    c = telegard(rng, "tgconv-longer-status", "4", extra=bytes(rand(rng, 2000)))
    out.append(c)
    c = release12(rng, "conv11to12-read-only-users", "conv11to12")
    c.read_only = ["BBS/GFILES/USER.LST"]; out.append(c)
    c = release12_to_13(rng, "conv12to13-read-only-users")
    c.read_only = ["BBS/GFILES/user.lst"]; out.append(c)
    c = telegard(rng, "tgconv-read-only-events", "1")
    c.read_only = ["BBS/GFILES/EVENTS.DAT"]; out.append(c)
    c = release12(rng, "conv10to12-stuff-there", "conv10to12")
    c.files["BBS/STUFF.DAT"] = b"x" * 6349; out.append(c)
    c = release12_to_13(rng, "conv12to13-no-nodes"); del c.files["BBS/GFILES/nodes.dat"]
    out.append(c)
    c = release12_to_13(rng, "conv12to13-empty-users", users=0); out.append(c)
    c = release12_to_13(rng, "conv12to13-empty-nodes", nodes=b""); out.append(c)
    c = telegard(rng, "tgconv-short-status", "1")
    c.files["BBS/STATUS.DAT"] = c.files["BBS/STATUS.DAT"][:5000]; out.append(c)
    c = telegard(rng, "tgconv-no-events", "2"); del c.files["BBS/GFILES/EVENTS.DAT"]
    out.append(c)
    c = telegard(rng, "tgconv-empty-users", "3", users=0); out.append(c)
    c = telegard(rng, "tgconv-same-modem", ""); out.append(c)
    return out


def build(root, case):
    if os.path.exists(root):
        for dirpath, _, filenames in os.walk(root):
            for f in filenames:
                os.chmod(os.path.join(dirpath, f), 0o644)
        shutil.rmtree(root)
    os.makedirs(root + "/BBS")
    for d in case.dirs:
        os.makedirs(os.path.join(root, d), exist_ok=True)
    for path, data in case.files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
    for path in case.read_only:
        os.chmod(os.path.join(root, path), 0o444)


def tree(root):
    out = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for d in dirnames:
            out[os.path.relpath(os.path.join(dirpath, d), root)] = "<dir>"
        for f in filenames:
            p = os.path.join(dirpath, f)
            with open(p, "rb") as fh:
                out[os.path.relpath(p, root)] = fh.read()
    return out


FAKETIME = shutil.which("faketime")


def run(bin_dir, root, case):
    build(root, case)
    env = dict(os.environ, TORVA_DRIVE_C=root, TERM="dumb", TORVA_DOSBOX_CONF="")
    command = [os.path.join(bin_dir, case.program)]
    if FAKETIME:
        command = [FAKETIME, "2026-12-23 12:00:00"] + command
    p = subprocess.run(command, cwd=root + "/BBS", input=case.keys, capture_output=True, env=env,
                       timeout=60)
    return p.returncode, p.stdout, p.stderr, tree(root)


def names_cut(old, new):
    """Whether `new` is `old` with every user record's two name length bytes cut to 36."""
    if len(old) != len(new):
        return False
    expected = bytearray(old)
    for start in range(0, len(old) - USER + 1, USER):
        for offset in (0, 37):
            expected[start + offset] = min(expected[start + offset], 36)
    return bytes(expected) == new


def is_journal_addition(path):
    """What a run adds beside its backup on purpose: the run journal in a conversion's backup
    folder, and TVSETUP's own backup folder of an existing installation."""
    parts = path.split(os.sep)
    return (len(parts) >= 2 and parts[-1] == "JOURNAL.TXT" and "BACKUP" in parts) or (
        "BACKUP" in parts and any(p.startswith("TVSETUP.") for p in parts))


# A failure report's host-path note now says where the drive's folder came from, and TVSETUP's
# second banner row which drives there are.
DRIVE_ORIGIN = re.compile(rb", drive [A-Z]: from TORVA_DRIVE_[A-Z]")
BANNER_ROW = re.compile(rb"^( {9})Drives: [^\n]*", re.M)
OLD_BANNER_ROW = rb"\1Data files written byte for byte as the BBS reads them"


def compare(case, base, new):
    faults = []
    for what, a, b in zip(("exit code", "stdout", "stderr"), base[:3], new[:3]):
        if what == "stdout" and b == a + DECLINED:
            continue
        if what == "stdout" and case.program == "TVSETUP":
            b = BANNER_ROW.sub(OLD_BANNER_ROW, b, count=1)
        if what == "stderr" and DRIVE_ORIGIN.sub(b"", b) == a:
            continue
        if a != b:
            faults.append("%s differs: %r / %r" % (what, a[-300:] if what != "exit code" else a,
                                                  b[-300:] if what != "exit code" else b))
    accepted = 0
    for path in sorted(set(base[3]) | set(new[3])):
        a, b = base[3].get(path), new[3].get(path)
        if a == b:
            continue
        if a is None and is_journal_addition(path):
            continue
        if (case.program == "conv12to13" and path.lower().endswith("user.lst")
                and "BACKUP" not in path and a is not None and b is not None and names_cut(a, b)):
            accepted += 1
            continue
        faults.append("%s: %s" % (path, "missing" if b is None else "extra" if a is None else
                                  "bytes differ"))
    return faults, accepted


def main():
    args = sys.argv[1:]
    seeds = 12
    if "--seeds" in args:
        at = args.index("--seeds")
        seeds = int(args[at + 1])
        del args[at:at + 2]
    base_bin, new_bin = (os.path.abspath(a) for a in args)
    work = tempfile.mkdtemp(prefix="torva-compare-")
    root = os.path.join(work, "C")
    all_cases = cases(seeds)
    failed = accepted = 0
    for case in all_cases:
        # Without a fixed clock, TVSETUP writes the time of day: a pair of runs on either side of
        # a clock tick is run again.
        for attempt in range(1 if FAKETIME or case.program != "TVSETUP" else 3):
            base = run(base_bin, root, case)
            new = run(new_bin, root, case)
            faults, cut = compare(case, base, new)
            if not faults:
                break
        accepted += cut
        if faults:
            failed += 1
            print("DIFFERENT %s (exit %d)" % (case.name, new[0]))
            for f in faults:
                print("    " + f)
    build(root, Case("", "", b"", {}))
    shutil.rmtree(work)
    print("clock: %s" % ("fixed by faketime" if FAKETIME else "the host's (TVSETUP runs again "
                                                        "when a clock tick falls between a pair)"))
    print("%d installations, %d identical, %d different; %d user files differ only in name "
          "lengths cut to 36" % (len(all_cases), len(all_cases) - failed, failed, accepted))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
