#!/usr/bin/env python3
"""What people expect of a command-line tool: `corvale` alone shows the usage and fails;
every subcommand's --help ends with an example of that subcommand; a missing --out-dir
folder is made. Usage: cli_conventions.py CORVALE"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def run(tool, *args, cwd=None):
    return subprocess.run([tool, *args], capture_output=True, text=True, cwd=cwd)


def main():
    tool = os.path.abspath(sys.argv[1])
    problems = []

    bare = run(tool)
    subcommands = run(tool, "complete").stdout.split()
    if bare.returncode != 2:
        problems.append(f"corvale alone exits {bare.returncode}, not 2")
    if "Usage: corvale" not in bare.stderr or bare.stdout:
        problems.append("corvale alone does not print its usage on standard error")
    for sub in subcommands:
        if f"\n  {sub} " not in bare.stderr:
            problems.append(f"corvale alone does not list {sub}")

    for sub in subcommands:
        text = run(tool, sub, "--help").stdout
        example = text.split("Example", 1)[1] if "Example" in text else ""
        if f"\n  corvale {sub}" not in example:
            problems.append(f"corvale {sub} --help shows no example of corvale {sub}")

    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, os.path.join(HERE, "make_wav.py"), os.path.join(tmp, "take.wav"), "0.1"],
                       check=True)
        made = run(tool, "render", "--quiet", "--out-dir", "new/deeper", "take.wav", cwd=tmp)
        if made.returncode != 0 or not os.path.isfile(os.path.join(tmp, "new", "deeper", "take.wav")):
            problems.append(f"render --out-dir new/deeper did not make the folder and render into it: {made.stderr}")
        single = run(tool, "render", "--quiet", "take.wav", "take-out.wav", cwd=tmp)
        with open(os.path.join(tmp, "new", "deeper", "take.wav"), "rb") as a, \
             open(os.path.join(tmp, "take-out.wav"), "rb") as b:
            if single.returncode != 0 or a.read() != b.read():
                problems.append("the render into a new folder differs from a single render")

    for p in problems:
        print("FAIL:", p)
    if not problems:
        print(f"usage, {len(subcommands)} examples and --out-dir creation as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
