// A view into a tree removal at the moment another process could race it,
// for the tests that play that process: they move or refill a folder there
// and check what the removal does next. No observer is set in the product.
#pragma once

namespace xeb::posix {

class RemovalObserver {
 public:
  virtual ~RemovalObserver() = default;
  // Called once the removal has read the folder name (its name in the folder
  // above), unlinked its files and listed its sub-folders, before it goes
  // on; pass is 1 for its first reading and grows each time it is read again.
  virtual void Read(const char* name, int pass) = 0;
};

// Makes observer the one every tree removal in the process calls (null:
// none) until another is set. The caller keeps it alive until then.
void SetRemovalObserver(RemovalObserver* observer) noexcept;

}  // namespace xeb::posix
