#!/usr/bin/env python3
"""Writes the manual page and the bash completion of halvexfs from the tool's
own help, so both follow the commands as they are.

  gen_tool_docs.py HALVEXFS README MANPAGE COMPLETION

The manual page: NAME, SYNOPSIS, DESCRIPTION and OPTIONS from the top-level
help; COMMANDS with every command as a .TP entry, depth first, its arguments
and options beneath it; ENVIRONMENT, EXIT STATUS and EXAMPLES from the
README's tables and examples, so that the page and the README say the same;
FILES and SEE ALSO. The completion offers, after each command path, its
sub-commands and options.
"""
import re
import subprocess
import sys

SECTION = re.compile(r'^(\w[\w ]*):\s*$')
ENTRY = re.compile(r'^  (\S.*?)(?:\s{2,}(.*))?$')


def help_of(tool, path):
    out = subprocess.run([tool, *path, '--help'], capture_output=True, text=True, check=True)
    return out.stdout


def help_entries(text):
    """Each entry line of one help text as (section, the entry's head words),
    "Options" or "Subcommands" being the section it stands under."""
    section = None
    for line in text.splitlines():
        m = SECTION.match(line)
        if m:
            section = m.group(1)
            continue
        m = ENTRY.match(line)
        if m:
            yield section, m.group(1).split()


def parse(text):
    """The sub-command names and option flags of one help text."""
    commands, options = [], []
    for section, parts in help_entries(text):
        if section == 'Subcommands':
            commands.append(parts[0])
        elif section == 'Options':
            options.extend(flag for flag in parts[0].split(',') if flag.startswith('-'))
    return commands, options


def walk(tool):
    """Every command path with its help text, depth first, each group before
    its commands (a stack, no recursion)."""
    found = []
    stack = [[]]
    while stack:
        path = stack.pop()
        text = help_of(tool, path)
        commands, options = parse(text)
        found.append((path, text, commands, options))
        stack.extend(path + [c] for c in reversed(commands))
    return found


def roff(text):
    """Plain text for roff: backslashes and minus signs spelled out, a line
    never taken for a request."""
    text = text.replace('\\', '\\e').replace('-', '\\-')
    return re.sub(r"^([.'])", r'\\&\1', text)


def inline(markdown):
    """A line of the README's Markdown in roff: code in bold."""
    parts = re.split(r'`([^`]*)`', markdown)
    out = []
    for i, part in enumerate(parts):
        out.append('\\fB%s\\fR' % roff(part) if i % 2 else roff(part))
    return ''.join(out)


def help_parts(text):
    """(description, usage, {section: [(head, description)]}) of a help text;
    an entry's description may stand on the lines below its head."""
    description, usage, sections = [], '', {}
    section = None
    for line in text.splitlines():
        if line.startswith('Usage: '):
            usage = line[len('Usage: '):]
            section = ''
            continue
        m = SECTION.match(line)
        if m and section is not None:
            section = m.group(1)
            sections[section] = []
            continue
        if section is None:
            description.append(line)
            continue
        if not line.strip() or section not in sections:
            continue
        if line.startswith('  ') and not line.startswith('   ') or not sections[section]:
            m = ENTRY.match(line)
            if m:
                sections[section].append([m.group(1).strip(), m.group(2) or ''])
                continue
        head, words = sections[section][-1]
        sections[section][-1] = [head, (words + ' ' + line.strip()).strip()]
    return ' '.join(l.strip() for l in description if l.strip()), usage, sections


def option_head(head):
    """An option's flags and value, without CLI11's Excludes:/Needs: notes."""
    head = re.split(r'\s+(?:Excludes|Needs):', head)[0]
    flags, _, value = head.partition(' ')
    flags = ', '.join('\\fB%s\\fR' % roff(f) for f in flags.split(','))
    return flags + (' \\fI%s\\fR' % roff(value) if value else '')


