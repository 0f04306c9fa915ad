#!/usr/bin/env python3
"""Doxygen input filter: reads a header written with plain // comments and
prints it with the comments Doxygen documents.

- the comment block at the top of a file describes the file (@file);
- a comment block directly above a declaration documents it (///);
- a comment behind a declaration on the same line documents it (///<);
- every other comment (section rulers, headings followed by a blank line,
  comments above preprocessor lines, behind a closing brace) stays a plain
  comment.

Inside a documenting block, lines indented two spaces or more beyond the
block are either prose (the continuation of a "- " item, an indented
paragraph) or a block of their own, printed as written: a run that holds
"=>" is a set of examples (input => output) under the label "Examples"; a
run that reads as code or as a table (aligned columns, statements) is a
plain code block. A paragraph that opens with "Adding a" is a note for the
maintainers and is marked internal.

The services of HalvexFileServices.h named bare in its prose link to their
entries. Result codes named in prose by their Windows name or by value link to the
code; the general codes' entries carry their words, and the codes of the
operating system's list (XEB_SYSTEM_RESULTS) are declared one by one with
theirs. With --result-codes OUT it writes the manual's page of result codes.

The headers of the seam (*Seam.h) belong to the group "Testing and
internals"; a declaration whose name holds _INTERNAL_ is left out.

Line numbers are kept, so Doxygen's warnings point at the real lines: what
the filter adds goes on existing lines, joined by Doxygen's \\ilinebr.
"""
import os
import re
import sys

COMMENT = re.compile(r'^([ \t]*)//(?!/)[ \t]?(.*)$')
TRAILING = re.compile(r'^(?P<code>[^"/]*?\S.*?)(?P<gap>\s+)//(?!/)\s?(?P<text>.*)$')
RULER = re.compile(r'^\s*//\s*[-=]{3,}.*$')
BR = '\\ilinebr '
INTERNAL_GROUP = 'internals'
# Codes named in prose link to their entries, but where they are defined.
LINK_RESULTS = True
# The services of the file being read, for links from prose (class_members).
MEMBERS = {}


def escape_plain(text):
    """Text outside double quotes with what Doxygen would take for markup
    spelled out: \\ is a backslash, <word> no HTML tag, %word keeps its %,
    #word is no link, @ no command."""
    text = text.replace('\\', '\\\\')
    text = re.sub(r'<([A-Za-z/][\w -]*)>', r'\\<\1\\>', text)
    text = text.replace('\\>::', '\\>\\::')
    text = text.replace('%', '\\%')
    text = text.replace('@', '\\@')
    text = re.sub(r'(?<![\\\w&])#(?=[A-Za-z])', r'\\#', text)
    text = re.sub(r'&(?=[A-Za-z]+;)', r'\\&', text)
    text = link_results(text) if LINK_RESULTS else text
    return link_members(text)


def link_members(text):
    """Prose with the services of the file's classes, named bare as the
    headers name them, linked to their entries."""
    if not MEMBERS:
        return text
    pattern = r'(?<![\w:@])(%s)\b(?!\()' % '|'.join(sorted(MEMBERS, key=len, reverse=True))
    return re.sub(pattern, lambda m: '@link %s %s@endlink' % (MEMBERS[m.group(1)], m.group(1)),
                  text)


def class_members(lines):
    """Name -> Class::Name of every static member function the file's classes
    declare, for the names no other class shares."""
    found = {}
    scopes, names = [], []
    for line in lines:
        if COMMENT.match(line) or line.strip().startswith('#'):
            continue
        m = re.match(r'^\s*static\s+[\w:<>*& ]+?\b(\w+)\s*\(', line)
        if m and names and scopes and scopes[-1] == 'class' and not m.group(1).startswith('_'):
            found.setdefault(m.group(1), set()).add('%s::%s' % (names[-1], m.group(1)))
        track_scope(line, scopes, names)
    return {name: targets.pop() for name, targets in found.items() if len(targets) == 1}


