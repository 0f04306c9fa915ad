// The DLName registry (XEBDLName.h): names, their folders, and the
// translation of DLName paths into logical and real paths.
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DLNameWalk.h"
#include "RealServices.h"
#include "SystemRules.h"
#include "ThreadSafety.h"
#include "platform/XEBDLName.h"
#include "platform/XEBDLNameSeam.h"
#include "platform/XEBMemory.h"

namespace xeb {
namespace {

constexpr std::u16string_view kScheme = u"XEBDLN://";

bool IsWhiteSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' ||
         c == u'\u00A0' || c == u'\u2028' || c == u'\u2029' || c == u'\u3000' ||
         (c >= u'\u2000' && c <= u'\u200A');
}

bool IsValidName(std::u16string_view name) {
  if (name.empty() || name.front() == u'#') return false;
  for (const char16_t c : name) {
    if (c == u'\0' || IsAnySeparator(c) || c == u':' || c == u'=' || IsWhiteSpace(c)) return false;
  }
  return true;
}

bool IsAbsoluteFolder(std::u16string_view folder) {
  // A line break would split the folder's line of the definitions file.
  if (folder.find_first_of(std::u16string_view(u"\0\r\n", 3)) != std::u16string_view::npos) {
    return false;
  }
  return xeb::system::IsAbsoluteFolder(folder);
}

// Splits a DLName path (or, with or without its scheme, a logical path) into
// its name, which may be a bad one, and what follows it.
void SplitAtName(std::u16string_view path, std::u16string_view& name, std::u16string_view& rest) {
  if (path.substr(0, kScheme.size()) == kScheme) path.remove_prefix(kScheme.size());
  std::size_t end = 0;
  while (end < path.size() && !IsAnySeparator(path[end])) ++end;
  name = path.substr(0, end);
  rest = path.substr(end);
}

// SplitAtName; false for a bad name.
bool SplitName(std::u16string_view path, std::u16string_view& name, std::u16string_view& rest) {
  SplitAtName(path, name, rest);
  return IsValidName(name);
}

// Calls take(component) for each component of rest, skipping empty and "."
// ones. False, at once, for a ".." component or a NUL.
template <class Take>
bool ForEachComponent(std::u16string_view rest, Take take) {
  for (std::size_t at = 0; at < rest.size();) {
    ++at;  // the separator
    std::size_t stop = at;
    while (stop < rest.size() && !IsAnySeparator(rest[stop])) ++stop;
    const std::u16string_view component = rest.substr(at, stop - at);
    at = stop;
    if (component.empty() || component == u".") continue;
    if (component == u".." || component.find(u'\0') != std::u16string_view::npos) return false;
    take(component);
  }
  return true;
}

// Appends each component of rest to out behind separator; the first one
// without it when first_bare (behind a folder's own trailing separator).
void AppendComponents(std::u16string_view rest, char16_t separator, bool first_bare,
                      XEBUnicodeString& out) {
  ForEachComponent(rest, [&](std::u16string_view component) {
    if (!first_bare) out.AppendUtf16(&separator, 1);
    first_bare = false;
    out.AppendUtf16(component);
  });
}

bool ValidComponents(std::u16string_view rest) {
  return ForEachComponent(rest, [](std::u16string_view) {});
}

struct ViewHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view text) const {
    return std::hash<std::u16string_view>{}(text);
  }
};

struct Entry {
  XEBUnicodeString* name;
  XEBUnicodeString* folder;
};

}  // namespace

struct LocalDLNameRegistry::State {
  bool default_file = true;
  XEBUnicodeString file;

  std::once_flag loaded;
  std::atomic<bool> ready{false};  // set once loaded has run
  SharedMutex mutex;
  // Every string the registry ever kept, never changed or removed: what was
  // handed out stays valid while another thread registers.
  std::deque<XEBUnicodeString> arena XEB_GUARDED_BY(mutex);
  std::vector<Entry> entries XEB_GUARDED_BY(mutex);  // registration order
  std::unordered_map<std::u16string, std::size_t, ViewHash, std::equal_to<>> index
      XEB_GUARDED_BY(mutex);
  std::vector<XEBDLNameProblem> problems XEB_GUARDED_BY(mutex);

