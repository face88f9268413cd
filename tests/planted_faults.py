#!/usr/bin/env python3
"""Plants known faults in a copy of the source tree, one at a time, and runs the whole suite on
each: every fault must make at least one test fail. A fault no test sees is a promise of the
programs that has lost its test.

    tests/planted_faults.py [--build DIR] [--jobs N] [NAME_PART ...]

The copy and its build (optimised, with the fault points) live in DIR (build/planted); the
working tree is never changed. With NAME_PARTs, only the faults whose names hold one of them.
A fault whose lines are no longer in the code is reported as such, so that the list follows the
code when it changes. Exit code 0 when every fault planted was seen, 1 otherwise.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

# (name, file, the code as it is, the code with the fault)
FAULTS = [
    ("a move's copy not synced before its source goes", "src/setup/file_moves.cpp",
     "            if (code == 0) code = platform::sync_file(copy);\n", ""),
    ("many moves' copies not synced", "src/setup/file_moves.cpp",
     "platform::sync_file_system(directory); code != 0)", "0; code != 0)"),
    ("the folder the moves filled not synced", "src/setup/file_moves.cpp",
     "    if (const int code = platform::sync_directory(directory); code != 0)\n"
     "        platform::fail_file_operation(\"write\", directory, code);\n", ""),
    ("a failed sync of the folder the moves left ignored", "src/setup/file_moves.cpp",
     "        if (const int code = platform::sync_directory(folder); code != 0)\n"
     "            platform::fail_file_operation(\"write\", folder, code);\n",
     "        (void)platform::sync_directory(folder);\n"),
    ("the check of POLIST.DAT's work file skipped", "src/convert/frame.cpp",
     "    df::check_replaceable(data_file_name(system, \"POLIST.DAT\"));\n", ""),
    ("a work file not synced before it takes its data file's name",
     "src/datafiles/file_replacement.cpp",
     "    if (const int code = pf::sync_file(file_); code != 0) fail(\"write\", code);\n", ""),
    ("the directory of a replaced data file not synced", "src/datafiles/file_replacement.cpp",
     "    if (const int code = pf::sync_parent_directory(target_); code != 0)\n"
     "        pf::fail_file_operation(\"write\", pf::parent_directory(target_), code);\n", ""),
    ("no directory ever synced", "src/platform/durable.cpp",
     "if (::fsync(fd) != 0 && errno != EINVAL)", "if (false)"),
    ("the journal not synced", "src/installation/journal.cpp",
     "    if (const int code = pf::sync_file(file); code != 0) return code;\n", ""),
    ("a copy kept in the backup not synced", "src/installation/backup.cpp",
     "    if (const int code = pf::sync_file(out); code != 0) return {code, \"write\", to};\n", ""),
    ("the backup folder not synced before it takes its name", "src/installation/backup.cpp",
     "    if (const int code = pf::sync_directory(work.inner_folder); code != 0)\n"
     "        fail_backup(work, \"write\", work.inner_folder, code);\n", ""),
    ("the backup folder's new name not synced", "src/installation/backup.cpp",
     "if (const int code = pf::sync_parent_directory(to); code != 0) {",
     "if (const int code = 0; code != 0) {"),
    ("a roll-back's failed syncs ignored", "src/installation/rollback.cpp",
     "    if (pf::sync_parent_directory(name) != 0)\n",
     "    if (pf::sync_parent_directory(name) != 0 && false)\n"),
    ("ENOTDIR taken for a missing file", "src/platform/dos_fs.cpp",
     "    case ENOENT:\n        return dos_error::file_not_found;\n    case ENOTDIR:\n",
     "    case ENOENT:\n    case ENOTDIR:\n        return dos_error::file_not_found;\n"),
    ("free space counted with the blocks kept for root", "src/platform/dos_fs.cpp",
     "vfs.f_bavail", "vfs.f_bfree"),
    ("read-only by the owner's write bit alone", "src/platform/dos_fs.cpp",
     "(st.st.st_mode & 0222) == 0", "(st.st.st_mode & 0200) == 0"),
    ("backup folder number 999 never used", "src/installation/backup.cpp",
     "if (next > 999)", "if (next > 998)"),
    ("a skipped node character's line of 79 characters split", "src/convert/release13.cpp",
     "path.size() <= 79", "path.size() < 79"),
    ("the moves' copies named by a cut at the last dot, the plan's by the work-name rule",
     "src/setup/file_moves.cpp",
     "    const std::string work = platform::work_path(destination);\n",
     "    const std::string work =\n"
     "        std::string(destination.substr(0, destination.rfind('.'))) + \".$$$\";\n"),
    ("leftover work files not looked for in AFILES and MENUS", "src/installation/release.cpp",
     "    if (report.system)\n", "    if (false && report.system)\n"),
    ("a file whose name is no 8.3 name kept under that name", "src/installation/backup.cpp",
     "return !pf::valid_83_name(candidate) || !is_kept_name(candidate) ||",
     "return !is_kept_name(candidate) ||"),
    ("a FINISHED line the disk did not keep left in the journal", "src/installation/journal.cpp",
     "    if (const int code = pf::sync_file(file); code != 0) {\n"
     "        (void)pf::truncate_file(file, size);\n",
     "    if (const int code = pf::sync_file(file); code != 0) {\n"),
    ("a journal cut short not held to what was on the disk before it",
     "src/installation/run_journals.cpp",
     "    if (journal.state == RunState::ready) return there_before(folder, reading);\n",
     "    (void)&there_before;\n"),
    ("a journal in another program's folder acted on", "src/installation/run_journals.cpp",
     "        if (known->folder_base != base)\n", "        if (false)\n"),
    ("an undo begun before its kept files are checked", "src/installation/transaction.cpp",
     "    if (const auto problems = kept_files_not_as_kept(target->folder, journal); "
     "!problems.empty()) {\n",
     "    if (const auto problems = std::vector<std::string>{}; !problems.empty()) {\n"),
    ("a long name put back as DOS cuts it", "src/installation/rollback.cpp",
     "pf::NewName::as_named", "pf::NewName::as_dos_makes_it"),
    ("files the BBS put in a run's directory make the undo fail", "src/installation/rollback.cpp",
     "    if (!entries.empty()) {\n", "    if (false) {\n"),
    ("conv12to13 without its TEMP folder makes no work directory", "src/convert/release13.cpp",
     "    make_directory_quietly(temp);\n", ""),
    ("a directory put back with the set-id bits its journal asks for", "src/platform/durable.cpp",
     "static_cast<mode_t>(mode & 0777u)", "static_cast<mode_t>(mode & 07777u)"),
    ("two replacements pending under one work name", "src/datafiles/file_replacement.cpp",
     "if (pf::full_path(pending) == full_work)", "if (pf::full_path(pending) == full_work && false)"),
]


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True)


def failed_tests(ctest_output):
    parts = ctest_output.split("The following tests FAILED:")
    if len(parts) < 2:
        return []
    return [re.sub(r"\s+#.*", "", m.group(1))
            for m in re.finditer(r"^\s*\d+ - (.+?) \(([^)]*)\)\s*$", parts[1], re.M)
            if m.group(2) not in ("Skipped", "Not Run")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build/planted")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("only", nargs="*")
    args = parser.parse_args()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    work = os.path.abspath(os.path.join(top, args.build))
    source, build = os.path.join(work, "src"), os.path.join(work, "build")

    # The tracked files as they are in the working tree. Only those that differ are written, with
    # the time of writing, so that a second run rebuilds what changed and nothing built from a
    # planted fault (a run cut short) can look newer than the code.
    tracked = run(["git", "ls-files", "-z"], top).stdout.split("\0")
    for name in filter(None, tracked):
        origin, target = os.path.join(top, name), os.path.join(source, name)
        if not os.path.isfile(origin):
            continue
        with open(origin, "rb") as f:
            wanted = f.read()
        if os.path.isfile(target):
            with open(target, "rb") as f:
                if f.read() == wanted:
                    continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(wanted)
        shutil.copymode(origin, target)
    jobs = str(args.jobs)
    configured = run(["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                      "-DTORVA_FAULT_POINTS=ON"], top)
    if configured.returncode != 0:
        sys.exit(configured.stdout + configured.stderr)

    def build_and_test():
        built = run(["cmake", "--build", build, "-j", jobs], top)
        if built.returncode != 0:
            return None, built.stdout[-3000:] + built.stderr[-3000:]
        tested = run(["ctest", "--test-dir", build, "-j", jobs], top)
        return tested, ""

    tested, why = build_and_test()
    if tested is None or tested.returncode != 0:
        sys.exit("the suite does not pass without a planted fault:\n" +
                 (why or "\n".join(failed_tests(tested.stdout))))

    unseen = 0
    for name, path, code, fault in FAULTS:
        if args.only and not any(part in name for part in args.only):
            continue
        file = os.path.join(source, path)
        with open(file) as f:
            text = f.read()
        if text.count(code) != 1:
            print(f"NOT PLANTED  {name}: its code is not in {path} once")
            unseen += 1
            continue
        with open(file, "w") as f:
            f.write(text.replace(code, fault))
        try:
            tested, why = build_and_test()
        finally:
            with open(file, "w") as f:
                f.write(text)
        if tested is None:
            print(f"NOT PLANTED  {name}: the build failed\n{why}")
            unseen += 1
            continue
        failed = failed_tests(tested.stdout)
        if failed:
            shown = ", ".join(failed[:3]) + (f" and {len(failed) - 3} more" if len(failed) > 3
                                             else "")
            print(f"seen         {name}: {shown}", flush=True)
        else:
            print(f"UNSEEN       {name}", flush=True)
            unseen += 1
    # The copy's build as the code is, for the next run.
    run(["cmake", "--build", build, "-j", jobs], top)
    sys.exit(1 if unseen else 0)


if __name__ == "__main__":
    main()
