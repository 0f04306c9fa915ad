// The tool's output: the buffer of standard output, tables in their three
// styles, display widths, times and the progress line.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "Tool.h"
#include "platform/XEBTime.h"
#include "platform/XEBUtf8.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace halvexfs {

namespace {

// Formats what the tool prints and sees that failed writes are noticed. Table holds all its rows
// until Print, while RowWriter sends TSV and JSON rows out as they come and keeps a Table only for
// the aligned style, whose column widths depend on every row. Both append to the one buffer behind
// Out(), which is offered for flushing after each row. CloseStandardOutput has to come after all
// other output, since it closes the stream and turns a write error into the exit status. Progress
// works apart from this, drawing on standard error from its own thread.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

#include "DisplayWidth.inc"

// The ranges must be sorted and must not overlap. upper_bound finds the first range that starts
// after cp, so only the one before it can hold cp. With 10-20 and 30-40, 25 lands on the second
// range, and the first ends at 20, so the answer is false. For a cp below all ranges there is no
// earlier one, and the test against ranges prevents a read before the array.
template <std::size_t N>
bool InRanges(const CodePointRange (&ranges)[N], char32_t cp) {
  const auto* end = ranges + N;
  const auto* at = std::upper_bound(
      ranges, end, cp, [](char32_t value, const CodePointRange& r) { return value < r.first; });
  return at != ranges && cp <= (at - 1)->last;
}

// Control characters take no column. The zero-width table is asked before the wide one, so a code
// point in both would count as 0.
std::size_t CodePointWidth(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
  if (InRanges(kZeroWidth, cp)) return 0;
  return InRanges(kWide, cp) ? 2 : 1;
}

// The next code point of UTF-8 text at i, advancing i; a byte that does not
// start a well-formed sequence is taken alone as U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  char32_t cp = 0xFFFD;
  const std::size_t length = XEBDecodeUtf8(text.data() + i, text.size() - i, &cp);
  // A length of 0 means no well-formed sequence starts here; stepping one byte anyway guarantees
  // that the callers' loops end.
  i += length == 0 ? 1 : length;
  return cp;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // January and February are counted as the last months of the year before, which puts the leap
  // day at the very end of a year.
  year -= month <= 2;
  // Division rounds toward zero, so negative years are shifted first to round down: year -1 gives
  // -400 / 400 = -1, where -1 / 400 would give era 0 and a negative year_of_era.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  // Months count from March as 0, and the formula gives the days before each: 0 for March, 155 / 5
  // = 31 for April, 1532 / 5 = 306 for January.
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01. For that date
  // the year becomes 1969, era 4, year_of_era 369, day_of_year 306 and day_of_era 135080; 584388 +
  // 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

bool IsTerminal(std::FILE* stream) {
#if defined(_WIN32)
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

using Json = nlohmann::ordered_json;

// Numbers, truths and missing values keep their JSON types, so a count is written as 12 and not
// "12", and an absent value as null instead of the "-" shown in text.
Json JsonValue(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::kNumber:
      return cell.number;
    case Cell::Kind::kTruth:
      return cell.truth;
    case Cell::Kind::kNone:
      return nullptr;
    case Cell::Kind::kText:
      break;
  }
  return cell.text;
}

// One row as a JSON object; bytes that are not UTF-8 (a file name's) become
// U+FFFD, since JSON text is Unicode.
std::string JsonRow(const std::vector<std::string>& keys, const std::vector<Cell>& cells) {
  Json row = Json::object();
  // The shorter list sets the end: a cell without a key is dropped, and a missing cell leaves its
  // key out of the object. Labels must give distinct keys, since a repeated key would overwrite
  // the earlier value.
  for (std::size_t i = 0; i < cells.size() && i < keys.size(); ++i)
    row[keys[i]] = JsonValue(cells[i]);
  // An indent of -1 keeps the object on one line. Without the replace handler, dump would throw on
  // a byte that is not UTF-8.
  return row.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<std::string> JsonKeys(const std::vector<std::string>& header) {
  std::vector<std::string> keys;
  for (const std::string& label : header) keys.push_back(JsonKey(label));
  return keys;
}

void AppendTsvLine(std::string& out, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += '\t';
    out += TsvField(cells[i]);
  }
  out += '\n';
}

void AppendTsvLine(std::string& out, const std::vector<Cell>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += '\t';
    out += TsvField(cells[i].text);
  }
  out += '\n';
}

}  // namespace