def escaped(text):
    """Doc text as Doxygen shows it as written. Doxygen prints a "quoted"
    span of one line as it stands, so only the text between such spans is
    escaped; a quote without its partner on the line is an ordinary
    character."""
    out = []
    pos = 0
    for m in re.finditer(r'"[^"\n]*"', text):
        out.append(escape_plain(text[pos:m.start()]))
        out.append(m.group(0))
        pos = m.end()
    out.append(escape_plain(text[pos:]))
    return ''.join(out)


def is_conditional(stripped):
    return re.match(r'#\s*(if|ifdef|ifndef)\b', stripped) is not None


def is_code(line, rest=()):
    """Whether a comment right above line documents it: a declaration, a
    macro definition, or a conditional whose branch opens with what the
    comment describes (a definition or a declaration, not an #include)."""
    stripped = line.strip()
    if re.match(r'#\s*define\b', stripped):
        return True
    if is_conditional(stripped):
        for following in rest:
            inner = following.strip()
            if not inner or COMMENT.match(following):
                continue
            return not inner.startswith('#') or re.match(r'#\s*define\b', inner) is not None
        return False
    return bool(stripped) and not stripped.startswith('#') and not stripped.startswith('}') \
        and not COMMENT.match(line)


def looks_verbatim(texts):
    """Whether an indented run reads as code or a table rather than prose:
    aligned columns (a gap of two spaces inside a line) or statements."""
    for text in texts:
        body = text.strip()
        if re.search(r'\S {2,}\S', body):
            return True
        if re.search(r'[;{}]$|^[{}]|\.\.\.$|\)\s*\.\.\.', body):
            return True
    return False


def runs_of(texts):
    """(start, end, kind) of each indented run of a block's texts; kind is
    'examples', 'code' or None (prose)."""
    runs = []
    i = 0
    while i < len(texts):
        if not texts[i].startswith('  ') or not texts[i].strip():
            i += 1
            continue
        j = i
        while j < len(texts) and texts[j].startswith('  ') and texts[j].strip():
            j += 1
        before = texts[i - 1].strip() if i > 0 else ''
        run = texts[i:j]
        continues_item = re.match(r'^(- |\d+\. )', before) is not None or \
            re.match(r'^\s*(- |\d+\. )', run[0]) is not None
        if continues_item:
            kind = None
        elif any('=>' in t for t in run):
            kind = 'examples'
        elif looks_verbatim(run):
            kind = 'code'
        else:
            kind = None
        runs.append((i, j, kind))
        i = j
    return runs


def document(block, file_doc=False):
    """The lines of a documenting comment block, converted."""
    parsed = [COMMENT.match(line) for line in block]
    indents = [m.group(1) for m in parsed]
    texts = [m.group(2).rstrip('\n') for m in parsed]
    out = [None] * len(block)
    verbatim = set()
    prefix = [''] * len(block)
    suffix = [''] * len(block)
    for start, end, kind in runs_of(texts):
        if kind is None:
            continue
        verbatim.update(range(start, end))
        label = '@par Examples' + BR if kind == 'examples' else ''
        opening = label + '@code{.unparsed}'
        if start > 0 and start - 1 not in verbatim:
            suffix[start - 1] += ' ' + opening
        else:
            prefix[start] = opening + BR
        follows = end < len(texts) and texts[end].strip()
        suffix[end - 1] += BR + '@endcode' + (BR + '@details' if follows else '')
    # A note for the maintainers: from its opening line to the blank line
    # that ends its paragraph.
    i = 0
    while i < len(texts):
        if texts[i].startswith('Adding a'):
            j = i
            while j + 1 < len(texts) and texts[j + 1].strip():
                j += 1
            prefix[i] = '@internal ' + prefix[i]
            suffix[j] += ' @endinternal'
            i = j
        i += 1
    # A C function's opening line names its C++ service: that goes to a
    # paragraph of its own at the end, so that the brief is the function's.
    m = re.match(r'^C\+\+: (\S+)$', texts[0]) if texts else None
    if m and len(texts) > 1:
        texts[0] = ''
        suffix[-1] += f'{BR}@par C++ service{BR}{m.group(1)}'
    for k, (indent, text) in enumerate(zip(indents, texts)):
        if RULER.match(block[k]) and not file_doc:
            out[k] = block[k].rstrip('\n')
            continue
        body = text if k in verbatim else escaped(text)
        out[k] = f'{indent}/// {prefix[k]}{body}{suffix[k]}'.rstrip()
    return [line + '\n' for line in out]


