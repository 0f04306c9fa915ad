// The extension filter of the directory listing, decided on a name's narrow
// (UTF-8) bytes so that a name the filter rejects is never widened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/XEBListValXEBUnicodeString.h"

namespace hfs {

// The filter's texts, each also in narrow form when it is ASCII: the extension
// of most names is ASCII and is then compared as bytes. Keeps views of the
// texts, which must outlive it and stay unchanged.
class ExtensionFilter {
 public:
  explicit ExtensionFilter(const XEBListValXEBUnicodeString& extensions);

  bool empty() const { return texts_.empty(); }

  // Whether the extension of the name whose narrow form is given (as the
  // extension locator finds it in the widened name, the empty text when
  // there is none) is one of the filter's texts, compared exactly: the answer
  // the widened name would give, without widening it.
  bool Lists(std::string_view name) const;

 private:
  struct Text {
    std::u16string_view units;
    std::string ascii;
    bool is_ascii;
  };
  std::vector<Text> texts_;
};

}  // namespace hfs
