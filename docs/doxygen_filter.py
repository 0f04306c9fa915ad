#!/usr/bin/env python3
"""Doxygen input filter: reads a header written with plain // comments and
prints it with the comments Doxygen documents.

- the comment block at the top of a file describes the file (@file);
- a comment block directly above a declaration documents it (///);
- a comment behind a declaration on the same line documents it (///<);
- every other comment (section rulers, headings followed by a blank line,
  comments above preprocessor lines) stays a plain comment.
Line numbers are kept, so Doxygen's warnings point at the real lines.
"""
import re
import sys

COMMENT = re.compile(r'^([ \t]*)//(?!/)[ \t]?(.*)$')
TRAILING = re.compile(r'^(?P<code>[^"/]*?\S.*?)(?P<gap>\s+)//(?!/)\s?(?P<text>.*)$')


def escaped(line):
    """A converted doc line with what Doxygen would take for markup spelled
    out: <word> is not an HTML tag, \\word not a command, %word keeps its %."""
    head, sep, text = line.partition('///')
    text = re.sub(r'<([A-Za-z][\w -]*)>', r'\\<\1\\>', text)
    text = re.sub(r'(?<!\\)\\(?=[A-Za-z])', r'\\\\', text)
    text = text.replace('%', '\\%')
    text = re.sub(r'(?<![\\\w&])#(?=[A-Za-z])', r'\\#', text)
    return head + sep + text


def is_code(line):
    """Whether a comment right above line documents it: a declaration, a
    macro definition, or a conditional whose branch holds the declaration."""
    stripped = line.strip()
    if re.match(r'#\s*(if|ifdef|ifndef|define)\b', stripped):
        return True
    return bool(stripped) and not stripped.startswith('#') and not stripped.startswith('}') \
        and not COMMENT.match(line)


def filter_lines(lines):
    out = []
    i = 0
    seen_code = False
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
                converted = [escaped(COMMENT.sub(r'\1/// \2', line)) for line in block]
                converted[0] = converted[0].rstrip('\n') + ' @file\n'
                out.extend(converted)
            elif is_code(following) and not all(
                    re.match(r'^\s*//\s*[-=]+\s*$', l) for l in block):
                for line in block:
                    if re.match(r'^\s*//\s*[-=]{3,}\s*$', line):
                        out.append(line)
                    else:
                        out.append(escaped(COMMENT.sub(r'\1/// \2', line)))
            else:
                out.extend(block)
            i = j
            continue
        line = lines[i]
        if line.strip() and not line.strip().startswith('#'):
            seen_code = True
        m = TRAILING.match(line)
        if m and not m.group('text').startswith('NOLINT') and m.group('code').count('"') % 2 == 0:
            line = escaped(f"{m.group('code')}{m.group('gap')}///< {m.group('text')}\n")
        out.append(line)
        i += 1
    return out


def main():
    with open(sys.argv[1], encoding='utf-8') as f:
        lines = f.readlines()
    sys.stdout.write(''.join(filter_lines(lines)))


if __name__ == '__main__':
    main()
