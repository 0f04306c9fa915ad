#!/usr/bin/env python3
"""Writes what the manual page and the bash completion of halvexfs need, from
the tool's own help, so both follow the commands as they are.

  gen_tool_docs.py HALVEXFS MANPAGE-INCLUDE COMPLETION

The manual page itself is made by help2man from `halvexfs --help`; the
include file adds one section with the help of every command. The completion
offers, after each command path, its sub-commands and options.
"""
import re
import subprocess
import sys

SECTION = re.compile(r'^(\w[\w ]*):\s*$')
ENTRY = re.compile(r'^  (\S.*?)(?:\s{2,}(.*))?$')


def help_of(tool, path):
    out = subprocess.run([tool, *path, '--help'], capture_output=True, text=True, check=True)
    return out.stdout


def parse(text):
    """The sub-command names and option flags of one help text."""
    commands, options = [], []
    section = None
    for line in text.splitlines():
        m = SECTION.match(line)
        if m:
            section = m.group(1)
            continue
        m = ENTRY.match(line)
        if not m:
            continue
        head = m.group(1).split()[0]
        if section == 'Subcommands':
            commands.append(head)
        elif section == 'Options':
            options.extend(flag for flag in head.split(',') if flag.startswith('-'))
    return commands, options


def walk(tool):
    """Every command path with its help text, breadth first (no recursion)."""
    found = []
    queue = [[]]
    while queue:
        path = queue.pop(0)
        text = help_of(tool, path)
        commands, options = parse(text)
        found.append((path, text, commands, options))
        queue.extend(path + [c] for c in commands)
    return found


def manpage_include(found):
    lines = ['[COMMANDS]']
    for path, text, _, _ in found[1:]:
        lines.append('.SS "halvexfs %s"' % ' '.join(path))
        lines.append('.nf')
        lines.extend(line.replace('\\', '\\\\').replace('-', '\\-') for line in text.splitlines())
        lines.append('.fi')
    return '\n'.join(lines) + '\n'


def completion(found):
    cases = []
    for path, _, commands, options in found:
        key = ' '.join(path)
        words = ' '.join(commands + options)
        cases.append('    "%s") words="%s" ;;' % (key, words))
    return '''# bash completion for halvexfs, made from its help.
_halvexfs() {
  local cur path word i
  cur=${COMP_WORDS[COMP_CWORD]}
  path=""
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    [[ $word == -* ]] && continue
    case "${path:+$path }$word" in
%s
      *) continue ;;
    esac
    path="${path:+$path }$word"
  done
  local words=""
  case "$path" in
%s
  esac
  COMPREPLY=($(compgen -W "$words" -- "$cur"))
  [[ ${#COMPREPLY[@]} -eq 0 ]] && COMPREPLY=($(compgen -f -- "$cur"))
  return 0
}
complete -o filenames -F _halvexfs halvexfs
''' % ('\n'.join('      "%s") ;;' % ' '.join(p) for p, _, _, _ in found[1:]), '\n'.join(cases))


def main():
    tool, include_path, completion_path = sys.argv[1:4]
    found = walk(tool)
    with open(include_path, 'w', encoding='utf-8') as f:
        f.write(manpage_include(found))
    with open(completion_path, 'w', encoding='utf-8') as f:
        f.write(completion(found))


if __name__ == '__main__':
    main()
