/*
 * Turns result codes and paths into the messages of halvexfs and keeps the exit status that goes
 * with them. A command passes a service's result to Tool::Report, which hands a failure to Fail;
 * there Reason supplies the words and the code, Tell writes the line to standard error, and the
 * status becomes 2. Refusals take the same way out through Refuse, but No raises the status only
 * from 0, so an earlier failure stands. The path helpers look at the file system to find a better
 * reason than the code gives, or resolve a DLName path before a command uses it.
 */
#include "Tool.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "HalvexFileServices.h"
#include "platform/XEBFileSystem.h"

namespace halvexfs {

namespace {

std::string Hex(HRESULT hr) {
  // The text takes ten characters and the closing null, so 16 bytes are enough.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
  return hex;
}

void Tell(const std::string& command, const std::string& what) {
  // What the command has already written to std::cout goes out first, so the message does not
  // overtake it when both streams end in the same place.
  std::cout.flush();
  std::cerr << "halvexfs: " << command << ": " << what << "\n";
}

}  // namespace

std::string ResultName(HRESULT hr) {
  const XEBResultName* known = XEBFindResultName(hr);
  return known != nullptr ? known->name : Hex(hr);
}

std::string ResultWords(HRESULT hr) {
  if (const XEBResultName* known = XEBFindResultName(hr)) return known->words;
  // Codes of the form 0x8007xxxx carry an operating-system error number.
  if ((static_cast<unsigned>(hr) & 0xFFFF0000u) == 0x80070000u) {
    // The low 16 bits are the number: an unnamed 0x800700FF becomes "system error 255".
    return "system error " + std::to_string(static_cast<unsigned>(hr) & 0xFFFFu);
  }
  // A failed HRESULT has its top bit set and is therefore negative.
  return hr < 0 ? "failure" : "success";
}

// " (<NAME>, 0x........)"; an unnamed code is its hexadecimal form already.
static std::string CodeTail(HRESULT hr) {
  // ResultName falls back to the same text as Hex, so equal strings mean that the code has no name
  // and would otherwise be printed twice.
  const std::string name = ResultName(hr);
  const std::string hex = Hex(hr);
  return " (" + (name == hex ? hex : name + ", " + hex) + ")";
}

std::string Reason(HRESULT hr) { return ResultWords(hr) + CodeTail(hr); }

std::string Explain(const std::string& path, HRESULT hr) {
  // Codes that say only that the path would not do; Windows answers a file
  // opened as a folder with ERROR_INVALID_NAME, and an empty path too.
  if (hr != XEB_E_FILE_NOT_FOUND && hr != XEB_E_PATH_NOT_FOUND && hr != XEB_E_INVALID_NAME &&
      hr != XEB_E_DIRECTORY) {
    return Reason(hr);
  }
  const std::string code = CodeTail(hr);
  if (path.empty()) return "the path is empty" + code;
  const XEBUnicodeString text = Text(path);
  struct stat record {};
  // This lookup does not follow a link, so it fails only when not even a link can be found at
  // path.
  if (XEBGetFileInfo(text, &record) != 0) return "no such file or folder" + code;
  // Something is there; a link that leads nowhere is described by itself.
  XEBUnicodeString asked = text;
  XEBStat64 followed{};
  if (FAILED(XEBFileStat64(&asked, &followed, 1))) return "a link whose target is missing" + code;
  if (!S_ISDIR(followed.st_mode)) return "not a folder" + code;
  // A folder is there after all, so the code's own words are the best reason left.
  return Reason(hr);
}

std::string Quote(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    // Where char is signed, the bytes of UTF-8 text above 0x7F are negative and would pass the
    // test for control characters; as unsigned they are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'') {
      // The quote is closed, an escaped quote is written and the quote is opened again: it's
      // becomes 'it'\''s'.
      out += "'\\''";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string SettingsFolderProblem() {
  const char* dir = XEBGetEnv("XEBSettingsDir");
  if (dir == nullptr || *dir == '\0') return "";
  XEBUnicodeString asked = Text(dir);
  XEBStat64 status{};
  // The call follows links, so a failure means either a link without a target or nothing at all;
  // the second lookup tells the two apart.
  if (FAILED(XEBFileStat64(&asked, &status, 1))) {
    struct stat record {};
    if (XEBGetFileInfo(asked, &record) == 0) {
      return std::string("XEBSettingsDir names ") + Quote(dir) + ", a link whose target is missing";
    }
    return "";  // nothing there yet: it is made on first need
  }
  if (S_ISDIR(status.st_mode)) return "";
  return std::string("XEBSettingsDir names ") + Quote(dir) + ", which is not a folder";
}

bool RealPathOf(Tool& tool, const std::string& command, const std::string& argument, bool dlname,
                std::string& real) {
  static const std::string kScheme = "XEBDLN://";
  // compare() cuts the range to the argument's length, so an argument shorter than the scheme
  // simply does not match.
  const bool scheme = argument.compare(0, kScheme.size(), kScheme) == 0;
  if (!scheme && !dlname) {
    real = argument;
    return true;
  }
  XEBUnicodeString path = Text(scheme ? argument.substr(kScheme.size()) : argument), resolved;
  const HRESULT hr = HalvexMorlaDLNameServices::GetRealPathfromDLName(path, resolved);
  // An empty result counts as unresolved even when the call succeeded. In both cases real is left
  // as it was.
  if (FAILED(hr) || resolved.GetLengthInChar() == 0) {
    tool.Refuse(command, "cannot resolve the DLName path " + Quote(argument) +
                             ": it does not begin with a registered DLName");
    return false;
  }
  real = Narrow(resolved);
  return true;
}

std::string Joined(const std::string& folder, std::string_view path) {
  if (folder.empty() || path.empty()) return folder + std::string(path);
  std::string joined = folder;
  // back() needs a non-empty folder, which the return above ensures. With '/' as the separator,
  // "a" and "a/" joined with "b" both give "a/b".
  if (!XEBIsNativeSeparator(static_cast<char16_t>(joined.back()))) {
    joined += static_cast<char>(XEBNativeSeparator());
  }
  return joined.append(path);
}

void Tool::No() {
  if (exit_status == kExitOk) exit_status = kExitNo;
}

void Tool::Refuse(const std::string& command, const std::string& what) {
  Tell(command, what);
  No();
}

void Tool::Fail(const std::string& command, const std::string& what) {
  Tell(command, what);
  exit_status = kExitFailure;
}

void Tool::Fail(const std::string& command, const std::string& what, HRESULT hr) {
  // An empty what is left out together with its colon, so the message does not start with ": ".
  Fail(command, what.empty() ? Reason(hr) : what + ": " + Reason(hr));
}

void Tool::Report(const std::string& command, HRESULT hr, const std::string& what) {
  if (FAILED(hr)) {
    Fail(command, what, hr);
  } else if (hr == S_FALSE) {
    // S_FALSE is a success code, so it gives status 1 without a message.
    No();
  }
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Optimal string alignment: three rows of the Damerau-Levenshtein table.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  // Turning an empty word into the first j characters of b takes j insertions.
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
      // Two neighbours swapped count as one edit: for "sl" and "ls" the plain steps give 2, but
      // before[0] + 1 gives 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // The two swaps move each row back by one; the oldest becomes row and is overwritten in the
    // next round.
    before.swap(last);
    last.swap(row);
  }
  // The finished row has been swapped into last. For an empty a the loop never ran, and this is
  // the length of b.
  return last[b.size()];
}

}  // namespace halvexfs
