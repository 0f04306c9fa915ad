#!/usr/bin/env python3
"""Builds the reference manual, installs it into a fresh prefix and reads the
installed HTML as a user's browser would:

- the build gives no warning (Doxygen fails on one);
- no escape meant for Doxygen shows raw (\\%, \\@, \\<, a doubled backslash
  inside a name), and the words of the headers' comments that hold such
  characters (%, @, backslash, <, #) stand in the manual as written;
- every run of example lines in a header (comment lines indented by two
  more spaces, one of them holding "=>") is a code block under "Examples"
  on the page of its class (or of its file), line for line, and each such
  page holds exactly as many example blocks as its headers have runs;
- notes for maintainers ("Adding a ...") and the loader's marker export stay
  out of the caller's pages, and no brief is a closing brace's comment;
- the page of result codes gives every code of platform/XEBResult.h with its
  words, and the services' pages link each code their contracts name;
- services link their C functions, their halvexfs commands and the
  services they pair with, and C functions their C++ services;
- the main page has a "Start here" list whose entries all link somewhere,
  and every link of the main page and the pages it lists resolves.

  check_manual.py BUILD_DIR WORK_DIR SOURCE_DIR
"""
import collections
import glob
import html
import os
import re
import shutil
import subprocess
import sys

failures = []


def fail(message):
    failures.append(message)


def text_of(page):
    """The text a browser shows, without markup."""
    body = re.sub(r'<script.*?</script>|<style.*?</style>', '', page, flags=re.S)
    return html.unescape(re.sub(r'<[^>]+>', '', body))


def headers(source):
    return sorted(glob.glob(os.path.join(source, 'include', '*.h')) +
                  glob.glob(os.path.join(source, 'platform', '*.h')))


def page_of_scope(scope, header):
    """The HTML page Doxygen writes for a class (or a header's own page)."""
    if not scope:
        return os.path.basename(header).replace('_', '__').replace('.h', '_8h') + '.html'
    kind, name = scope
    return kind + name.replace('_', '__').replace('::', '_1_1') + '.html'


def example_runs(header):
    """(page, lines) of each run of example lines in a header."""
    runs = []
    scopes = []  # (kind, name) or None for each open brace
    run = []
    lines = open(header, encoding='utf-8').read().splitlines()

    def flush():
        if run and any('=>' in t for t in run):
            indent = min(len(t) - len(t.lstrip()) for t in run)
            named = [s for s in scopes if s]
            runs.append((page_of_scope(named[-1] if named else None, header),
                         [t[indent:].rstrip() for t in run]))
        run.clear()

    for line in lines:
        m = re.match(r'^\s*//(?!/) ?(.*)$', line)
        if m and m.group(1).startswith('  ') and m.group(1).strip():
            run.append(m.group(1))
            continue
        flush()
        if m:
            continue
        code = re.sub(r'"(\\.|[^"\\])*"|\'(\\.|[^\'\\])*\'|//.*$', '', line)
        head = re.match(r'^\s*(?:template\s*<[^>]*>\s*)?(class|struct)\s+(?:\w+_API\s+)?(\w+)', code)
        namespace = re.match(r'^\s*namespace\s+(\w+)', code)
        for c in code:
            if c == '{':
                if head:
                    outer = [s for s in scopes if s and s[0] == 'namespace']
                    prefix = '::'.join(n for _, n in outer)
                    scopes.append((head.group(1), (prefix + '::' if prefix else '') + head.group(2)))
                elif namespace:
                    scopes.append(('namespace', namespace.group(1)))
                else:
                    scopes.append(None)
                head = namespace = None
            elif c == '}' and scopes:
                scopes.pop()
    flush()
    # A class's page; namespaces have pages of their own but hold no classes' runs.
    return [(page if not page.startswith('namespace') else page, lines) for page, lines in runs]


def example_blocks(page):
    """The lines of each code block under an "Examples" label of a page."""
    blocks = []
    for m in re.finditer(r'<dt>Examples</dt><dd>(.*?)</dd>', page, re.S):
        for frag in re.finditer(r'<div class="fragment">(.*?)</div><!-- fragment -->', m.group(1), re.S):
            lines = re.findall(r'<div class="line">(.*?)</div>', frag.group(1), re.S)
            blocks.append([text_of(l).rstrip() for l in lines])
    return blocks


def comment_words(header):
    """Words of a header's documenting comments that hold a character Doxygen
    would take for markup."""
    words = set()
    private = False
    for line in open(header, encoding='utf-8'):
        stripped = line.strip()
        if re.match(r'^(private|protected):', stripped):
            private = True
        elif re.match(r'^public:', stripped) or stripped.startswith('};'):
            private = False
        m = re.match(r'^\s*//(?!/) ?(.*)$', line)
        if not m or private:
            continue
        for word in m.group(1).split():
            if re.search(r'[%@\\<>#]', word) and not re.fullmatch(r'[-=<>#]+', word):
                words.add(word)
    return words


