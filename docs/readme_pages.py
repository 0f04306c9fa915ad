#!/usr/bin/env python3
"""Writes the manual's pages that come from the README, so that both say the
same: the main page (docs/mainpage.md, then the README's "Using the
library"), "The C interface" and "Windows".

  readme_pages.py README MAINPAGE OUTPUT_DIR

A link to a README section that is a page of the manual becomes a link to
that page; a link to any other section keeps its text. Markdown is passed on
with what Doxygen would take for a command spelled out, so that the text
shows as written.
"""
import re
import sys

# README section -> (page label, file, title level of the page)
PAGES = {
    'Using the library': ('using', None),
    'The C interface': ('c_interface', 'c_interface.md'),
    'Windows': ('windows', 'windows.md'),
}


def anchor(title):
    """The anchor GitHub gives a section title."""
    return re.sub(r'[^\w\- ]', '', title.lower()).replace(' ', '-')


def sections(readme):
    """Title -> body of each ## section."""
    found = {}
    parts = re.split(r'^## (.+)$', readme, flags=re.M)
    for title, body in zip(parts[1::2], parts[2::2]):
        found[title.strip()] = body.strip('\n') + '\n'
    return found


def escape_text(text):
    """Prose outside code: a backslash, %word, @ and <word> as written."""
    text = text.replace('\\', '\\\\')
    text = re.sub(r'%(?=\w)', r'\\%', text)
    text = text.replace('@', '\\@')
    text = re.sub(r'<([A-Za-z/][\w -]*)>', r'\\<\1\\>', text)
    return text


def escape_line(line):
    """One line of Markdown outside a fenced block: prose escaped, code spans
    kept, where Doxygen still reads %word (%% is a %)."""
    out = []
    pos = 0
    for m in re.finditer(r'`[^`]*`', line):
        out.append(escape_text(line[pos:m.start()]))
        out.append(re.sub(r'%(?=\w)', '%%', m.group(0)))
        pos = m.end()
    out.append(escape_text(line[pos:]))
    return ''.join(out)


def convert(body, labels):
    def link(m):
        text, target = m.group(1), m.group(2)
        if target in labels:
            return '[%s](@ref %s)' % (text, labels[target])
        return text
    out = []
    fenced = False
    for line in body.splitlines():
        if line.startswith('```'):
            fenced = not fenced
            out.append(line)
            continue
        if fenced:
            out.append(line)
            continue
        # Links first: their targets are no prose.
        pieces = re.split(r'(\[[^\]]*\]\(#[^)]*\))', line)
        converted = []
        for piece in pieces:
            m = re.fullmatch(r'\[([^\]]*)\]\(#([^)]*)\)', piece)
            converted.append(link(m) if m else escape_line(piece))
        line = ''.join(converted)
        # Headings one level down: the page's title is the top.
        line = re.sub(r'^(#{3,}) ', lambda h: h.group(1)[1:] + ' ', line)
        out.append(line)
    return '\n'.join(out) + '\n'


def main():
    readme_path, mainpage_path, out_dir = sys.argv[1:4]
    readme = open(readme_path, encoding='utf-8').read()
    found = sections(readme)
    labels = {anchor(title): label for title, (label, _) in PAGES.items()}
    for title, (label, name) in PAGES.items():
        if title not in found:
            sys.exit('README.md has no section "%s"' % title)
        body = convert(found[title], labels)
        if name is None:
            main_text = open(mainpage_path, encoding='utf-8').read()
            page = main_text.rstrip('\n') + '\n\n## %s {#%s}\n\n%s' % (title, label, body)
            name = 'mainpage.md'
        else:
            page = '# %s {#%s}\n\n%s' % (title, label, body)
        path = '%s/%s' % (out_dir, name)
        try:
            unchanged = open(path, encoding='utf-8').read() == page
        except OSError:
            unchanged = False
        if not unchanged:
            with open(path, 'w', encoding='utf-8') as f:
                f.write(page)


if __name__ == '__main__':
    main()