// Scans for a lone surrogate before converting, because one such unit sends the whole string
// through ConvertToChar; otherwise the text is converted straight into the end of out.
void AppendNarrow(std::string& out, const XEBUnicodeString& s) {
  const std::u16string_view units = s.Utf16();
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit < 0xD800 || unit > 0xDFFF) continue;
    // A high surrogate followed by a low one is a proper pair, and both units are passed over. A
    // low surrogate reached by the loop itself therefore has no partner.
    if (unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    out += s.ConvertToChar();  // a lone surrogate: only this form keeps its byte
    return;
  }
  const std::size_t before = out.size();
  // Room for the worst case is made first, as UTF-8 needs at most three bytes per UTF-16 unit; the
  // last resize cuts out back to the bytes written.
  out.resize(before + 4 * units.size() + 1);
  std::size_t written = 0;
  s.ConvertToUTF8(out.data() + before, &written);
  out.resize(before + written);
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    // ASCII, nearly every byte of a long listing, needs no decoding or table:
    // a control character takes no column, any other one.
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      width += c >= 0x20 && c != 0x7F ? 1 : 0;
      ++i;
      continue;
    }
    width += CodePointWidth(NextCodePoint(utf8, i));
  }
  return width;
}

// The backslash is escaped too, so the original can be recovered: a real tab and a name holding a
// backslash followed by t give different fields.
std::string TsvField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Each run of characters other than ASCII letters and digits becomes one underscore, written only
// when another word character follows. So "Size (bytes)" gives size_bytes, with nothing left of
// the closing bracket, and a leading run is dropped because key is still empty. A label without
// such letters or digits gives an empty key.
std::string JsonKey(std::string_view header) {
  std::string key;
  bool gap = false;
  for (const char c : header) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!word) {
      gap = !key.empty();
      continue;
    }
    if (gap) key += '_';
    gap = false;
    key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return key;
}

std::string IsoTime(std::int64_t seconds) {
  // The local calendar through the platform's time service; the offset is
  // what the local fields, read as UTC, differ from the time itself.
  const std::string fields =
      Narrow(XEBTime(seconds).ConvertToString(XEBUnicodeString("%Y %m %d %H %M %S"), 0));
  long long year = 0;
  int month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(fields.c_str(), "%lld %d %d %d %d %d", &year, &month, &day, &hour, &minute,
                  &second) != 6) {
    return "-";
  }
  const std::int64_t as_utc =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
      hour * 3600 + minute * 60 + second;
  // In a zone one hour ahead of UTC, time 0 has the local fields 1970 1 1 1 0 0, so as_utc is
  // 3600, the offset is 3600 and the text ends in +01:00.
  const std::int64_t offset = as_utc - seconds;
  // The sign is printed on its own, so hours and minutes come from the absolute value: -5400
  // seconds gives 90 minutes, shown as -01:30.
  const std::int64_t minutes = (offset < 0 ? -offset : offset) / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", year, month, day,
                hour, minute, second, offset < 0 ? '-' : '+', static_cast<int>(minutes / 60),
                static_cast<int>(minutes % 60));
  return text;
}

