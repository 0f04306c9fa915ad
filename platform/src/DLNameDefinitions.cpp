// The DLName definitions file (XEBDLName.h): reading, checking and editing.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "FileEdit.h"
#include "RealServices.h"
#include "SystemRules.h"
#include "platform/XEBDLName.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBSettings.h"
#include "platform/XEBUtf8.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kDefinitionsFileName = "DLNameDefinitions.txt";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One line of the file, without its line end.
struct Line {
  std::string_view text;
  int number;
};

// The lines of text, a byte-order mark at the start and the '\r' of a CRLF
// taken off.
std::vector<Line> SplitLines(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  std::vector<Line> lines;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, ++number});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

enum class Kind { kComment, kDefinition, kBad };

// What one line is; for a definition, its name and folder, and for a bad
// line, why.
Kind Classify(std::string_view line, std::string_view& name, std::string_view& folder,
              std::string& why) {
  const std::string_view text = Trimmed(line);
  if (text.empty() || text.front() == '#') return Kind::kComment;
  if (!XEBIsUtf8(line.data(), line.size())) {
    why = "not UTF-8 text";
    return Kind::kBad;
  }
  if (line.find('\0') != std::string_view::npos) {
    why = "holds a NUL character";
    return Kind::kBad;
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    why = "no '=' between a name and a folder";
    return Kind::kBad;
  }
  name = Trimmed(text.substr(0, equals));
  folder = Trimmed(text.substr(equals + 1));
  if (FAILED(XEBCheckDLName(XEBUnicodeString(std::string(name).c_str())))) {
    why = name.empty() ? "no name in front of '='"
                       : "the name '" + std::string(name) +
                             "' holds a separator, a colon, '=', white space or a leading '#'";
    return Kind::kBad;
  }
  if (FAILED(XEBCheckDLNameFolder(XEBUnicodeString(std::string(folder).c_str())))) {
    why = folder.empty() ? "no folder behind '='"
                         : "the folder '" + std::string(folder) + "' is not an absolute path";
    return Kind::kBad;
  }
  return Kind::kDefinition;
}

std::string Narrow(const XEBUnicodeString& text) { return text.ConvertToChar(); }

// The line end the file uses: that of its first line, else the platform's.
std::string_view LineEndOf(std::string_view text) {
  const std::size_t end = text.find('\n');
  if (end != std::string_view::npos) return end > 0 && text[end - 1] == '\r' ? "\r\n" : "\n";
  return xeb::system::kLineEnd;
}

// Rewrites bytes with the lines that define name replaced: by replacement
// (at the first of them) or, when replacement is empty, by nothing. When no
// line defines name, a non-empty replacement is added at the end. S_FALSE
// when the bytes come out as they were.
HRESULT Rewrite(std::string& bytes, const std::string& name, const std::string& replacement) {
  const std::string_view text = bytes;
  const std::string_view line_end = LineEndOf(text);
  std::string out;
  out.reserve(bytes.size() + replacement.size() + 2);
  bool replaced = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view whole = text.substr(at, end - at);  // with its line end
    std::string_view line = whole;
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view content = line;
    if (at == 0 && content.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      out.append(kByteOrderMark);
      content.remove_prefix(kByteOrderMark.size());
      whole.remove_prefix(kByteOrderMark.size());
    }
    std::string_view line_name, folder;
    std::string why;
    if (Classify(content, line_name, folder, why) == Kind::kDefinition && line_name == name) {
      if (!replaced && !replacement.empty()) {
        out.append(replacement);
        out.append(whole.substr(content.size()));  // the line end it had
      }
      replaced = true;
    } else {
      out.append(whole);
    }
    at = end;
  }
  if (!replaced && !replacement.empty()) {
    if (!out.empty() && out.back() != '\n') out.append(line_end);
    out.append(replacement).append(line_end);
  }
  if (out == bytes) return S_FALSE;
  bytes = std::move(out);
  return S_OK;
}