  void Load() {
    // call_once stores to thread-local storage and calls into the C library
    // each time; once the file is read, the flag alone decides.
    if (ready.load(std::memory_order_acquire)) return;
    std::call_once(loaded, [this] {
      ReadFile();
      ready.store(true, std::memory_order_release);
    });
  }

  void ReadFile() {
    XEBUnicodeString path = file;
    if (default_file && FAILED(XEBGetDLNameDefinitionsFile(path, false))) return;
    if (path.GetLengthInChar() == 0) return;
    std::vector<XEBDLNameDefinition> definitions;
    std::vector<XEBDLNameProblem> found;
    // A file that cannot be read leaves its reason as a problem at line 0.
    XEBReadDLNameDefinitions(path, definitions, found);
    WriterLock lock(mutex);
    problems = std::move(found);
    for (const XEBDLNameDefinition& definition : definitions) {
      SetLocked(definition.name, definition.folder);
    }
  }

  HRESULT SetLocked(const XEBUnicodeString& name, const XEBUnicodeString& folder)
      XEB_REQUIRES(mutex) {
    const auto found = index.find(std::u16string_view(name.Utf16()));
    if (found != index.end()) {
      Entry& entry = entries[found->second];
      if (*entry.folder == folder) return S_FALSE;
      entry.folder = &arena.emplace_back(folder);
      return S_OK;
    }
    XEBUnicodeString* kept_name = &arena.emplace_back(name);
    XEBUnicodeString* kept_folder = &arena.emplace_back(folder);
    index.emplace(name.Utf16(), entries.size());
    entries.push_back({kept_name, kept_folder});
    return S_OK;
  }
};

LocalDLNameRegistry::LocalDLNameRegistry() : state_(new State) {}

LocalDLNameRegistry::LocalDLNameRegistry(const XEBUnicodeString& definitions_file)
    : state_(new State) {
  state_->default_file = false;
  state_->file = definitions_file;
}

LocalDLNameRegistry::~LocalDLNameRegistry() = default;

HRESULT LocalDLNameRegistry::GetDLNameList(unsigned int& count, XEBUnicodeString**& names) {
  state_->Load();
  XEBDLNameWalk* walk = XEBDLNameWalk::Innermost();
  if (walk != nullptr && walk->owner_ != nullptr) walk = nullptr;  // kept by an earlier list
  ReaderLock lock(state_->mutex);
  const auto size = static_cast<unsigned int>(state_->entries.size());
  XEBUnicodeString** array = XEBNewStringArray(size);
  for (unsigned int i = 0; i < size; ++i) array[i] = state_->entries[i].name;
  if (walk != nullptr) {
    // The walk's entries as the list sees them, under the list's own lock.
    walk->entries_.resize(size);
    for (unsigned int i = 0; i < size; ++i) {
      walk->entries_[i] = {state_->entries[i].name, state_->entries[i].folder};
    }
    walk->owner_ = static_cast<const DLNameRegistry*>(this);
  }
  count = size;
  names = array;
  return S_OK;
}

HRESULT LocalDLNameRegistry::GetDLNameSubList(const XEBUnicodeString* prefix, unsigned int& count,
                                              XEBUnicodeString**& names) {
  state_->Load();
  const std::u16string_view start =
      prefix != nullptr ? std::u16string_view(prefix->Utf16()) : std::u16string_view();
  std::vector<XEBUnicodeString> matches;
  {
    ReaderLock lock(state_->mutex);
    for (const Entry& entry : state_->entries) {
      if (std::u16string_view(entry.name->Utf16()).substr(0, start.size()) == start) {
        matches.push_back(*entry.name);
      }
    }
  }
  const auto size = static_cast<unsigned int>(matches.size());
  XEBUnicodeString** array = XEBNewStringArray(size);
  for (unsigned int i = 0; i < size; ++i) array[i] = XEBNewString(std::move(matches[i]));
  count = size;
  names = array;
  return S_OK;
}