def track_scope(line, scopes, names):
    """Follows the braces of a line of code: scopes is the stack of what
    each open brace opened ('class', 'namespace' or 'other'), names the
    stack of the classes' names."""
    code = re.sub(r'"(\\.|[^"\\])*"|\'(\\.|[^\'\\])*\'|//.*$', '', line)
    kind = 'other'
    head = re.match(r'^\s*(?:class|struct|union)\s+(?:\w+_API\s+)?(\w+)', code)
    if head:
        kind = 'class'
    elif re.match(r'^\s*namespace\b', code):
        kind = 'namespace'
    for c in code:
        if c == '{':
            scopes.append(kind)
            if kind == 'class':
                names.append(head.group(1))
            kind = 'other'
        elif c == '}' and scopes:
            if scopes.pop() == 'class':
                names.pop()


def load_tasks():
    """Class::Service -> (C functions, halvexfs commands, the task's anchor),
    from the table of the manual's page of services by task."""
    found = {}
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'tasks.md')
    anchor = 'tasks'
    for line in open(path, encoding='utf-8'):
        m = re.match(r'^## .*\{#(\w+)\}', line)
        if m:
            anchor = m.group(1)
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        if len(cells) == 3 and '::' in cells[0]:
            functions = [f.strip() for f in cells[1].split(',') if f.strip()]
            commands = re.findall(r'`([^`]+)`', cells[2])
            found[cells[0]] = (functions, commands, anchor)
    return found


TASKS = load_tasks()


def load_results():
    """The result codes of platform/XEBResult.h: the general ones
    (macro -> (value, name shown, words)) and the operating system's, in the
    order of XEB_SYSTEM_RESULTS: (XEB_E_NAME, value, number, ERROR_NAME, words)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'platform',
                        'XEBResult.h')
    text = open(path, encoding='utf-8').read()
    rows = {m.group(1): (m.group(2), m.group(3)) for m in
            re.finditer(r'\{(\w+), "(\w+)", "([^"]*)"\}', text)}
    general = {}
    for m in re.finditer(r'#define (\w+) \(\(HRESULT\)(0x[0-9A-Fa-f]+|\d+)L\)', text):
        if m.group(1) in rows:
            general[m.group(1)] = (int(m.group(2), 0),) + rows[m.group(1)]
    system = [('XEB_E_' + m.group(1), 0x80070000 | int(m.group(2)), int(m.group(2)),
               'ERROR_' + m.group(1), m.group(3))
              for m in re.finditer(r'^\s*X\((\w+), (\d+), "([^"]*)"\)', text, re.M)]
    return general, system


GENERAL_RESULTS, SYSTEM_RESULTS = load_results()
# What a contract may call a code by, and the documented code it links to.
RESULT_LINKS = {}
for _macro, (_value, _shown, _words) in GENERAL_RESULTS.items():
    if _value >= 2:
        RESULT_LINKS['0x%08X' % _value] = _macro
    if _shown != _macro:
        RESULT_LINKS[_shown] = _macro
    RESULT_LINKS[_macro] = _macro
for _code, _value, _number, _shown, _words in SYSTEM_RESULTS:
    RESULT_LINKS['0x%08X' % _value] = _code
    RESULT_LINKS[_shown] = _code
    RESULT_LINKS[_code] = _code


def link_results(text):
    """Prose with the codes it names by their Windows name or by value linked
    to the code's entry."""
    def link(m):
        token = m.group(0)
        key = token.upper() if token.lower().startswith('0x') else token
        key = '0x' + key[2:] if key.startswith('0X') else key
        target = RESULT_LINKS.get(key)
        if token.startswith('HFS_'):
            target = 'result_codes'  # the C names of the same codes
        # @link, not @ref with a quoted label: a quote there would pair with
        # a lone quote of the prose.
        return '@link %s %s@endlink' % (target, token) if target else token
    return re.sub(r'\b(0x[0-9A-Fa-f]{8}|[A-Z][A-Z_]*_[EFS]_[A-Z_]+|[ES]_[A-Z]+|ERROR_[A-Z_]+)\b',
                  link, text)