def check_escapes(html_dir, pages, source):
    shown = {}
    for name, page in pages.items():
        if name.endswith('_source.html'):
            continue  # the headers as they stand
        text = text_of(page)
        shown[name] = text
        for pattern, what in [(r'\\[%@<>#&]', 'an escape shown raw'),
                              (r'[\w:.]\\\\', 'a doubled backslash'),
                              (r'\\ilinebr|@code|@endcode|@par\b|@internal|@details', 'a command shown raw')]:
            for m in re.finditer(pattern, text):
                fail('%s: %s: ...%s...' % (name, what, text[max(0, m.start() - 30):m.end() + 30]))
    everything = '\n'.join(shown.values())
    flat = re.sub(r'\s+', ' ', everything)
    for header in headers(source):
        for word in sorted(comment_words(header)):
            if word not in flat:
                fail('%s: "%s" is not shown as written' % (os.path.basename(header), word))


def check_public_pages(pages):
    """Notes for maintainers, the loader's marker and briefs taken from a
    closing brace's comment stay out of what a caller reads."""
    for name, page in pages.items():
        if name.endswith('_source.html'):
            continue
        text = text_of(page)
        for words in ['Adding a ', 'TORVANE_QUIB2_INTERNAL_HalvexFileServices']:
            if words in text and not name.startswith('group__internals'):
                fail('%s: shows "%s"' % (name, words))
        for brief in re.findall(r'class="(?:mdescRight|textblock)">\s*(?:<p\s*>)?([^<]*)', page):
            if html.unescape(brief).lstrip().startswith('< ') or 'namespace xeb' in brief:
                fail('%s: the brief "%s" is a comment of a closing brace' % (name, brief.strip()))


def check_examples(html_dir, pages, source):
    expected = collections.defaultdict(list)
    for header in headers(source):
        for page, lines in example_runs(header):
            expected[page].append(lines)
    total = sum(len(v) for v in expected.values())
    if total < 50:
        fail('only %d example runs found in the headers' % total)
    for page, runs in sorted(expected.items()):
        if page not in pages:
            fail('%s: no such page for %d example runs' % (page, len(runs)))
            continue
        blocks = example_blocks(pages[page])
        if len(blocks) != len(runs):
            fail('%s: %d example blocks, the headers have %d runs' % (page, len(blocks), len(runs)))
        for lines in runs:
            if lines not in blocks:
                fail('%s: no example block reads %r' % (page, lines))
    for page in pages:
        if page not in expected and example_blocks(pages[page]) and not page.endswith('_source.html'):
            fail('%s: example blocks that no header run accounts for' % page)


def check_result_codes(pages, source):
    """The page of result codes holds every code of the one list with its
    words, and the services' pages link every code their contracts name."""
    text = open(os.path.join(source, 'platform', 'XEBResult.h'), encoding='utf-8').read()
    codes = [(m.group(1), m.group(2)) for m in re.finditer(r'\{\w+, "(\w+)", "([^"]*)"\}', text)]
    codes += [('ERROR_' + m.group(1), m.group(2))
              for m in re.finditer(r'^\s*X\((\w+), \d+, "([^"]*)"\)', text, re.M)]
    page = pages.get('result_codes.html', '')
    rows = [re.sub(r'\s+', ' ', text_of(r)) for r in re.findall(r'<tr[^>]*>(.*?)</tr>', page, re.S)]
    for name, words in codes:
        if not any(name in row and words in row for row in rows):
            fail('result_codes.html: no row gives %s with "%s"' % (name, words))
    names = set(re.findall(r'#define (\w+) \(\(HRESULT\)', text)) | {n for n, _ in codes}
    names |= {'XEB_E_' + n[len('ERROR_'):] for n, _ in codes if n.startswith('ERROR_')}
    names |= {'0x%08X' % (0x80070000 | int(m.group(1)))
              for m in re.finditer(r'^\s*X\(\w+, (\d+),', text, re.M)}
    code = r'\b(?:%s|HFS_[ES]_[A-Z]+)\b' % '|'.join(sorted(names, key=len, reverse=True))
    for name in ['classHalvexFileServices.html', 'classHalvexMorlaDLNameServices.html',
                 'classHalvexPreferenceFileServices.html', 'HalvexFileServicesC_8h.html',
                 'XEBFileSystem_8h.html']:
        prose = re.sub(r'<div class="fragment">.*?</div><!-- fragment -->|<div class="memproto">.*?'
                       r'</table>\s*</div>|<td class="memItem(?:Left|Right)".*?</td>', '', pages[name], flags=re.S)
        named = len(re.findall(code, text_of(prose)))
        linked = len([t for t in re.findall(r'<a class="el"[^>]*>([^<]*)</a>', prose)
                      if re.fullmatch(code, t)])
        if linked < named:
            fail('%s: %d of the %d codes its contracts name are links' % (name, linked, named))


