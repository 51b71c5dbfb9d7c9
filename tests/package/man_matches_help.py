#!/usr/bin/env python3
"""The manual page and the tool's --help name the same subcommands and, for each, the same
options. Usage: man_matches_help.py CORVALE PAGE.md

The page lists a command's options as definition terms (a line starting **-x** or **--xx**)
under "### SUB" in COMMANDS; a command whose section mentions PARAMETER OPTIONS also has that
section's options; the top-level ones are under "# OPTIONS". -h/--help is in every --help and
documented once, at the top."""
import re
import subprocess
import sys

OPTION = re.compile(r"\*\*(--?[A-Za-z0-9][-A-Za-z0-9]*)\*\*")


def help_text(tool, *args):
    run = subprocess.run([tool, *args, "--help"], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{tool} {' '.join(args)} --help failed: {run.stderr}")
    return run.stdout


def help_options(text):
    """Every option name the help shows: the lines '  -j,--jobs INT ...' of any option group."""
    names = set()
    for line in text.splitlines():
        m = re.match(r"^  (-[^ ]*)", line)
        if m:
            names.update(n for n in m.group(1).split(",") if n.startswith("-"))
    return names


def help_subcommands(text):
    section = text.split("Subcommands:", 1)[1] if "Subcommands:" in text else ""
    return {m.group(1) for m in re.finditer(r"^  ([a-z][-a-z0-9]*)\s", section, re.M)}


def page_sections(page):
    """{'OPTIONS': text, 'PARAMETER OPTIONS': text, ..., ('command', 'render'): text}"""
    sections, key, lines, in_commands, fenced = {}, None, [], False, False
    for line in page.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        if not fenced and (line.startswith("# ") or line.startswith("### ")):
            if key is not None:
                sections[key] = "\n".join(lines)
            title = line.lstrip("#").strip()
            if line.startswith("# "):
                in_commands = title == "COMMANDS"
                key = title
            else:
                key = ("command", title) if in_commands else title
            lines = []
        elif not fenced:
            lines.append(line)
    if key is not None:
        sections[key] = "\n".join(lines)
    return sections


def term_options(text):
    names = set()
    for line in text.splitlines():
        if line.startswith("**-"):
            names.update(OPTION.findall(line))
    return names


def compare(tool, page):
    sections = page_sections(page)
    problems = []

    def check(what, in_help, in_page):
        for name in sorted(in_help - in_page):
            problems.append(f"{what}: {name} is in --help but not in the manual page")
        for name in sorted(in_page - in_help):
            problems.append(f"{what}: {name} is in the manual page but not in --help")

    top = help_text(tool)
    check("corvale", help_options(top), term_options(sections.get("OPTIONS", "")))
    commands = {key[1] for key in sections if isinstance(key, tuple)}
    subcommands = help_subcommands(top)
    check("subcommands", subcommands, commands)
    for sub in sorted(subcommands & commands):
        body = sections[("command", sub)]
        documented = term_options(body)
        if "PARAMETER OPTIONS" in body:
            documented |= term_options(sections.get("PARAMETER OPTIONS", ""))
        check(f"corvale {sub}", help_options(help_text(tool, sub)) - {"-h", "--help"}, documented)
    return problems


def main():
    tool, page_path = sys.argv[1:3]
    page = open(page_path, encoding="utf-8").read()
    problems = compare(tool, page)
    for p in problems:
        print(p)
    if problems:
        return 1

    # The comparison itself must notice drift: a page missing one option, and a page naming
    # one the tool does not have, are both reported.
    sections = page_sections(page)
    command = sorted(key for key in sections if isinstance(key, tuple) and term_options(sections[key]))[0]
    option = sorted(term_options(sections[command]))[0]
    dropped = page.replace(f"**{option}**", f"**{option}x**")
    if len(compare(tool, dropped)) < 2:
        print("self-check: a renamed option in the page was not reported both ways")
        return 1
    no_command = re.sub(r"^### demo$", "### demos", page, flags=re.M)
    if not any("demo" in p for p in compare(tool, no_command)):
        print("self-check: a missing subcommand section was not reported")
        return 1
    print(f"manual page and --help agree on {len(help_subcommands(help_text(tool)))} subcommands")
    return 0


if __name__ == "__main__":
    sys.exit(main())