def system_result_line():
    """The codes XEB_SYSTEM_RESULTS makes, declared on one line (so that
    line numbers stay) each with its words."""
    return ' '.join('constexpr HRESULT %s = static_cast<HRESULT>(0x%08XUL); '
                    '/**< %s: %s. @details Windows error number %d, shown as %s. */'
                    % (code, value, shown, words, number, shown)
                    for code, value, number, shown, words in SYSTEM_RESULTS) + '\n'


def see_also(class_name, declaration):
    """What a service's documentation links to: its C functions and the
    halvexfs commands that call it."""
    m = re.search(r'\b(\w+)\s*\(', declaration)
    entry = m and TASKS.get(f'{class_name}::{m.group(1)}')
    if not entry:
        return ''
    functions, commands, anchor = entry
    links = ['C: ' + ', '.join(functions)] if functions else []
    links += ['@ref %s "halvexfs %s"' % (anchor, c) for c in commands]
    return f'{BR}@see ' + '; '.join(links)


def filter_lines(lines, internal=False):
    out = []
    i = 0
    seen_code = False
    scopes = []
    pending_class = False
    group_open = False
    class_names = []
    while i < len(lines):
        if COMMENT.match(lines[i]):
            j = i
            while j < len(lines) and COMMENT.match(lines[j]):
                j += 1
            block = lines[i:j]
            following = lines[j] if j < len(lines) else ''
            if not seen_code and i == 0:
                # The file's own description; the marker goes at the end of
                # the first line so that line numbers stay.
                converted = document(block, file_doc=True)
                extra = ' @file'
                if internal:
                    extra += f'{BR}@ingroup {INTERNAL_GROUP}'
                converted[0] = converted[0].rstrip('\n') + extra + '\n'
                out.extend(converted)
            elif '_INTERNAL_' in following:
                # An export for loaders, no caller's business: left out of the
                # manual, whose page of internals names it.
                out.append('/** @cond INTERNAL */ ' + block[0].lstrip())
                out.extend(block[1:])
                out.append(following.rstrip('\n') + '  /** @endcond */\n')
                i = j + 1
                continue
            elif is_code(following, lines[j + 1:j + 6]) and not all(RULER.match(l) for l in block):
                converted = document(block)
                defined = re.search(r'#\s*(?:define|ifndef)\s+(\w+)', ''.join(lines[j:j + 2]))
                if defined and defined.group(1) in GENERAL_RESULTS:
                    _, shown, words = GENERAL_RESULTS[defined.group(1)]
                    converted[-1] = converted[-1].rstrip('\n') + \
                        f' @details Shown as {shown}: "{words}".\n'
                if class_names and scopes and scopes[-1] == 'class':
                    converted[-1] = converted[-1].rstrip('\n') + \
                        see_also(class_names[-1], ''.join(lines[j:j + 2])) + '\n'
                at_file_scope = 'class' not in scopes and not pending_class
                if at_file_scope and internal:
                    converted[0] = converted[0].replace(
                        '/// ', f'/// @ingroup {INTERNAL_GROUP}{BR}', 1)
                out.extend(converted)
            elif scopes and scopes[-1] == 'class' and RULER.match(block[0]) and len(block) > 1 \
                    and not following.strip() and j < len(lines):
                # A section of a class: a group of members under its title,
                # up to the next section or the end of the public part.
                indent = COMMENT.match(block[0]).group(1)
                out.append(f'{indent}//@}}\n' if group_open else block[0])
                title = COMMENT.match(block[1]).group(2).strip().rstrip('.')
                rest = document(block[2:]) if len(block) > 2 else []
                out.append(f'{indent}/// @name {escaped(title)}\n')
                out.extend(rest)
                out.append(f'{indent}//@{{\n')
                group_open = True
                i = j + 1
                continue
            else:
                out.extend(block)
            i = j
            continue
        line = lines[i]
        if line.strip() and not line.strip().startswith('#'):
            seen_code = True
        if group_open and re.match(r'^\s*(private:|protected:|};)', line):
            line = '/*@}*/ ' + line
            group_open = False
        if not line.strip().startswith('#'):
            # A class head may stand on lines of its own before its brace.
            before = len(scopes)
            track_scope(line, scopes, class_names)
            if re.match(r'^\s*(class|struct)\b[^;]*$', line) and '{' not in line:
                pending_class = True
            elif len(scopes) != before or ';' in line:
                if pending_class and '{' in line:
                    scopes[-1] = 'class'
                pending_class = False
        if re.match(r'^XEB_SYSTEM_RESULTS\(\w+\)\s*$', line):
            out.append(system_result_line())
            i += 1
            continue
        m = TRAILING.match(line)
        code = m.group('code').strip() if m else ''
        if m and not m.group('text').startswith('NOLINT') and code.count('"') % 2 == 0 \
                and not code.startswith('}') \
                and (not code.startswith('#') or re.match(r'#\s*define\b', code)):
            line = f"{m.group('code')}{m.group('gap')}///< {escaped(m.group('text'))}\n"
        out.append(line)
        i += 1
    return out


