#!/usr/bin/env python3
"""Writes the shipped ConfigurationDefaults.INI: every key that the program's
site defaults reader knows, grouped by section and commented out, so that an
administrator uncomments only what the site needs.

Usage: make_site_defaults_template.py <site_defaults.cpp> <output INI>
The keys are read from the reader's source, so the template never lists a key
the program ignores nor misses one it reads."""
import re
import sys

PAIR = re.compile(r'\(\s*"([A-Z0-9_]+)"\s*,\s*"([A-Z0-9_]+)"')
WORDS = re.compile(r'SetWords\(\s*ini\s*,\s*"([A-Z0-9_]+)"')
WORDS_SECTION = re.compile(r'ini\.Text\(\s*"([A-Z0-9_]+)"\s*,\s*key\s*,\s*words')
RULE = re.compile(r'\{\s*"([A-Z]+)"\s*,\s*(?:true|false)\s*,\s*(?:true|false)\s*,\s*(?:true|false)\s*\}')
NUMBERED = re.compile(r'key\.Format\(\s*"([A-Z]+)%d"')


def main():
    source, output = sys.argv[1], sys.argv[2]
    text = open(source, encoding="utf-8").read()
    sections = {}

    def add(section, key, note=""):
        keys = sections.setdefault(section, [])
        if all(k != key for k, _ in keys):
            keys.append((key, note))

    for section, key in PAIR.findall(text):
        add(section, key)
    word_section = WORDS_SECTION.search(text)
    for key in WORDS.findall(text):
        add(word_section.group(1) if word_section else "DATAENTRY", key, "a list of words")
    for key in RULE.findall(text):
        add("IMAGINGEXTENSIONS", key, "plug-in names, or ALL")
    # Numbered keys: the function that formats them names its section.
    for match in NUMBERED.finditer(text):
        after = re.findall(r'ini\.Text\(\s*"([A-Z0-9_]+)"\s*,\s*key', text[match.start():match.start() + 800])
        if after:
            add(after[0], match.group(1) + "1", "then " + match.group(1) + "2 and so on")

    lines = [
        "; Site defaults of QuillmossKRM, applied before a workstation's initial set-up.",
        "; Every key the program reads is listed here, commented out: remove the ';' in",
        "; front of a key and give it a value to use it. Switches take ENABLE/DISABLE.",
        "",
    ]
    for section in sorted(sections):
        lines.append("[%s]" % section)
        for key, note in sections[section]:
            lines.append(";%s=%s" % (key, ("    ; " + note) if note else ""))
        lines.append("")
    with open(output, "w", encoding="utf-8", newline="\r\n") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
