#include "Tool.h"

#include <cstdio>
#include <iostream>

namespace halvexfs {

std::string ResultName(HRESULT hr) {
  switch (hr) {
    case S_OK:
      return "S_OK";
    case S_FALSE:
      return "S_FALSE";
    case E_FAIL:
      return "E_FAIL";
    case E_INVALIDARG:
      return "E_INVALIDARG";
    case E_OUTOFMEMORY:
      return "E_OUTOFMEMORY";
    case XEB_E_BUFFER_OVERFLOW:
      return "ERROR_BUFFER_OVERFLOW";
    default:
      break;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
  return hex;
}

std::string ResultWords(HRESULT hr) {
  switch (hr) {
    case S_OK:
      return "success";
    case S_FALSE:
      return "success with a negative answer";
    case E_FAIL:
      return "the operation failed";
    case E_INVALIDARG:
      return "an input was refused";
    case E_OUTOFMEMORY:
      return "memory could not be obtained";
    case XEB_E_BUFFER_OVERFLOW:
      return "the file's status does not fit the short status record";
    default:
      break;
  }
  // Codes of the form 0x8007xxxx carry an operating-system error number.
  if ((static_cast<unsigned>(hr) & 0xFFFF0000u) == 0x80070000u) {
    return "system error " + std::to_string(static_cast<unsigned>(hr) & 0xFFFFu);
  }
  return hr < 0 ? "failure" : "success";
}

void Tool::Report(const std::string& command, HRESULT hr, const std::string& what) {
  if (FAILED(hr)) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
    std::cerr << "halvexfs: " << command << ": " << ResultName(hr) << " (" << hex
              << "): " << (what.empty() ? ResultWords(hr) : what) << "\n";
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
