// The size of the buffer that a text's UTF-8 form is made in.
#pragma once

#include <climits>
#include <cstddef>

namespace hfs {

// 4 bytes per character and 1 for the terminator, or false when that number
// would not fit an int (a length above 536,870,911): such a text is refused
// rather than given a buffer whose size wrapped around.
constexpr bool TextBufferSize(int length, std::size_t& size) {
  if (length < 0 || length > (INT_MAX - 1) / 4) return false;
  size = 4 * static_cast<std::size_t>(length) + 1;
  return true;
}

}  // namespace hfs
