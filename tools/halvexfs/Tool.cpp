#include "Tool.h"

#include <cstdio>
#include <iostream>

namespace halvexfs {

namespace {

std::string Hex(HRESULT hr) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
  return hex;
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
