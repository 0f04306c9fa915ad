#include "names/ExtensionSpan.h"

namespace hfs {
namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }
bool IsVersionChar(char16_t c) { return (c >= u'0' && c <= u'9') || c == u'*'; }

}  // namespace

void FindExtensionSpan(const XEBUnicodeString& name, int& start, int& length) {
  start = -1;
  length = 0;
  const std::u16string& units = name.Utf16();
  const int size = name.GetLengthInChar();
  if (size == 0) return;
  const char16_t* text = units.data();

  // First scan: the last dot of the file name, and whether everything behind
  // it looks like a version suffix.
  bool version_like = true;
  int dot = size - 1;
  for (; dot >= 0; --dot) {
    const char16_t c = text[dot];
    if (c == u'.') break;
    if (IsSeparator(c)) return;  // the file name has no dot
    version_like = version_like && IsVersionChar(c);
  }
  if (dot < 0) return;

  // Second scan, only behind a version suffix candidate: the dot before it.
  if (version_like && dot < size - 1) {
    for (int previous = dot - 1; previous >= 0; --previous) {
      const char16_t c = text[previous];
      if (IsSeparator(c)) break;
      if (c == u'.') {
        start = previous + 1;
        length = dot - previous - 1;
        return;
      }
    }
  }
  start = dot + 1;
  length = size - dot - 1;
}

}  // namespace hfs