def member_docs(page):
    """Name -> the HTML of each member's detailed documentation on a page."""
    docs = {}
    for m in re.finditer(r'class="memtitle">.*?</span>(\w+)\(\)</h2>(.*?)(?=class="memtitle"|$)',
                         page, re.S):
        docs.setdefault(m.group(1), '')
        docs[m.group(1)] += m.group(2)
    return docs


def check_cross_links(pages):
    """Each service links its C function and halvexfs command, and related
    services link each other."""
    docs = member_docs(pages['classHalvexFileServices.html'])
    for service, c_function, command in [
            ('GetFileExtension', 'hfs_get_file_extension', 'halvexfs name ext'),
            ('GetFileNames', 'hfs_get_file_names', 'halvexfs ls'),
            ('DeleteTemporaryFolder', 'hfs_delete_temporary_folder', 'halvexfs tmp delete')]:
        links = [text_of(t) for t in re.findall(r'<a class="el"[^>]*>(.*?)</a>', docs.get(service, ''))]
        for wanted in [c_function + '()', command]:
            if wanted not in links:
                fail('%s: its entry does not link %s' % (service, wanted))
    for service, related in [('CreateTemporaryFolder', 'DeleteTemporaryFolder'),
                             ('DeleteTemporaryFolder', 'CreateTemporaryFolder')]:
        if not re.search(r'<a class="el"[^>]*>%s</a>' % related, docs.get(service, '')):
            fail('%s: its entry does not link %s' % (service, related))
    c_docs = member_docs(pages['HalvexFileServicesC_8h.html'])
    if not re.search(r'<a class="el"[^>]*>HalvexFileServices::GetFileNames</a>',
                     c_docs.get('hfs_get_file_names', '')):
        fail('hfs_get_file_names: its entry does not link its C++ service')


def links_of(page):
    return re.findall(r'<a [^>]*href="([^"]+)"', page)


def resolves(html_dir, pages, base, href):
    if re.match(r'^[a-z]+:', href) or href.startswith('//'):
        return True  # outside the manual
    target, _, anchor = href.partition('#')
    target = target or base
    if target not in pages:
        return os.path.exists(os.path.join(html_dir, target))
    if not anchor:
        return True
    return re.search(r'(id|name)="%s"' % re.escape(anchor), pages[target]) is not None


def check_main_page(html_dir, pages):
    index = pages.get('index.html', '')
    m = re.search(r'Start here</h[1-6]>(.*?)</ul>', index, re.S)
    if not m:
        fail('index.html: no "Start here" list')
        return
    entries = re.findall(r'<li>(.*?)</li>', m.group(1), re.S)
    if len(entries) < 7:
        fail('index.html: "Start here" has %d entries' % len(entries))
    targets = []
    for entry in entries:
        hrefs = links_of(entry)
        if not hrefs:
            fail('index.html: a "Start here" entry without a link: %s' % text_of(entry).strip())
        targets.extend(h.partition('#')[0] for h in hrefs)
    for wanted in ['classHalvexFileServices.html', 'classHalvexMorlaDLNameServices.html',
                   'classHalvexPreferenceFileServices.html', 'result_codes.html']:
        if wanted not in targets:
            fail('index.html: "Start here" does not lead to %s' % wanted)
    checked = ['index.html'] + [t for t in targets if t.endswith('.html') and t in pages]
    for name in checked:
        for href in links_of(pages[name]):
            if not resolves(html_dir, pages, name, html.unescape(href)):
                fail('%s: the link %s leads nowhere' % (name, href))


def main():
    build, work, source = sys.argv[1:4]
    built = subprocess.run(['cmake', '--build', build, '--target', 'docs'],
                           capture_output=True, text=True)
    output = built.stdout + built.stderr
    if built.returncode != 0 or re.search(r'warning:|error:', output):
        print(output)
        print('the reference manual does not build cleanly')
        return 1
    shutil.rmtree(work, ignore_errors=True)
    prefix = os.path.join(work, 'prefix')
    subprocess.run(['cmake', '--install', build, '--prefix', prefix], check=True,
                   capture_output=True)
    html_dir = os.path.join(prefix, 'share', 'doc', 'halvex', 'html')
    pages = {os.path.basename(p): open(p, encoding='utf-8').read()
             for p in glob.glob(os.path.join(html_dir, '*.html'))}
    if 'index.html' not in pages:
        print('no manual installed in %s' % html_dir)
        return 1
    check_escapes(html_dir, pages, source)
    check_examples(html_dir, pages, source)
    check_public_pages(pages)
    check_result_codes(pages, source)
    check_cross_links(pages)
    check_main_page(html_dir, pages)
    for message in failures:
        print(message)
    print('%d problems in %d pages' % (len(failures), len(pages)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
