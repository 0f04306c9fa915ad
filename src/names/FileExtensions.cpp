// The extension services: extensions with and without version suffix, generic
// extensions, file names without extension, and format texts against paths.
#include <cstddef>
#include <string>
#include <utility>

#include "HalvexFileServices.h"
#include "frame/ModuleConstants.h"
#include "names/ExtensionSpan.h"
#include "platform/XEBFileSystem.h"

namespace {

// The extension of name with its version suffix, made generic: everything
// behind its first dot becomes one star (prt.3 => prt.*, txt => txt).
//
// The extension itself never holds a dot, so the first dot of the extension
// with its suffix is the one right behind the span, when the span ends before
// the name does.
XEBUnicodeString GenericExtensionOf(const XEBUnicodeString& name) {
  int start = -1, length = 0;
  hfs::FindExtensionSpan(name, start, length);
  if (start < 0) return XEBUnicodeString();
  if (start + length >= name.GetLengthInChar()) return name.SubString(start, length);
  XEBUnicodeString generic = name.SubString(start, length + 1);  // the extension and its dot
  generic.Append(hfs::StarChar);
  return generic;
}

}  // namespace

XEBUnicodeString HalvexFileServices::GetFileExtension(XEBUnicodeString& path,
                                                      unsigned char with_version) {
  const int size = path.GetLengthInChar();
  if (size <= 0) return XEBUnicodeString();
  int start = -1, length = 0;
  hfs::FindExtensionSpan(path, start, length);
  if (start < 0) return XEBUnicodeString();
  // Only the value 1 asks for the version suffix; 2 or 255 do not. The span
  // lies inside the text, so it needs no cutting to it.
  return XEBUnicodeString::FromUtf16(
      path.Utf16Data() + start,
      static_cast<std::size_t>(with_version == 1 ? size - start : length));
}

XEBUnicodeString HalvexFileServices::GetFileGenericExtension(XEBUnicodeString& path) {
  return GenericExtensionOf(path);
}

XEBUnicodeString HalvexFileServices::GetFileName(XEBUnicodeString& path,
                                                 unsigned char with_extension) {
  if (path.GetLengthInChar() == 0) return XEBUnicodeString();
  XEBUnicodeString folder, file;
  XEBSplitPath(&path, &folder, &file);  // its result is not looked at: the file part decides
  if (file.GetLengthInChar() == 0 || with_extension != 0) return file;
  // Cut in front of the first dot, unlike the locator, which works from the
  // last one: my.model.txt gives my.
  const std::u16string_view units = file.Utf16();
  const std::size_t dot = units.find(hfs::DotChar.Unit());
  if (dot != std::u16string::npos) {
    const int at = static_cast<int>(dot);
    file.Remove(at, file.GetLengthInChar() - at);
  }
  return file;
}

unsigned char HalvexFileServices::FormatCorrespondingWithFileExtension(XEBUnicodeString& format,
                                                                       XEBUnicodeString& path) {
  const int format_size = format.GetLengthInChar();
  if (format_size <= 0 || path.GetLengthInChar() <= 0) return 0;
  // The format's last character (the closing parenthesis of "Text (*.txt)")
  // is dropped whatever it is.
  XEBUnicodeString format_extension = GenericExtensionOf(format.SubString(0, format_size - 1));
  format_extension.ToLower();
  XEBUnicodeString path_extension = GenericExtensionOf(path);
  path_extension.ToLower();
  if (format_extension.GetLengthInChar() == 0 || path_extension.GetLengthInChar() == 0) return 0;
  return path_extension.Compare(format_extension) > 0 ? 1 : 0;
}