void Output::Flush() {
  // The write is tried even after an earlier error, but only the first error is kept. EIO stands
  // in when errno gives no cause, so that error_ never stays 0 after a failure.
  if (!buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size() && error_ == 0) {
    error_ = errno != 0 ? errno : EIO;
  }
  if (std::fflush(stdout) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
  // The buffer is emptied even when the write failed; those bytes are not tried again, and the
  // error is left for CloseStandardOutput to tell.
  buffer_.clear();
}

// Returns status unchanged if all output was written, else reports the first error and returns
// kExitFailure. The tool's own buffer goes first, then std::cout, and the stream is closed last,
// since a close can still fail on data the C library holds.
int CloseStandardOutput(int status) {
  Output& out = Out();
  out.Flush();
  int error = out.error();
  // Cleared so that a failed flush of std::cout is not blamed on an errno left by some earlier
  // call.
  errno = 0;
  if (!std::cout.flush() && error == 0) error = errno != 0 ? errno : EIO;
  if (error == 0 && std::ferror(stdout) != 0) error = EIO;  // a failure errno no longer tells
  if (std::fclose(stdout) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error == 0) return status;
  std::fprintf(stderr, "halvexfs: write error: %s\n", std::strerror(error));
  return kExitFailure;
}

// Built on first use and shared by every caller, so all table output goes through one buffer in
// order.
Output& Out() {
  static Output out;
  return out;
}

// The cell holds the value twice: as text for the aligned and TSV styles, and as a number for
// JSON.
Cell Cell::Number(long long value) {
  Cell cell(std::to_string(value));
  cell.kind = Kind::kNumber;
  cell.number = value;
  return cell;
}

Cell Cell::Truth(bool value) {
  Cell cell(value ? "yes" : "no");
  cell.kind = Kind::kTruth;
  cell.truth = value;
  return cell;
}

Cell Cell::None() {
  Cell cell("-");
  cell.kind = Kind::kNone;
  return cell;
}

void Table::Print(const Tool& tool) const {
  std::string& out = Out().buffer();
  switch (tool.style()) {
    case Style::kTsv:
      AppendTsvLine(out, header_);
      for (const auto& row : rows_) {
        AppendTsvLine(out, row);
        Out().MaybeFlush();
      }
      return;
    case Style::kJson: {
      const std::vector<std::string> keys = JsonKeys(header_);
      out += "[";
      for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The comma goes before each row but the first, so none trails the last one, and an empty
        // table still gives a valid empty array.
        out += i == 0 ? "\n" : ",\n";
        out += JsonRow(keys, rows_[i]);
        Out().MaybeFlush();
      }
      out += "\n]\n";
      return;
    }
    case Style::kAligned:
      break;
  }
  // For a person: a name that holds a tab, newline or other control
  // character is shown quoted with escapes, as ls shows it on a terminal,
  // so that every row stays one line.
  // Each cell is shown as its own text, measured once; only one that needs
  // quoting gets a text of its own. A long listing of a tree holds every row
  // here, so a copy of each cell would be a second allocation per cell.
  const auto needs_quoting = [](const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte < 0x20 || byte == 0x7F;
    });
  };
  struct Shown {
    const std::string* text;
    std::size_t width;
  };
  const std::size_t columns = header_.size();
  std::deque<std::string> quoted;  // keeps its texts where they are as it grows
  std::vector<Shown> shown;        // columns per row; a row's missing cells are null
  // Holds the header and all rows as one flat list, columns entries to a row. The entries point
  // into header_, rows_ and quoted, none of which may move their texts before the lines are
  // written.
  shown.reserve((rows_.size() + 1) * columns);
  std::vector<std::size_t> width(columns);
  const auto add = [&](const std::string& text, std::size_t column) {
    const std::string* cell = &text;
    if (needs_quoting(text)) cell = &quoted.emplace_back(Quote(text));
    shown.push_back({cell, DisplayWidth(*cell)});
    width[column] = std::max(width[column], shown.back().width);
  };
  for (std::size_t i = 0; i < columns; ++i) {
    shown.push_back({&header_[i], DisplayWidth(header_[i])});
    width[i] = shown.back().width;
  }
  for (const auto& row : rows_) {
    std::size_t i = 0;
    for (; i < row.size() && i < columns; ++i) add(row[i].text, i);
    // Short rows are filled up with null entries, so that stepping by columns below always lands
    // on the start of a row. Cells beyond the header are left out.
    for (; i < columns; ++i) shown.push_back({nullptr, 0});
  }
  std::vector<bool> right(columns);
  for (const std::size_t column : right_) {
    if (column < columns) right[column] = true;
  }
  // With no columns, shown is empty and the loop does not run, though start would never advance.
  for (std::size_t start = 0; start < shown.size(); start += columns) {
    std::size_t cells = 0;
    while (cells < columns && shown[start + cells].text != nullptr) ++cells;
    for (std::size_t i = 0; i < cells; ++i) {
      const Shown& cell = shown[start + i];
      // Cannot wrap below zero, as width[i] is the largest width in the column.
      const std::size_t gap = width[i] - cell.width;
      if (right[i]) out.append(gap, ' ');
      out += *cell.text;
      // Two spaces part the columns, and a left-aligned cell adds its gap: "ab" in a column of
      // width 4 is followed by 4 spaces. The last cell of a line gets none, which avoids trailing
      // blanks.
      if (i + 1 < cells) out.append((right[i] ? 0 : gap) + 2, ' ');
    }
    out += '\n';
    Out().MaybeFlush();
  }
}