bool HoldsLoneSurrogate(std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// Why the definitions file cannot hold the line NAME=folder so that it
// reads back exactly as given; empty when it can. The rules of names and
// folders are checked already.
std::string CannotHold(const XEBUnicodeString& name, const XEBUnicodeString& folder) {
  // A lone surrogate is a byte of a name that is not UTF-8; the file is.
  if (HoldsLoneSurrogate(name.Utf16())) {
    return "the name holds bytes that are not UTF-8 text, which the definitions file cannot hold";
  }
  if (HoldsLoneSurrogate(folder.Utf16())) {
    return "the folder holds bytes that are not UTF-8 text, which the definitions file cannot "
           "hold";
  }
  // At the start of the file it would be taken for the file's byte-order
  // mark.
  if (name.Utf16().front() == u'\uFEFF') return "the name begins with a byte-order mark";
  const std::string text = Narrow(folder);
  if (IsBlank(text.front()) || IsBlank(text.back())) {
    return "the folder begins or ends with white space, which the definitions file does not keep";
  }
  return {};
}

}  // namespace

HRESULT XEBGetDLNameDefinitionsFile(XEBUnicodeString& path, bool create_folder) {
  const char* named = XEBGetEnv("XEBDLNameDefinitions");
  if (named != nullptr && *named != '\0') {
    path = named;
    return S_OK;
  }
  XEBUnicodeString folder;
  const HRESULT hr = XEBGetSettingsDirectory(folder, create_folder);
  if (FAILED(hr)) return hr;
  const XEBUnicodeString name(kDefinitionsFileName);
  XEBMakePath(&folder, &name);
  path = folder;
  return S_OK;
}

void XEBParseDLNameDefinitions(const std::string& text, const std::string& file,
                               std::vector<XEBDLNameDefinition>& definitions,
                               std::vector<XEBDLNameProblem>& problems) {
  definitions.clear();
  problems.clear();
  std::unordered_map<std::string, int> first_line;
  for (const Line& line : SplitLines(text)) {
    std::string_view name, folder;
    std::string why;
    const Kind kind = Classify(line.text, name, folder, why);
    if (kind == Kind::kComment) continue;
    if (kind == Kind::kBad) {
      problems.push_back({file, line.number, why});
      continue;
    }
    const auto [seen, fresh] = first_line.emplace(std::string(name), line.number);
    if (!fresh) {
      problems.push_back({file, line.number,
                          "a second definition of " + std::string(name) +
                              " (the first is on line " + std::to_string(seen->second) + ")"});
      continue;
    }
    definitions.push_back({XEBUnicodeString(std::string(name).c_str()),
                           XEBUnicodeString(std::string(folder).c_str()), line.number});
  }
}

HRESULT XEBReadDLNameDefinitions(const XEBUnicodeString& file,
                                 std::vector<XEBDLNameDefinition>& definitions,
                                 std::vector<XEBDLNameProblem>& problems) {
  definitions.clear();
  problems.clear();
  std::string bytes, why;
  const HRESULT hr = xeb::ReadWholeFile(file, xeb::kDefinitionsFileLimit, bytes, why);
  if (hr == XEB_E_FILE_NOT_FOUND) return S_OK;
  if (FAILED(hr)) {
    problems.push_back({Narrow(file), 0, why});
    return hr;
  }
  XEBParseDLNameDefinitions(bytes, Narrow(file), definitions, problems);
  return S_OK;
}

HRESULT XEBAddDLNameDefinition(const XEBUnicodeString& file, const XEBUnicodeString& dlname,
                               const XEBUnicodeString& folder, std::string* why) {
  std::string trouble;
  HRESULT hr = S_OK;
  if (FAILED(XEBCheckDLName(dlname)) || FAILED(XEBCheckDLNameFolder(folder))) {
    hr = E_INVALIDARG;
  } else if (trouble = CannotHold(dlname, folder); !trouble.empty()) {
    hr = E_INVALIDARG;
  } else {
    const std::string name = Narrow(dlname);
    const std::string line = name + "=" + Narrow(folder);
    hr = xeb::EditFileLocked(
        file, xeb::kDefinitionsFileLimit,
        [&](std::string& bytes) { return Rewrite(bytes, name, line); }, trouble);
  }
  if (FAILED(hr) && why != nullptr) *why = trouble;
  return hr;
}

HRESULT XEBRemoveDLNameDefinition(const XEBUnicodeString& file, const XEBUnicodeString& dlname,
                                  std::string* why) {
  const std::string name = Narrow(dlname);
  std::string trouble;
  const HRESULT hr = xeb::EditFileLocked(
      file, xeb::kDefinitionsFileLimit,
      [&](std::string& bytes) { return Rewrite(bytes, name, ""); }, trouble);
  if (FAILED(hr) && why != nullptr) *why = trouble;
  return hr;
}