HRESULT LocalDLNameRegistry::GetDLName(const XEBUnicodeString& dlname, XEBUnicodeString*& folder) {
  state_->Load();
  ReaderLock lock(state_->mutex);
  const auto found = state_->index.find(std::u16string_view(dlname.Utf16()));
  if (found == state_->index.end()) return E_FAIL;
  folder = state_->entries[found->second].folder;
  return S_OK;
}

HRESULT LocalDLNameRegistry::SetDLName(const XEBUnicodeString& dlname,
                                       const XEBUnicodeString& folder) {
  if (FAILED(XEBCheckDLName(dlname)) || FAILED(XEBCheckDLNameFolder(folder))) return E_INVALIDARG;
  state_->Load();
  WriterLock lock(state_->mutex);
  return state_->SetLocked(dlname, folder);
}

// Both translations build their path in the string they hand over, so that
// a string kept for reuse (XEBStringReuse) is filled in its own block.
HRESULT LocalDLNameRegistry::MakeLogicalPath(const XEBUnicodeString& dlname_path,
                                             XEBUnicodeString*& logical) {
  std::u16string_view name, rest;
  if (!SplitName(dlname_path.Utf16(), name, rest) || !ValidComponents(rest)) return E_INVALIDARG;
  XEBUnicodeString* text = XEBNewString(XEBUnicodeString());
  text->AppendUtf16(kScheme).AppendUtf16(name);
  AppendComponents(rest, u'/', false, *text);
  logical = text;
  return S_OK;
}

HRESULT LocalDLNameRegistry::GetRealPath(const XEBUnicodeString& logical_path,
                                         XEBUnicodeString*& real) {
  const std::u16string_view path = logical_path.Utf16();
  if (path.substr(0, kScheme.size()) != kScheme) return E_INVALIDARG;
  std::u16string_view name, rest;
  SplitAtName(path, name, rest);
  if (!ValidComponents(rest)) return E_INVALIDARG;
  state_->Load();
  // Made before the lock is taken: the memory it comes from is the seam's.
  XEBUnicodeString* text = XEBNewString(XEBUnicodeString());
  bool registered = false;
  if (const XEBUnicodeString* folder = WalkedFolder(this, name.data(), name.size());
      folder != nullptr) {
    text->Append(*folder);
    registered = true;
  }
  if (!registered) {
    ReaderLock lock(state_->mutex);
    const auto found = state_->index.find(name);
    if (found != state_->index.end()) {
      text->Append(*state_->entries[found->second].folder);
      registered = true;
    }
  }
  if (!registered) {
    XEBDeleteString(text);
    // Only good names are registered, so the name is judged on a miss only.
    return IsValidName(name) ? XEB_E_PATH_NOT_FOUND : E_INVALIDARG;
  }
  // The folder's own trailing separator (a root's) stands for the first one.
  const std::u16string_view folder = text->Utf16();
  const bool ends_in_separator = !folder.empty() && IsNativeSeparator(folder.back());
  AppendComponents(rest, kNativeSeparator, ends_in_separator, *text);
  real = text;
  return S_OK;
}

std::vector<XEBDLNameProblem> LocalDLNameRegistry::Problems() {
  state_->Load();
  ReaderLock lock(state_->mutex);
  return state_->problems;
}

const XEBUnicodeString* WalkedFolder(const DLNameRegistry* registry, const char16_t* name,
                                     std::size_t size) {
  XEBDLNameWalk* walk = XEBDLNameWalk::Innermost();
  if (walk == nullptr || walk->owner_ != registry) return nullptr;
  // A walk asks about its list's names in order, each a few times: the
  // entry found last, then the one after it.
  const std::u16string_view wanted(name, size);
  const std::size_t last = std::min(walk->next_ + 2, walk->entries_.size());
  for (std::size_t at = walk->next_; at < last; ++at) {
    if (std::u16string_view(walk->entries_[at].name->Utf16()) == wanted) {
      walk->next_ = at;
      return walk->entries_[at].folder;
    }
  }
  return nullptr;
}