def result_codes_page():
    """The manual's page of result codes: every code of the one list with its
    value, the name messages show, its words and the C interface's name."""
    c_header = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'include',
                            'HalvexFileServicesC.h')
    c_names = {int(m.group(2), 0): 'HFS_' + m.group(1) for m in re.finditer(
        r'#define HFS_(\w+) \(\(hfs_result\)(0x[0-9A-Fa-f]+|\d+)u?\)',
        open(c_header, encoding='utf-8').read())}
    lines = [
        '# Result codes {#result_codes}',
        '',
        'Every result code the services, the platform and `halvexfs` give, from the one list of',
        'platform/XEBResult.h. A code is a signed 32-bit integer: negative on failure, zero and',
        'positive values are successes (SUCCEEDED, FAILED). "Shown as" is the name a message of',
        '`halvexfs` gives, with the words; the C interface (HalvexFileServicesC.h) gives the same',
        'values, under its own names where it has them. A failure of the operating system is',
        '0x8007 followed by the Windows error number.',
        '',
        '| Code | Value | Shown as | Meaning | C |',
        '|---|---|---|---|---|',
    ]
    for macro, (value, shown, words) in GENERAL_RESULTS.items():
        shown_value = '0x%08X' % value if value >= 2 else str(value)
        lines.append('| @ref %s | %s | %s | %s | %s |' % (macro, shown_value, shown, words,
                                                          c_names.get(value, '')))
    for code, value, number, shown, words in SYSTEM_RESULTS:
        lines.append('| @ref %s | 0x%08X (%d) | %s | %s | %s |' % (code, value, number, shown,
                                                                words, c_names.get(value, '')))
    return '\n'.join(lines) + '\n'


def main():
    if sys.argv[1] == '--result-codes':
        page = result_codes_page()
        try:
            unchanged = open(sys.argv[2], encoding='utf-8').read() == page
        except OSError:
            unchanged = False
        if not unchanged:
            with open(sys.argv[2], 'w', encoding='utf-8') as f:
                f.write(page)
        return
    path = sys.argv[1]
    with open(path, encoding='utf-8') as f:
        lines = f.readlines()
    internal = os.path.basename(path).endswith('Seam.h')
    global LINK_RESULTS, MEMBERS
    LINK_RESULTS = os.path.basename(path) != 'XEBResult.h'
    MEMBERS = class_members(lines) if os.path.basename(path) == 'HalvexFileServices.h' else {}
    sys.stdout.write(''.join(filter_lines(lines, internal)))


if __name__ == '__main__':
    main()
