// The message catalogues: reading the shipped files and building messages
// from them. The file format and the lookup order are in XEBMsgCatalog.h.
#include <string>
#include <string_view>
#include <utility>

#include "FileEdit.h"
#include "RealServices.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBMsgCatalog.h"
#include "platform/XEBPlatformSeam.h"

#ifndef XEB_CATALOG_RELATIVE_DIR
#define XEB_CATALOG_RELATIVE_DIR "../share/halvex/msgcatalog"
#endif

namespace xeb {
namespace {

constexpr const char* kOverrideVariable = "XEBMsgCatalogPath";
constexpr std::string_view kBesideLibraryDir = "msgcatalog";
constexpr std::string_view kBuildTreeDir = "../share/halvex/msgcatalog";

// A catalogue name becomes a file name: letters, digits, '_', '-' and '.'
// only, not starting with '.', so no name can reach outside the folder.
bool IsCatalogName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The text of key in the catalogue file at path; false when the file cannot
// be read (is no regular file, or is beyond the limit) or does not define
// key. Read through the platform's own file call, which on Windows opens by
// the wide path: the C runtime's narrow open reads the path in the ANSI code
// page and misses a folder named outside it.
bool LookupInFile(const std::string& path, std::string_view key, std::string& text) {
  std::string bytes, why;
  if (FAILED(ReadWholeFile(XEBUnicodeString(path.c_str()), kCatalogFileLimit, bytes, why))) {
    return false;
  }
  std::string_view rest = bytes;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // BOM
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view view = Trim(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (view.empty() || view.front() == '#') continue;
    const std::size_t equals = view.find('=');
    if (equals == std::string_view::npos) continue;
    if (Trim(view.substr(0, equals)) != key) continue;
    text = Trim(view.substr(equals + 1));
    return true;
  }
  return false;
}

std::string JoinFolder(std::string folder, std::string_view name) {
  if (!folder.empty() && !IsNativeSeparator(static_cast<char16_t>(folder.back()))) {
    folder += static_cast<char>(kNativeSeparator);
  }
  folder += name;
  return folder;
}

// Whether folder holds an entry named exactly name, case included. Opening a
// file by name follows the file system's case rules (Windows ignores case),
// so the entry's own name decides. Asks the operating system directly: a
// fake file system installed by a caller has no say in where catalogues are.
bool HoldsEntryNamed(const std::string& folder, std::string_view name) {
  RealFileSystem real;
  XEBDirectory dir;
  if (FAILED(real.OpenDirectory(folder.c_str(), dir))) return false;
  char buffer[XEB_DIR_NAME_BUFFER_SIZE];
  bool found = false;
  for (int end = 0; !found;) {
    if (FAILED(real.ReadDirectory(dir, buffer, sizeof buffer, end)) || end != 0) break;
    found = name == buffer;
  }
  real.CloseDirectory(dir);
  return found;
}

// The text of key in the catalogue file named file in folder.
bool LookupInFolder(const std::string& folder, std::string_view file, std::string_view key,
                    std::string& text) {
  std::string found;
  if (!LookupInFile(JoinFolder(folder, file), key, found) || !HoldsEntryNamed(folder, file)) {
    return false;
  }
  text = std::move(found);
  return true;
}

}  // namespace

bool RealCatalog::Lookup(const char* catalog, const char* key, std::string& text) {
  if (catalog == nullptr || key == nullptr || !IsCatalogName(catalog) || key[0] == '\0') {
    return false;
  }
  const std::string file = std::string(catalog) + ".msg";
  const char* override_dir = Current<Environment>().GetEnv(kOverrideVariable);
  if (override_dir != nullptr && override_dir[0] != '\0' &&
      LookupInFolder(override_dir, file, key, text)) {
    return true;
  }
  // The library does not move while it is loaded.
  static const std::string library = LibraryDirectory();
  if (library.empty()) return false;
  // Shipped beside the library, as a Windows program ships its DLLs.
  if (LookupInFolder(JoinFolder(library, kBesideLibraryDir), file, key, text)) return true;
  constexpr std::string_view installed = XEB_CATALOG_RELATIVE_DIR;
  if (LookupInFolder(JoinFolder(library, installed), file, key, text)) return true;
  // The build tree's layout, which is also the installed one seen from the
  // folder of programs, where a program that links the platform in lies.
  // Decided when building, so no branch is left that can never run.
  if constexpr (installed == kBuildTreeDir) {
    return false;
  } else {
    return LookupInFolder(JoinFolder(library, kBuildTreeDir), file, key, text);
  }
}

}  // namespace xeb

namespace {

// Replaces each /Pn (n from 1 to count, its digits read as far as they go)
// by parameter n; a /P whose number is out of range stays as it is.
XEBUnicodeString ReplaceParameters(std::u16string_view text, const XEBUnicodeString* parameters,
                                   int count) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u'/' && i + 2 < text.size() && text[i + 1] == u'P' && text[i + 2] >= u'0' &&
        text[i + 2] <= u'9') {
      std::size_t j = i + 2;
      long number = 0;
      while (j < text.size() && text[j] >= u'0' && text[j] <= u'9') {
        if (number <= count) number = number * 10 + (text[j] - u'0');
        ++j;
      }
      if (number >= 1 && number <= count) {
        out += parameters[number - 1].Utf16();
        i = j;
        continue;
      }
    }
    out += text[i];
    ++i;
  }
  return XEBUnicodeString::FromUtf16(std::move(out));
}

}  // namespace

const XEBUnicodeString XEBMsgCatalog::BuildMessage(const XEBString& catalog, const XEBString& key,
                                                   XEBUnicodeString* parameters, int count,
                                                   const XEBUnicodeString& default_text,
                                                   XEBString* /*language*/) {
  std::string text;
  if (!xeb::Current<xeb::Catalog>().Lookup(catalog.CastToCharPtr(), key.CastToCharPtr(), text)) {
    return default_text;
  }
  const XEBUnicodeString message(text.c_str());
  if (parameters == nullptr || count < 1) return message;
  return ReplaceParameters(message.Utf16(), parameters, count);
}