def usage_head(usage):
    """The usage line of a command with its words in bold and its arguments
    in italics."""
    words = usage.split()
    out = []
    for word in words:
        if re.fullmatch(r'[a-z][a-z0-9-]*', word):
            out.append('\\fB%s\\fR' % roff(word))
        else:
            out.append('\\fI%s\\fR' % roff(word) if word[0].isupper() else roff(word))
    return ' '.join(out)


def entries(items, head_of, skip_help):
    lines = []
    for head, words in items:
        if skip_help and head.startswith('-h,--help'):
            continue
        lines += ['.TP', head_of(head), roff(words)]
    return lines


def readme_table(readme, header):
    """The rows of the README's table whose header line starts so."""
    rows = []
    lines = readme.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(header):
            for row in lines[i + 2:]:
                if not row.startswith('|'):
                    break
                rows.append([c.strip() for c in row.strip('|').split(' | ')])
            break
    return rows


def readme_examples(readme):
    m = re.search(r'One example per command:\n\n```sh\n(.*?)```', readme, re.S)
    return m.group(1).splitlines() if m else []


FILES = [
    ('DLNameDefinitions.txt', 'the logical directory names, one NAME=folder a line, '
     'unless XEBDLNameDefinitions names another file'),
    ('DLNameDefinitions.txt.lock', 'held while dlname add or dlname remove rewrites the '
     'definitions'),
    ('DLNameActivation', 'the DLName activation setting: 1 turns DLNames off'),
    ('preferences.db', 'the preference store, an SQLite database (with its -wal and -shm '
     'files while in use); prefs where prints its path'),
]


def manpage(found, readme, version):
    _, top, _, _ = found[0]
    description, usage, sections = help_parts(top)
    # The first sentence names the tool, as NAME does.
    name_line, _, rest = description.partition('. ')
    name = re.sub(r'^halvexfs:\s*', '', name_line).rstrip('.')
    rest = re.sub(r'Exit status, for every command:.*?(?=Errors|$)', '', rest).strip()
    lines = [
        '.TH HALVEXFS 1 "" "%s" "User Commands"' % roff(version),
        '.\\" Made by scripts/gen_tool_docs.py from the help of halvexfs and the README.',
        '.nh', '.ad l',
        '.SH NAME', 'halvexfs \\- %s' % roff(name),
        '.SH SYNOPSIS', usage_head('halvexfs [OPTIONS] COMMAND [ARGUMENTS...]'),
        '.SH DESCRIPTION',
        '\\fBhalvexfs\\fR puts the services of the HalvexFileServices library in a '
        "user's hands: one command for each group of services, each with its own "
        '\\fB\\-\\-help\\fR. %s' % roff(rest),
        '.SH OPTIONS',
    ]
    lines += entries(sections.get('Options', []), option_head, False)
    lines.append('.SH COMMANDS')
    depth = 0
    for path, text, commands, _ in found[1:]:
        level = len(path) - 1
        while depth > level:
            lines.append('.RE')
            depth -= 1
        words, usage, parts = help_parts(text)
        options = [e for e in parts.get('Options', []) if not e[0].startswith('-h,--help')]
        if not options:
            usage = re.sub(r'\s*\[OPTIONS\]', '', usage)
        head = usage_head(usage.replace(' SUBCOMMAND', ' COMMAND'))
        lines += ['.TP', head, roff(words)]
        arguments = parts.get('Positionals', [])
        if arguments or options:
            lines.append('.RS')
            lines += entries(arguments, lambda h: '\\fI%s\\fR' % roff(h.split()[0]), True)
            lines += entries(options, option_head, True)
            lines.append('.RE')
        if commands:
            lines.append('.RS')
            depth += 1
    while depth > 0:
        lines.append('.RE')
        depth -= 1
    lines.append('.SH ENVIRONMENT')
    for variable, what in readme_table(readme, '| variable |'):
        lines += ['.TP', inline(variable), inline(what)]
    lines += ['.SH FILES',
              'The settings folder is \\fB$XEBSettingsDir\\fR when set, else '
              '\\fB$XDG_CONFIG_HOME/halvex\\fR or \\fB~/.config/halvex\\fR '
              '(\\fB%APPDATA%\\eHalvex\\fR on Windows). It holds:']
    for file, what in FILES:
        lines += ['.TP', '\\fB%s\\fR' % roff(file), roff(what)]
    lines += ['.SH EXIT STATUS',
              'The same rule for every command. Messages go to standard error and name '
              'the path, quoted, and the reason in words, with the result code where there '
              'is one.']
    for status, meaning, example in readme_table(readme, '| status |'):
        lines += ['.TP', '\\fB%s\\fR' % roff(status), '%s: %s.' % (inline(meaning), inline(example))]
    lines.append('.SH EXAMPLES')
    for example in readme_examples(readme):
        command, _, comment = example.partition('  #')
        lines += ['.TP', '\\fB%s\\fR' % roff(command.strip()),
                  roff(comment.strip()) if comment else '']
    lines += ['.SH SEE ALSO',
              'The reference manual of the library, installed in '
              '\\fIshare/doc/halvex/html/index.html\\fR of its prefix; its page '
              '"Services by task" names the service and the C function behind each command.',
              '.PP', '\\fBmkdir\\fR(1), \\fBmktemp\\fR(1), \\fBls\\fR(1), '
              '\\fBrealpath\\fR(1)']
    return '\n'.join(l for l in lines if l != '') + '\n'