bool StatusFolderOfAddress(const XEBUnicodeString& address, const XEBUnicodeString*& folder) {
  const std::u16string_view path = address.Utf16();
  if (path.substr(0, kScheme.size()) != kScheme) return false;
  std::u16string_view name, rest;
  SplitAtName(path, name, rest);
  if (!rest.empty()) return false;
  // Only the registry in use answers, so no registry of a test is passed by.
  DLNameRegistry& current = Current<DLNameRegistry>();
  const XEBUnicodeString* kept = WalkedFolder(&current, name.data(), name.size());
  if (kept == nullptr) return false;
  folder = kept;
  return true;
}

}  // namespace xeb

namespace {

// The innermost walk of this thread: a function's own thread_local, as the
// string reuse's (Memory.cpp), for the Windows build's link.
XEBDLNameWalk*& InnermostWalk() {
  static thread_local XEBDLNameWalk* innermost = nullptr;
  return innermost;
}

}  // namespace

XEBDLNameWalk::XEBDLNameWalk() : outer_(InnermostWalk()) { InnermostWalk() = this; }

XEBDLNameWalk::~XEBDLNameWalk() { InnermostWalk() = outer_; }

XEBDLNameWalk* XEBDLNameWalk::Innermost() { return InnermostWalk(); }

HRESULT XEBCheckDLName(const XEBUnicodeString& dlname) {
  return xeb::IsValidName(dlname.Utf16()) ? S_OK : E_INVALIDARG;
}

HRESULT XEBCheckDLNameFolder(const XEBUnicodeString& folder) {
  return xeb::IsAbsoluteFolder(folder.Utf16()) ? S_OK : E_INVALIDARG;
}

HRESULT XEBGetDLNameList(void* reserved1, void* reserved2, unsigned int* count,
                         XEBUnicodeString*** names) {
  if (reserved1 != nullptr || reserved2 != nullptr || count == nullptr || names == nullptr) {
    return E_INVALIDARG;
  }
  *count = 0;
  *names = nullptr;
  return xeb::Current<xeb::DLNameRegistry>().GetDLNameList(*count, *names);
}

HRESULT XEBGetDLNameSubList(XEBUnicodeString* prefix, unsigned int* count,
                            XEBUnicodeString*** names) {
  if (count == nullptr || names == nullptr) return E_INVALIDARG;
  *count = 0;
  *names = nullptr;
  return xeb::Current<xeb::DLNameRegistry>().GetDLNameSubList(prefix, *count, *names);
}

HRESULT XEBGetDLName(XEBUnicodeString* dlname, XEBUnicodeString** folder) {
  if (dlname == nullptr || folder == nullptr) return E_INVALIDARG;
  return xeb::Current<xeb::DLNameRegistry>().GetDLName(*dlname, *folder);
}

HRESULT XEBSetDLName(const XEBUnicodeString& dlname, const XEBUnicodeString& folder) {
  return xeb::Current<xeb::DLNameRegistry>().SetDLName(dlname, folder);
}

HRESULT XEBMakeLogicalPath(const XEBUnicodeString& dlname_path, int reserved,
                           XEBUnicodeString** logical) {
  if (reserved != 0 || logical == nullptr) return E_INVALIDARG;
  return xeb::Current<xeb::DLNameRegistry>().MakeLogicalPath(dlname_path, *logical);
}

HRESULT XEBGetRealPath(const XEBUnicodeString& logical_path, XEBUnicodeString** real,
                       int reserved) {
  if (reserved != 0 || real == nullptr) return E_INVALIDARG;
  return xeb::Current<xeb::DLNameRegistry>().GetRealPath(logical_path, *real);
}

std::vector<XEBDLNameProblem> XEBGetDLNameLoadProblems() {
  return static_cast<xeb::LocalDLNameRegistry&>(xeb::Default<xeb::DLNameRegistry>()).Problems();
}
