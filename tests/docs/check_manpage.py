#!/usr/bin/env python3
"""Reads the manual page of halvexfs as man shows it on an 80-column
terminal and holds it to the layout of a manual:

- no line runs over 80 columns;
- the sections a manual has, in order, and DESCRIPTION does not repeat NAME;
- every command the tool's help lists is an entry of COMMANDS, depth first;
- -h, --help is told once, not for every command, and CLI11's "Excludes:"
  notes do not show;
- ENVIRONMENT names every variable of the README's table.

  check_manpage.py HALVEXFS MANPAGE README
"""
import os
import re
import subprocess
import sys

failures = []


def commands(tool):
    """Every command path of the tool's help, depth first."""
    found = []
    stack = [[]]
    while stack:
        path = stack.pop()
        help_text = subprocess.run([tool, *path, '--help'], capture_output=True, text=True,
                                   check=True).stdout
        names = []
        section = None
        for line in help_text.splitlines():
            if re.match(r'^\w[\w ]*:\s*$', line):
                section = line.strip()
            elif section == 'Subcommands:' and re.match(r'^  \S', line):
                names.append(line.split()[0])
        if path:
            found.append(path)
        stack.extend(path + [n] for n in reversed(names))
    return found


def main():
    tool, manpage, readme = sys.argv[1:4]
    env = dict(os.environ, MANWIDTH='80', MAN_KEEP_FORMATTING='0', LC_ALL='C.UTF-8')
    shown = subprocess.run(['man', '-l', manpage], capture_output=True, text=True, env=env,
                           check=True).stdout
    shown = re.sub(r'.\x08', '', shown)
    lines = shown.splitlines()
    for number, line in enumerate(lines, 1):
        if len(line) > 80:
            failures.append('line %d has %d columns: %s' % (number, len(line), line))

    titles = [l for l in lines if re.match(r'^[A-Z][A-Z ]+$', l)]
    wanted = ['NAME', 'SYNOPSIS', 'DESCRIPTION', 'OPTIONS', 'COMMANDS', 'ENVIRONMENT', 'FILES',
              'EXIT STATUS', 'EXAMPLES', 'SEE ALSO']
    if titles != wanted:
        failures.append('sections %s, wanted %s' % (titles, wanted))

    def section(title):
        if title not in lines:
            return []
        start = lines.index(title) + 1
        end = next((i for i in range(start, len(lines)) if lines[i] in wanted), len(lines))
        return lines[start:end]

    name = ' '.join(section('NAME')).split(' - ', 1)[-1].strip()
    if name and name.lower() in ' '.join(section('DESCRIPTION')).lower():
        failures.append('DESCRIPTION repeats NAME: %s' % name)

    entries = [l.strip() for l in section('COMMANDS') if l.strip().startswith('halvexfs ')]
    position = 0
    for path in commands(tool):
        prefix = 'halvexfs ' + ' '.join(path)
        at = next((i for i in range(position, len(entries))
                   if entries[i] == prefix or entries[i].startswith(prefix + ' ')), None)
        if at is None:
            failures.append('no entry, in depth-first order, for "%s"' % prefix)
        else:
            position = at + 1

    if shown.count('-h, --help') != 1:
        failures.append('-h, --help is told %d times' % shown.count('-h, --help'))
    if 'Excludes:' in shown:
        failures.append('an "Excludes:" note shows')

    environment = ' '.join(section('ENVIRONMENT'))
    table = re.search(r'^\| variable \|.*?\n\|[-|]+\|\n((?:\|.*\n)+)', open(readme).read(), re.M)
    variables = [v for row in (table.group(1).splitlines() if table else [])
                 for v in re.findall(r'`([A-Za-z_]+)`', row.split('|')[1])]
    if not variables:
        failures.append('the README has no table of environment variables')
    for variable in variables:
        if variable not in environment:
            failures.append('ENVIRONMENT does not name %s' % variable)

    for message in failures:
        print(message)
    print('%d problems in %d lines' % (len(failures), len(lines)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