def option_values(text):
    """The options of one help text that take a value, each with the words
    it takes ("" for any: a path or a number): "--sort TEXT:{a,b}" gives a b."""
    values = {}
    for section, parts in help_entries(text):
        if section != 'Options':
            continue
        # A value's type follows the flags (TEXT, INT); "Excludes:" is a note.
        if len(parts) < 2 or not re.match(r'[A-Z]+(:|$)', parts[1]):
            continue
        choice = re.search(r':\{([^}]*)\}', parts[1])
        words = ' '.join(choice.group(1).split(',')) if choice else ''
        for flag in parts[0].split(','):
            if flag.startswith('-'):
                values[flag] = words
    return values


def completion(found):
    cases, takes = [], []
    for path, text, commands, options in found:
        key = ' '.join(path)
        words = ' '.join(commands + options)
        cases.append('    "%s") words="%s" ;;' % (key, words))
        for flag, values in option_values(text).items():
            takes.append('    "%s") values="%s" ;;' % (' '.join(path + [flag]), values))
    return '''# bash completion for halvexfs, made from its help.
_halvexfs() {
  local cur prev path word i
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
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
  # An option that takes a value: its choices, else a file name.
  local values=none
  case "${path:+$path }$prev" in
%s
  esac
  if [[ $values != none ]]; then
    if [[ -n $values ]]; then
      mapfile -t COMPREPLY < <(compgen -W "$values" -- "$cur")
    else
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
    return 0
  fi
  local words=""
  case "$path" in
%s
  esac
  # One name a line, so that a name with a space stays one word.
  mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
  [[ ${#COMPREPLY[@]} -eq 0 ]] && mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  return 0
}
complete -o filenames -F _halvexfs halvexfs
''' % ('\n'.join('      "%s") ;;' % ' '.join(p) for p, _, _, _ in found[1:]), '\n'.join(takes),
       '\n'.join(cases))


def main():
    tool, readme_path, manpage_path, completion_path = sys.argv[1:5]
    found = walk(tool)
    readme = open(readme_path, encoding='utf-8').read()
    version = help_of(tool, []) and subprocess.run(
        [tool, '--version'], capture_output=True, text=True, check=True).stdout.strip()
    with open(manpage_path, 'w', encoding='utf-8') as f:
        f.write(manpage(found, readme, version))
    with open(completion_path, 'w', encoding='utf-8') as f:
        f.write(completion(found))


if __name__ == '__main__':
    main()