// aligned_ takes the labels as given, before the JSON branch turns header_ into keys. The TSV
// header and the opening bracket go out at once, so they appear even if no row follows.
RowWriter::RowWriter(const Tool& tool, std::vector<std::string> header)
    : tool_(tool), header_(std::move(header)), aligned_(header_) {
  if (tool_.style() == Style::kTsv) AppendTsvLine(Out().buffer(), header_);
  if (tool_.style() == Style::kJson) {
    header_ = JsonKeys(header_);
    Out().Append("[");
  }
}

RowWriter::~RowWriter() { Finish(); }

void RowWriter::Row(std::vector<Cell> cells) {
  switch (tool_.style()) {
    case Style::kAligned:
      aligned_.Row(std::move(cells));
      return;
    case Style::kTsv:
      AppendTsvLine(Out().buffer(), cells);
      break;
    case Style::kJson:
      // rows_ is still 0 only for the first row, the one that takes no comma.
      Out().Append(rows_ == 0 ? "\n" : ",\n");
      Out().Append(JsonRow(header_, cells));
      break;
  }
  ++rows_;
  Out().MaybeFlush();
}

// Runs once, whether called directly or by the destructor, so the closing bracket or the aligned
// table is not written twice.
void RowWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  if (tool_.style() == Style::kAligned) aligned_.Print(tool_);
  if (tool_.style() == Style::kJson) Out().Append("\n]\n");
}

// Shared by the command's thread and the drawer. done is atomic so that counting takes no lock,
// stop is guarded by mutex, and shown belongs to the drawer alone.
struct Progress::State {
  std::string what;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> done{0};
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::size_t shown = 0;  // length of the line on the terminal
  std::thread drawer;
};

Progress::Progress(std::string what, bool prints_output) : state_(nullptr) {
  // No thread is started when nobody would see the line, or when it would mix with output on the
  // same terminal. state_ then stays null, which Count and the destructor check.
  if (!IsTerminal(stderr) || (prints_output && IsTerminal(stdout))) return;
  state_ = new State;
  state_->what = std::move(what);
  state_->drawer = std::thread([s = state_] {
    std::unique_lock<std::mutex> lock(s->mutex);
    // A timeout returns false and leads to a redraw, five times a second at most; only stop ends
    // the loop. The predicate is tested before sleeping too, so a stop set early is not missed.
    while (!s->wake.wait_for(lock, std::chrono::milliseconds(200), [s] { return s->stop; })) {
      const std::string line =
          Line(s->what, s->done.load(), std::chrono::steady_clock::now() - s->start);
      if (line.empty()) continue;
      std::string padded = "\r" + line;
      // The carriage return only moves back to the start of the line, so the rest of a longer
      // earlier text is covered with spaces: 2 of them if 30 characters are followed by 28.
      if (line.size() < s->shown) padded.append(s->shown - line.size(), ' ');
      std::fputs(padded.c_str(), stderr);
      std::fflush(stderr);
      s->shown = line.size();
    }
    if (s->shown > 0) {
      std::fputs(("\r" + std::string(s->shown, ' ') + "\r").c_str(), stderr);
      std::fflush(stderr);
    }
  });
}

Progress::~Progress() {
  if (state_ == nullptr) return;
  {
    // stop is set under the lock so that it cannot fall between the drawer's test and its sleep.
    // The join must come before the delete, since the drawer uses the state until it ends and
    // wipes its line last.
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
  }
  state_->wake.notify_one();
  state_->drawer.join();
  delete state_;
}

void Progress::Count(std::uint64_t done) {
  // Relaxed order is enough: the number is only displayed, and no other data depends on it.
  if (state_ != nullptr) state_->done.store(done, std::memory_order_relaxed);
}

std::string Progress::Line(const std::string& what, std::uint64_t done,
                           std::chrono::steady_clock::duration elapsed) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  // An empty line tells the drawer to skip, so a command that ends within a second shows nothing.
  // After 3.7 seconds with 1200 done, "scan" gives "halvexfs: scan: 1200 so far, 3 s".
  if (seconds < 1) return "";
  std::string line = "halvexfs: " + what + ": ";
  if (done > 0) line += std::to_string(done) + " so far, ";
  return line + std::to_string(seconds) + " s";
}

}  // namespace halvexfs
