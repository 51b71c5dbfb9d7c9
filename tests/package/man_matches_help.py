#!/usr/bin/env python3
"""The manual page and the tool's --help name the same subcommands and, for each, the same
options, with the same values: every range and default --help gives an option that takes a
value, and the texts a parameter option accepts, stand in the page's entry for it.
Usage: man_matches_help.py CORVALE PAGE.md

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


def help_entries(text):
    """{'--block': 'INT:INT in [1 - 65536] Block size in frames, 1..65536 (default 512)'}: each
    option that takes a value, with its argument and description (which may wrap to the next
    line)."""
    entries, current = {}, None
    for line in text.splitlines():
        m = re.match(r"^  (-[^ ]*) (\S.*)$", line)
        if m:
            names = [n for n in m.group(1).split(",") if n.startswith("--")]
            current = names[-1] if names else None
            if current:
                entries[current] = m.group(2)
        elif current and re.match(r"^ {8,}\S", line):
            entries[current] += " " + line.strip()
        else:
            current = None
    return {name: re.sub(r"\s+", " ", entry) for name, entry in entries.items()}


def page_entries(text):
    """{'--gain': '--gain TEXT : Gain in 5 dB steps: ...'}: each name of a definition term with
    the term and its text, the Markdown emphasis taken out."""
    entries, current = {}, None
    for line in text.splitlines():
        if line.startswith("**-"):
            current = OPTION.findall(line)
            for name in current:
                entries[name] = line
        elif current and line.strip():
            for name in current:
                entries[name] += " " + line.strip()
        else:
            current = None
    return {name: entry.replace("*", "") for name, entry in entries.items()}


def expected_phrases(entry):
    """What the page must say of an option whose --help entry is `entry`."""
    phrases = []
    for low, high in re.findall(r"in \[(\S+) - (\S+)\]", entry) + re.findall(r"(-?[\d.]+)\.\.(-?[\d.]+)", entry):
        phrases.append(f"{low} to {high}")
    m = re.search(r"default (?!:)(.*?)(?: \(([^)]*)\))?(?:\)|$)", entry)
    if m:
        phrases.append(f"default {m.group(2) or m.group(1)}")
    # A parameter option: "Gain: -20dB, -15dB, ... 40dB or a step 0..12; default 4 (0dB)".
    # The accepted texts, less a note on what a bare number means; the last joined by "or".
    m = re.match(r"TEXT [^:]+: (.*?)(?: or a step [^;]*)?(?: \(a number alone[^)]*\))?; default", entry)
    if m:
        texts = m.group(1)
        words = re.fullmatch(r"(.*), 1 or 0", texts)
        if texts.startswith("a number"):
            phrases.append(texts)
        elif words:
            phrases += ["|".join(words.group(1).split(", ")), "1 or 0"]
        elif len(texts.split(", ")) > 5:
            listed = re.sub(r" or (?=[^,]*$)", ", ", texts).split(", ")
            phrases.append(f"{listed[0]} ... {listed[-1]}")
        else:
            phrases.append(texts)
    return list(dict.fromkeys(phrases))


def says(entry, phrase):
    return re.search(r"(?<![\w.-])" + re.escape(phrase) + r"(?![\w])", entry) is not None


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

    # The values: each option's entry in its command's section, else in PARAMETER OPTIONS.
    for sub in sorted(subcommands & commands):
        entries = page_entries(sections.get("PARAMETER OPTIONS", ""))
        entries.update(page_entries(sections[("command", sub)]))
        for name, entry in sorted(help_entries(help_text(tool, sub)).items()):
            for phrase in expected_phrases(entry):
                if name in entries and not says(entries[name], phrase):
                    problems.append(f"corvale {sub} {name}: --help says '{entry}', the manual page does not say '{phrase}'")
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
    for drift, was, now in [("a default", "default 0dB", "default 5dB"), ("a range", "-24 to 24", "-12 to 24"),
                            ("a parameter's texts", "160Hz or 360Hz", "160Hz or 300Hz"), ("a range", "1 to 65536", "1 to 6553")]:
        if was not in page or not compare(tool, page.replace(was, now)):
            print(f"self-check: {drift} changed in the page ('{was}' to '{now}') was not reported")
            return 1
    no_command = re.sub(r"^### demo$", "### demos", page, flags=re.M)
    if not any("demo" in p for p in compare(tool, no_command)):
        print("self-check: a missing subcommand section was not reported")
        return 1
    print(f"manual page and --help agree on {len(help_subcommands(help_text(tool)))} subcommands")
    return 0


if __name__ == "__main__":
    sys.exit(main())
