#include "Tool.h"

#include <cstdio>
#include <iostream>

namespace halvexfs {

namespace {

struct KnownResult {
  HRESULT code;
  const char* name;
  const char* words;
};

// The codes the services and the platform give, with what they mean.
constexpr KnownResult kKnownResults[] = {
    {S_OK, "S_OK", "success"},
    {S_FALSE, "S_FALSE", "success with a negative answer"},
    {E_FAIL, "E_FAIL", "the operation failed"},
    {E_INVALIDARG, "E_INVALIDARG", "an input was refused"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "memory could not be obtained"},
    {XEB_E_BUFFER_OVERFLOW, "ERROR_BUFFER_OVERFLOW",
     "the file's status does not fit the short status record"},
    {static_cast<HRESULT>(0x80070002L), "ERROR_FILE_NOT_FOUND", "no such file or folder"},
    {static_cast<HRESULT>(0x80070003L), "ERROR_PATH_NOT_FOUND",
     "a folder on the path does not exist"},
    {static_cast<HRESULT>(0x80070005L), "ERROR_ACCESS_DENIED", "access is denied"},
    {static_cast<HRESULT>(0x80070070L), "ERROR_DISK_FULL", "no space is left on the device"},
    {static_cast<HRESULT>(0x8007007AL), "ERROR_INSUFFICIENT_BUFFER",
     "a name does not fit the buffer"},
    {static_cast<HRESULT>(0x8007007BL), "ERROR_INVALID_NAME", "the name is not valid"},
    {static_cast<HRESULT>(0x80070091L), "ERROR_DIR_NOT_EMPTY", "the folder is not empty"},
    {static_cast<HRESULT>(0x800700B7L), "ERROR_ALREADY_EXISTS", "it exists already"},
    {static_cast<HRESULT>(0x800700CEL), "ERROR_FILENAME_EXCED_RANGE", "the name is too long"},
    {XEB_E_INVALID_DATA, "ERROR_INVALID_DATA", "the data is damaged or not of the expected format"},
    {XEB_E_HANDLE_EOF, "ERROR_HANDLE_EOF", "the end was reached"},
    {XEB_E_DATATYPE_MISMATCH, "ERROR_DATATYPE_MISMATCH", "the value is of another kind"},
};

const KnownResult* Find(HRESULT hr) {
  for (const KnownResult& known : kKnownResults) {
    if (known.code == hr) return &known;
  }
  return nullptr;
}

std::string Hex(HRESULT hr) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
  return hex;
}

}  // namespace

std::string ResultName(HRESULT hr) {
  const KnownResult* known = Find(hr);
  return known != nullptr ? known->name : Hex(hr);
}

std::string ResultWords(HRESULT hr) {
  if (const KnownResult* known = Find(hr)) return known->words;
  // Codes of the form 0x8007xxxx carry an operating-system error number.
  if ((static_cast<unsigned>(hr) & 0xFFFF0000u) == 0x80070000u) {
    return "system error " + std::to_string(static_cast<unsigned>(hr) & 0xFFFFu);
  }
  return hr < 0 ? "failure" : "success";
}

void Tool::Report(const std::string& command, HRESULT hr, const std::string& what) {
  if (FAILED(hr)) {
    // An unnamed code is its hexadecimal form already: give it once.
    const std::string name = ResultName(hr);
    const std::string hex = Hex(hr);
    std::cerr << "halvexfs: " << command << ": " << name << (name == hex ? "" : " (" + hex + ")")
              << ": " << (what.empty() ? ResultWords(hr) : what) << "\n";
    exit_status = kExitFailure;
  } else if (hr == S_FALSE && exit_status == kExitOk) {
    exit_status = kExitNo;
  }
}

void Tool::Fail(const std::string& command, const std::string& what) {
  std::cerr << "halvexfs: " << command << ": " << what << "\n";
  exit_status = kExitFailure;
}

void Table::Print(const Tool& tool) const {
  if (tool.tsv) {
    auto line = [](const std::vector<std::string>& cells) {
      for (std::size_t i = 0; i < cells.size(); ++i) std::cout << (i ? "\t" : "") << cells[i];
      std::cout << "\n";
    };
    line(header_);
    for (const auto& row : rows_) line(row);
    return;
  }
  std::vector<std::size_t> width(header_.size());
  auto measure = [&width](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size() && i < width.size(); ++i) {
      width[i] = std::max(width[i], cells[i].size());
    }
  };
  measure(header_);
  for (const auto& row : rows_) measure(row);
  auto line = [&width](const std::vector<std::string>& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out += cells[i];
      if (i + 1 < cells.size()) out.append(width[i] - cells[i].size() + 2, ' ');
    }
    std::cout << out << "\n";
  };
  line(header_);
  for (const auto& row : rows_) line(row);
}

}  // namespace halvexfs
