// StreamString of a 1 KiB text with 1,000 integers, beside a hand-written
// encoder that writes the same bytes into a std::vector<char>, in the same
// run. Both start from the same XEBUnicodeString and XEBRawCollint and hand a
// finished buffer over each iteration. The ratio is printed after the table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "HalvexFileServices.h"
#include "RatioReporter.h"

namespace {

constexpr int kTextBytes = 1024;
constexpr int kIntegers = 1000;

// A kibibyte of text as a message carries it: words, digits and a few
// accented letters (two bytes each in UTF-8).
XEBUnicodeString MakeText() {
  static const char* const kWords[] = {"bracket",  "Stückliste", "rev",         "42",
                                       "assembly", "côté",       "model.prt.3", "export"};
  std::mt19937 random(20261222);
  std::string text;
  while (text.size() < kTextBytes) {
    text += kWords[random() % 8];
    text += ' ';
  }
  // Cut back to a whole character at exactly 1 KiB.
  text.resize(kTextBytes);
  while ((static_cast<unsigned char>(text.back()) & 0xC0) == 0x80 ||
         static_cast<unsigned char>(text.back()) >= 0xC0)
    text.pop_back();
  while (text.size() < kTextBytes) text += '.';
  return XEBUnicodeString(text.c_str());
}

XEBRawCollint MakeIntegers() {
  std::mt19937 random(7);
  XEBRawCollint values;
  for (int i = 0; i < kIntegers; ++i) values.Append(static_cast<int>(random()));
  return values;
}

const XEBUnicodeString& Text() {
  static const XEBUnicodeString text = MakeText();
  return text;
}
const XEBRawCollint& Integers() {
  static const XEBRawCollint values = MakeIntegers();
  return values;
}

void BM_StreamString(benchmark::State& state) {
  XEBUnicodeString text = Text();
  XEBRawCollint values = Integers();
  for (auto _ : state) {
    int size = 0;
    char* buffer = nullptr;
    const HRESULT hr = HalvexFileServices::StreamString(text, values, size, buffer);
    benchmark::DoNotOptimize(hr);
    benchmark::DoNotOptimize(buffer);
    XEBBBReleaseBuffer(buffer);
  }
}
BENCHMARK(BM_StreamString);

// What a caller would write by hand: the same bytes, little-endian, into a
// vector that grows as it goes.
void PutInteger(std::vector<char>& out, int value) {
  const auto bits = static_cast<std::uint32_t>(value);
  out.push_back(1);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(bits >> shift));
}

std::vector<char> HandEncode(const XEBUnicodeString& text, const XEBRawCollint& values) {
  std::vector<char> utf8(4 * static_cast<std::size_t>(text.GetLengthInChar()) + 1);
  std::size_t count = 0;
  text.ConvertToUTF8(utf8.data(), &count);
  std::vector<char> out;
  out.push_back(1);  // format version
  PutInteger(out, 2);
  PutInteger(out, static_cast<int>(count));
  PutInteger(out, static_cast<int>(count));
  out[out.size() - 5] = 2;  // the count of the bytes value
  out.insert(out.end(), utf8.data(), utf8.data() + count);
  for (int i = 1; i <= values.Size(); ++i) PutInteger(out, values[i]);
  return out;
}

void BM_HandEncoder(benchmark::State& state) {
  const XEBUnicodeString& text = Text();
  const XEBRawCollint& values = Integers();
  for (auto _ : state) {
    std::vector<char> out = HandEncode(text, values);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_HandEncoder);

// The same, with the vector sized once up front and each value copied in
// whole: the quickest a hand-written encoder gets.
void PutIntegerAt(char* at, char tag, int value) {
  const auto bits = static_cast<std::uint32_t>(value);
  const char bytes[5] = {tag, static_cast<char>(bits), static_cast<char>(bits >> 8),
                         static_cast<char>(bits >> 16), static_cast<char>(bits >> 24)};
  std::memcpy(at, bytes, 5);
}

std::vector<char> HandEncodeSized(const XEBUnicodeString& text, const XEBRawCollint& values) {
  std::vector<char> utf8(4 * static_cast<std::size_t>(text.GetLengthInChar()) + 1);
  std::size_t count = 0;
  text.ConvertToUTF8(utf8.data(), &count);
  std::vector<char> out(1 + 15 + count + 5 * static_cast<std::size_t>(values.Size()));
  char* at = out.data();
  *at++ = 1;
  PutIntegerAt(at, 1, 2);
  PutIntegerAt(at + 5, 1, static_cast<int>(count));
  PutIntegerAt(at + 10, 2, static_cast<int>(count));
  at += 15;
  std::memcpy(at, utf8.data(), count);
  at += count;
  for (int i = 1; i <= values.Size(); ++i, at += 5) PutIntegerAt(at, 1, values[i]);
  return out;
}

void BM_HandEncoderSized(benchmark::State& state) {
  const XEBUnicodeString& text = Text();
  const XEBRawCollint& values = Integers();
  for (auto _ : state) {
    std::vector<char> out = HandEncodeSized(text, values);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_HandEncoderSized);

// The encoders must write the same bytes, or the comparison means nothing.
bool SameBytes() {
  XEBUnicodeString text = Text();
  XEBRawCollint values = Integers();
  int size = 0;
  char* buffer = nullptr;
  HalvexFileServices::StreamString(text, values, size, buffer);
  const std::vector<char> streamed(buffer, buffer + size);
  XEBBBReleaseBuffer(buffer);
  return streamed == HandEncode(text, values) && streamed == HandEncodeSized(text, values);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!SameBytes()) {
    std::cerr << "the hand-written encoder does not write StreamString's bytes\n";
    return 1;
  }
  hfs_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\nmedian real time, as a ratio (below 1: faster than the peer)\n";
  reporter.PrintRatio("BM_StreamString", "BM_HandEncoder");
  reporter.PrintRatio("BM_StreamString", "BM_HandEncoderSized");
  benchmark::Shutdown();
  return 0;
}
