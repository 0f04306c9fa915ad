// The C interface: each function turns its C arguments into the services'
// types, calls the one service it stands for and hands the answer back in C
// form. No rule of a service is repeated here.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "HalvexFileServices.h"
#include "HalvexFileServicesC.h"

// Carries C calls over to HalvexFileServices, HalvexMorlaDLNameServices and
// HalvexPreferenceFileServices, running the work inside Guarded so that exceptions come back as
// result codes. Text and truth outputs are cleared first, then pointers are checked and texts read
// through TextIn, and the service runs last, so a bad pointer stops the call before the service
// has done anything. Texts go back as malloc blocks made by TextOut::Give, with Answer merging the
// service's result and the copy's, and the caller releases them with hfs_free. Lists travel as
// hfs_list handles, which own their strings and end in hfs_list_free.
static_assert(HFS_S_OK == S_OK && HFS_S_FALSE == S_FALSE && HFS_E_FAIL == E_FAIL &&
              HFS_E_POINTER == E_POINTER && HFS_E_INVALIDARG == E_INVALIDARG &&
              HFS_E_OUTOFMEMORY == E_OUTOFMEMORY);
// Guarded casts an HRESULT to hfs_result without looking at it, so both need the same width for a
// code to keep all its bits. With the equal values above, the lambdas may return either family of
// names.
static_assert(sizeof(hfs_result) == sizeof(HRESULT));

// The list handle C callers hold. The two members run in parallel but are not kept the same
// length: appending touches items alone, and narrow catches up in hfs_list_get.
struct hfs_list {
  // Addressed from 1, while narrow and the C interface count from 0.
  XEBListValXEBUnicodeString items;
  // The narrow form of each item, made when it is first asked for and kept
  // as long as the list, so the pointers hfs_list_get gives stay valid.
  std::vector<std::unique_ptr<std::string>> narrow;
};

namespace {

// The narrow form of text with its true length: a U+0000 inside the text
// stays a NUL byte, where ConvertToChar's C string would end.
std::string NarrowOf(const XEBUnicodeString& text) {
  std::size_t size = 0;
  const char* narrow = text.ConvertToChar(&size);
  return std::string(narrow, size);
}

// Reads a C text argument into out; false for NULL with a length.
bool TextIn(const char* data, std::size_t size, XEBUnicodeString& out) {
  // NULL stands for an empty text when the length is 0 or HFS_NTS; NULL with length 5 is refused.
  // out is not written here, so callers must pass a freshly made, empty string.
  if (data == nullptr) return size == 0 || size == HFS_NTS;
  // HFS_NTS is a marker and not a length, so it must be caught before FromNarrow would take it as
  // a byte count.
  if (size == HFS_NTS) {
    out = XEBUnicodeString(data);
    return true;
  }
  // A NUL byte inside the length is the character U+0000.
  out = XEBUnicodeString::FromNarrow(data, size);
  return true;
}

// One text output: cleared on entry, filled from the service's text.
class TextOut {
 public:
  // Clearing happens in the constructor so that it comes before the argument checks: a call that
  // returns HFS_E_POINTER still leaves NULL and 0 in whichever outputs were given.
  TextOut(char** text, std::size_t* size) : text_(text), size_(size) {
    if (text_ != nullptr) *text_ = nullptr;
    if (size_ != nullptr) *size_ = 0;
  }
  // Must be true before Give is called, since Give writes through text_ unchecked. The size output
  // may be NULL; the text output may not.
  bool Usable() const { return text_ != nullptr; }

  HRESULT Give(const XEBUnicodeString& text) const {
    // The text's own narrow form is copied straight into the caller's block.
    std::size_t size = 0;
    const char* narrow = text.ConvertToChar(&size);
    // malloc and not new, because hfs_free releases the block with std::free. The extra byte holds
    // the terminator: "abc" takes 4 bytes and reports size 3, and an empty text still gives a
    // 1-byte block, not NULL.
    auto* copy = static_cast<char*>(std::malloc(size + 1));
    // Both outputs still hold their cleared values here, so a failed copy leaves the caller
    // nothing to free.
    if (copy == nullptr) return E_OUTOFMEMORY;
    std::memcpy(copy, narrow, size);
    copy[size] = '\0';
    *text_ = copy;
    if (size_ != nullptr) *size_ = size;
    return S_OK;
  }

 private:
  char** text_;
  std::size_t* size_;
};

// The service's result, unless handing its texts over failed.
HRESULT Answer(HRESULT service, HRESULT given) { return FAILED(given) ? given : service; }
// Both Give calls have run, in no fixed order, by the time this is entered. One text may therefore
// have been handed over although the other failed, and the caller still owns that one.
HRESULT Answer(HRESULT service, HRESULT first, HRESULT second) {
  return Answer(service, FAILED(first) ? first : second);
}

// A truth output: must be given; set to 0 on entry.
int* TruthOut(int* truth) {
  // Callers run this before they read their text arguments, so a refused call leaves 0 and not an
  // old value. The pointer is passed through, NULL included, for the caller to test.
  if (truth != nullptr) *truth = 0;
  return truth;
}

// Runs one call; nothing thrown inside (memory running out, most likely)
// reaches the C caller.
template <class Call>
hfs_result Guarded(Call&& call) noexcept {
  try {
    // The lambdas spell out HRESULT as their return type because their return statements mix HFS_
    // constants, S_OK and service results, from which one type could not be deduced.
    return static_cast<hfs_result>(call());
  } catch (const std::bad_alloc&) {
    // Must stand before the catch-all, which would otherwise turn running out of memory into
    // HFS_E_FAIL.
    return HFS_E_OUTOFMEMORY;
  } catch (...) {
    return HFS_E_FAIL;
  }
}

// The services that answer a text for one text.
template <class Service>
hfs_result TextForText(const char* in, std::size_t in_size, char** out, std::size_t* out_size,
                       Service&& service) {
  return Guarded([&]() -> HRESULT {
    const TextOut result(out, out_size);
    XEBUnicodeString text;
    // Usable is tested first, so the text is not converted when there is nowhere to put the
    // answer. The service later gets text as a changeable reference, which is harmless to the
    // caller because it is a local copy.
    if (!result.Usable() || !TextIn(in, in_size, text)) return HFS_E_POINTER;
    return result.Give(service(text));
  });
}

// The services that answer a truth value for a folder and a file name.
template <class Service>
hfs_result TruthForFolderAndName(const char* folder, std::size_t folder_size, const char* file_name,
                                 std::size_t file_name_size, int* truth, Service&& service) {
  // The result code tells only whether the question could be asked; the answer travels in truth. A
  // service that says no gives S_OK with 0.
  return Guarded([&]() -> HRESULT {
    int* const out = TruthOut(truth);
    XEBUnicodeString folder_in, name_in;
    if (out == nullptr || !TextIn(folder, folder_size, folder_in) ||
        !TextIn(file_name, file_name_size, name_in)) {
      return HFS_E_POINTER;
    }
    *out = service(folder_in, name_in);
    return S_OK;
  });
}

}  // namespace

extern "C" {

// ---- Memory, lists, version ----------------------------------------------

void hfs_free(void* memory) { std::free(memory); }

// The text belongs to the library and did not come from malloc, so it must not be passed to
// hfs_free.
const char* hfs_version(void) { return HFS_VERSION; }

hfs_result hfs_list_create(hfs_list** list) {
  // Checked outside Guarded because the next statement already writes through list. If new then
  // throws, *list stays NULL and the result is HFS_E_OUTOFMEMORY.
  if (list == nullptr) return HFS_E_POINTER;
  *list = nullptr;
  return Guarded([&]() -> HRESULT {
    *list = new hfs_list;
    return S_OK;
  });
}

// The text is copied into the list, so the caller's buffer may go away afterwards. NULL with
// length 0 or HFS_NTS appends an empty item; a NULL list is refused.
hfs_result hfs_list_append(hfs_list* list, const char* text, size_t text_size) {
  return Guarded([&]() -> HRESULT {
    XEBUnicodeString item;
    if (list == nullptr || !TextIn(text, text_size, item)) return HFS_E_POINTER;
    list->items.Append(std::move(item));
    return S_OK;
  });
}

// A NULL list counts as empty, so a loop from 0 to the count simply does not run.
int32_t hfs_list_count(const hfs_list* list) { return list == nullptr ? 0 : list->items.Size(); }

// Lends a pointer into the list's cache instead of handing over a block: it must not go to
// hfs_free and ends with hfs_list_free. Although list is const, the first request for an item
// writes to the cache, so threads sharing a list need their own locking.
hfs_result hfs_list_get(const hfs_list* list, int32_t index, const char** text, size_t* text_size) {
  if (text != nullptr) *text = nullptr;
  if (text_size != nullptr) *text_size = 0;
  if (list == nullptr || text == nullptr) return HFS_E_POINTER;
  // Valid indexes run from 0 to count - 1; with 3 items, 3 is refused and 2 reads items[3] below.
  if (index < 0 || index >= list->items.Size()) return HFS_E_INVALIDARG;
  return Guarded([&]() -> HRESULT {
    // The cache is the list's own memory, not part of its value.
    auto& narrow = const_cast<hfs_list*>(list)->narrow;
    const auto at = static_cast<std::size_t>(index);
    // Grows to the full item count in one go, leaving null entries for items not yet asked for.
    // Growth moves the unique_ptrs but not the strings they own, so pointers given out earlier
    // survive it, even for short strings stored inside the string object.
    if (narrow.size() <= at) narrow.resize(static_cast<std::size_t>(list->items.Size()));
    // The + 1 turns the caller's index from 0 into the list's index from 1. An entry is filled
    // once and then reused, so asking again for the same item gives the same pointer.
    if (!narrow[at]) narrow[at] = std::make_unique<std::string>(NarrowOf(list->items[index + 1]));
    *text = narrow[at]->c_str();
    if (text_size != nullptr) *text_size = narrow[at]->size();
    return S_OK;
  });
}

// Also ends every pointer hfs_list_get gave for this list. NULL is allowed, as delete ignores it.
void hfs_list_free(hfs_list* list) { delete list; }

// ---- Paths as text --------------------------------------------------------

hfs_result hfs_split_folder_and_file_name(const char* path, size_t path_size, char** folder,
                                          size_t* folder_size, char** file_name,
                                          size_t* file_name_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut folder_out(folder, folder_size), name_out(file_name, file_name_size);
    XEBUnicodeString in, folder_part, name_part;
    // Both text outputs are required, even for a caller who wants only one part; their sizes may
    // be NULL.
    if (!folder_out.Usable() || !name_out.Usable() || !TextIn(path, path_size, in)) {
      return HFS_E_POINTER;
    }
    const HRESULT hr = HalvexFileServices::SplitFolderAndFileName(in, folder_part, name_part);
    // The parts are handed over whatever hr says. One the service left alone arrives as an empty
    // string, so a caller frees both texts after a failing service result too.
    return Answer(hr, folder_out.Give(folder_part), name_out.Give(name_part));
  });
}

hfs_result hfs_create_full_path(const char* folder, size_t folder_size, const char* file_name,
                                size_t file_name_size, char** full_path, size_t* full_path_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut out(full_path, full_path_size);
    XEBUnicodeString folder_in, name_in, joined;
    if (!out.Usable() || !TextIn(folder, folder_size, folder_in) ||
        !TextIn(file_name, file_name_size, name_in)) {
      return HFS_E_POINTER;
    }
    const HRESULT hr = HalvexFileServices::CreateFullPath(folder_in, name_in, joined);
    return Answer(hr, out.Give(joined));
  });
}

// ---- Names and extensions -------------------------------------------------

hfs_result hfs_check_special_char(const char* brief_name, size_t brief_name_size) {
  return Guarded([&]() -> HRESULT {
    XEBUnicodeString brief;
    if (!TextIn(brief_name, brief_name_size, brief)) return HFS_E_POINTER;
    // There is no output to fill: the service's code is itself the answer and passes through
    // unchanged.
    return HalvexFileServices::XEBCheckSpecialChar(brief);
  });
}

hfs_result hfs_remove_special_char(const char* brief_name, size_t brief_name_size,
                                   char** cleaned_name, size_t* cleaned_name_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut out(cleaned_name, cleaned_name_size);
    XEBUnicodeString brief, cleaned;
    if (!out.Usable() || !TextIn(brief_name, brief_name_size, brief)) return HFS_E_POINTER;
    const HRESULT hr = HalvexFileServices::XEBRemoveSpecialChar(brief, cleaned);
    return Answer(hr, out.Give(cleaned));
  });
}

hfs_result hfs_check_file_path_length(const char* folder, size_t folder_size, const char* file_name,
                                      size_t file_name_size, const char* extension,
                                      size_t extension_size, char** shortened_name,
                                      size_t* shortened_name_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut out(shortened_name, shortened_name_size);
    XEBUnicodeString folder_in, name_in, extension_in, shortened;
    if (!out.Usable() || !TextIn(folder, folder_size, folder_in) ||
        !TextIn(file_name, file_name_size, name_in) ||
        !TextIn(extension, extension_size, extension_in)) {
      return HFS_E_POINTER;
    }
    const HRESULT hr =
        HalvexFileServices::CheckFilePathLength(folder_in, name_in, extension_in, shortened);
    return Answer(hr, out.Give(shortened));
  });
}

hfs_result hfs_validate_format(const char* brief_name, size_t brief_name_size,
                               const char* extension, size_t extension_size, char** completed_name,
                               size_t* completed_name_size, char** message_key,
                               size_t* message_key_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut name_out(completed_name, completed_name_size);
    const TextOut key_out(message_key, message_key_size);
    XEBUnicodeString brief, extension_in, key;
    if (!name_out.Usable() || !key_out.Usable() || !TextIn(brief_name, brief_name_size, brief) ||
        !TextIn(extension, extension_size, extension_in)) {
      return HFS_E_POINTER;
    }
    // brief is both input and output: the service may complete it in place, and the completed name
    // is read back from it below. The caller's own brief_name is never written to.
    const HRESULT hr = HalvexFileServices::ValidateFormat(brief, extension_in, key);
    return Answer(hr, name_out.Give(brief), key_out.Give(key));
  });
}

hfs_result hfs_format_corresponding_with_file_extension(const char* format, size_t format_size,
                                                        const char* path, size_t path_size,
                                                        int* corresponds) {
  return Guarded([&]() -> HRESULT {
    int* const out = TruthOut(corresponds);
    XEBUnicodeString format_in, path_in;
    if (out == nullptr || !TextIn(format, format_size, format_in) ||
        !TextIn(path, path_size, path_in)) {
      return HFS_E_POINTER;
    }
    *out = HalvexFileServices::FormatCorrespondingWithFileExtension(format_in, path_in);
    return S_OK;
  });
}

hfs_result hfs_get_file_extension(const char* path, size_t path_size, int with_version,
                                  char** extension, size_t* extension_size) {
  return TextForText(path, path_size, extension, extension_size, [&](XEBUnicodeString& in) {
    // Only exactly 1 asks for the version; 2 or -1 counts as 0. This differs from with_extension
    // in hfs_get_file_name, where anything but 0 means yes.
    return HalvexFileServices::GetFileExtension(in, with_version == 1 ? 1 : 0);
  });
}

hfs_result hfs_get_file_generic_extension(const char* path, size_t path_size, char** extension,
                                          size_t* extension_size) {
  return TextForText(path, path_size, extension, extension_size, [](XEBUnicodeString& in) {
    return HalvexFileServices::GetFileGenericExtension(in);
  });
}

hfs_result hfs_get_file_name(const char* path, size_t path_size, int with_extension,
                             char** file_name, size_t* file_name_size) {
  return TextForText(path, path_size, file_name, file_name_size, [&](XEBUnicodeString& in) {
    // Any non-zero value is folded to 1, so a C truth value such as 4 works.
    return HalvexFileServices::GetFileName(in, with_extension != 0 ? 1 : 0);
  });
}

// ---- Files and folders on disk --------------------------------------------

hfs_result hfs_is_file_already_exist(const char* folder, size_t folder_size, const char* file_name,
                                     size_t file_name_size, int* exists) {
  return TruthForFolderAndName(folder, folder_size, file_name, file_name_size, exists,
                               [](XEBUnicodeString& in_folder, XEBUnicodeString& in_name) {
                                 return HalvexFileServices::IsFileAlreadyExist(in_folder, in_name);
                               });
}

hfs_result hfs_is_file_already_exist_at(const char* full_path, size_t full_path_size, int* exists) {
  return Guarded([&]() -> HRESULT {
    int* const out = TruthOut(exists);
    XEBUnicodeString path;
    if (out == nullptr || !TextIn(full_path, full_path_size, path)) return HFS_E_POINTER;
    *out = HalvexFileServices::IsFileAlreadyExist(path);
    return S_OK;
  });
}

hfs_result hfs_is_file_read_only(const char* folder, size_t folder_size, const char* file_name,
                                 size_t file_name_size, int* read_only) {
  return TruthForFolderAndName(folder, folder_size, file_name, file_name_size, read_only,
                               [](XEBUnicodeString& in_folder, XEBUnicodeString& in_name) {
                                 return HalvexFileServices::IsFileReadOnly(in_folder, in_name);
                               });
}

hfs_result hfs_get_file_size(const char* path, size_t path_size, double* size_kib) {
  return Guarded([&]() -> HRESULT {
    // Zeroed ahead of the checks because the service writes straight into the caller's variable:
    // if it fails without writing, 0 remains.
    if (size_kib != nullptr) *size_kib = 0;
    XEBUnicodeString in;
    if (size_kib == nullptr || !TextIn(path, path_size, in)) return HFS_E_POINTER;
    return HalvexFileServices::GetFileSize(in, *size_kib);
  });
}

hfs_result hfs_get_file_date_of_creation(const char* path, size_t path_size, char** date,
                                         size_t* date_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut out(date, date_size);
    XEBUnicodeString in, text;
    if (!out.Usable() || !TextIn(path, path_size, in)) return HFS_E_POINTER;
    const HRESULT hr = HalvexFileServices::GetFileDateOfCreation(in, text);
    return Answer(hr, out.Give(text));
  });
}

hfs_result hfs_is_full_file_path_available(const char* full_path, size_t full_path_size,
                                           int* exists) {
  return Guarded([&]() -> HRESULT {
    int* const out = TruthOut(exists);
    XEBUnicodeString path;
    if (out == nullptr || !TextIn(full_path, full_path_size, path)) return HFS_E_POINTER;
    // The service writes an unsigned char where the C side has an int, so the answer goes through
    // a local and is widened. It starts at 0 and is passed on even when hr is a failure.
    unsigned char answer = 0;
    const HRESULT hr = HalvexFileServices::IsFullFilePathAvailable(path, answer);
    *out = answer;
    return hr;
  });
}

hfs_result hfs_is_path_available(const char* path, size_t path_size, int* available) {
  return Guarded([&]() -> HRESULT {
    int* const out = TruthOut(available);
    XEBUnicodeString in;
    if (out == nullptr || !TextIn(path, path_size, in)) return HFS_E_POINTER;
    unsigned char answer = 0;
    const HRESULT hr = HalvexFileServices::IsPathAvailable(in, answer);
    *out = answer;
    return hr;
  });
}

hfs_result hfs_validate_file_access(const char* folder, size_t folder_size, const char* file_name,
                                    size_t file_name_size, char** message, size_t* message_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut out(message, message_size);
    XEBUnicodeString folder_in, name_in, text;
    if (!out.Usable() || !TextIn(folder, folder_size, folder_in) ||
        !TextIn(file_name, file_name_size, name_in)) {
      return HFS_E_POINTER;
    }
    const HRESULT hr = HalvexFileServices::ValidateFileAccess(folder_in, name_in, text);
    return Answer(hr, out.Give(text));
  });
}

hfs_result hfs_get_file_names(const char* folder, size_t folder_size, const hfs_list* extensions,
                              hfs_list** names) {
  return Guarded([&]() -> HRESULT {
    if (names != nullptr) *names = nullptr;
    XEBUnicodeString folder_in;
    if (names == nullptr || !TextIn(folder, folder_size, folder_in)) return HFS_E_POINTER;
    // Held by a unique_ptr while the service fills it, so an exception frees the half-filled list
    // and leaves *names NULL.
    auto found = std::make_unique<hfs_list>();
    XEBListValXEBUnicodeString no_filter;
    // NULL for extensions reaches the service as an empty list, so the two act alike. The
    // const_cast is there because the service takes its filter by non-const reference.
    XEBListValXEBUnicodeString& filter =
        extensions != nullptr ? const_cast<hfs_list*>(extensions)->items : no_filter;
    // The list is released to the caller whatever this returns, so after a failing service result
    // the caller still has a list to pass to hfs_list_free.
    const HRESULT hr = HalvexFileServices::GetFileNames(folder_in, filter, found->items);
    *names = found.release();
    return hr;
  });
}

hfs_result hfs_test_folders(const char* folder, size_t folder_size) {
  return Guarded([&]() -> HRESULT {
    XEBUnicodeString in;
    if (!TextIn(folder, folder_size, in)) return HFS_E_POINTER;
    return HalvexFileServices::TestFolders(in);
  });
}

hfs_result hfs_create_temporary_folder(const char* name, size_t name_size, int unique,
                                       char** full_path, size_t* full_path_size, char** folder_name,
                                       size_t* folder_name_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut path_out(full_path, full_path_size), name_out(folder_name, folder_name_size);
    XEBUnicodeString in, path, made;
    if (!path_out.Usable() || !name_out.Usable() || !TextIn(name, name_size, in)) {
      return HFS_E_POINTER;
    }
    const HRESULT hr =
        HalvexFileServices::CreateTemporaryFolder(in, path, made, unique != 0 ? 1 : 0);
    // The service has already run by now. If handing over a text fails, the caller gets
    // E_OUTOFMEMORY, but what the service did on disk is not undone.
    return Answer(hr, path_out.Give(path), name_out.Give(made));
  });
}

hfs_result hfs_create_unique_temporary_folder(const char* name, size_t name_size, char** full_path,
                                              size_t* full_path_size, char** folder_name,
                                              size_t* folder_name_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut path_out(full_path, full_path_size), name_out(folder_name, folder_name_size);
    XEBUnicodeString in, path, made;
    if (!path_out.Usable() || !name_out.Usable() || !TextIn(name, name_size, in)) {
      return HFS_E_POINTER;
    }
    const HRESULT hr = HalvexFileServices::CreateUniqueTemporaryFolder(in, path, made);
    return Answer(hr, path_out.Give(path), name_out.Give(made));
  });
}

hfs_result hfs_delete_temporary_folder(const char* path, size_t path_size) {
  return Guarded([&]() -> HRESULT {
    XEBUnicodeString in;
    if (!TextIn(path, path_size, in)) return HFS_E_POINTER;
    return HalvexFileServices::DeleteTemporaryFolder(in);
  });
}

// ---- Logical directory names ----------------------------------------------

hfs_result hfs_check_if_dlname_exists(const char* name, size_t name_size, int* exists) {
  return Guarded([&]() -> HRESULT {
    int* const out = TruthOut(exists);
    XEBUnicodeString name_in;
    if (out == nullptr || !TextIn(name, name_size, name_in)) return HFS_E_POINTER;
    unsigned char found = 0;
    // Returns nothing, so S_OK follows in every case: a registry list that cannot be had gives 0
    // just as an unknown name does. The name must equal an entry as a whole.
    HalvexMorlaDLNameServices::CheckIfDLNameExists(name_in, found);
    *out = found;
    return S_OK;
  });
}

hfs_result hfs_get_dlname_setting_activation_status(int* active) {
  return Guarded([&]() -> HRESULT {
    int* const out = TruthOut(active);
    if (out == nullptr) return HFS_E_POINTER;
    unsigned char truth = 0;
    // If the setting's component cannot be had, the service returns E_FAIL with truth at 0, so a 0
    // means inactive only together with a success code.
    const HRESULT hr = HalvexMorlaDLNameServices::GetDLNameSettingActivationStatus(truth);
    *out = truth;
    return hr;
  });
}

// Adds to a list the caller already made, unlike hfs_get_file_names, which makes a new one.
// Existing items stay, and names may have been added even when the result is E_FAIL.
hfs_result hfs_get_dlnames(const char* prefix, size_t prefix_size, hfs_list* dlnames) {
  return Guarded([&]() -> HRESULT {
    XEBUnicodeString prefix_in;
    if (dlnames == nullptr || !TextIn(prefix, prefix_size, prefix_in)) return HFS_E_POINTER;
    // Tells a NULL prefix from an empty one: NULL goes on as a null pointer, while "" goes on as a
    // pointer to an empty string.
    return HalvexMorlaDLNameServices::GetDLNames(prefix != nullptr ? &prefix_in : nullptr,
                                                 dlnames->items);
  });
}

hfs_result hfs_get_existing_dlname_for_file_path(const char* real_path, size_t real_path_size,
                                                 char** dlname, size_t* dlname_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut out(dlname, dlname_size);
    XEBUnicodeString path, found;
    if (!out.Usable() || !TextIn(real_path, real_path_size, path)) return HFS_E_POINTER;
    // An empty path gives E_INVALIDARG. When no name matches, the result is that of the last name
    // tried, which can be S_OK, so it is an empty dlname that tells the caller nothing was found.
    const HRESULT hr = HalvexMorlaDLNameServices::GetExistingDLNameforFilePath(path, found);
    return Answer(hr, out.Give(found));
  });
}

hfs_result hfs_get_real_name_if_dlname(const char* text, size_t text_size, char** real_folder,
                                       size_t* real_folder_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut out(real_folder, real_folder_size);
    XEBUnicodeString text_in, folder;
    if (!out.Usable() || !TextIn(text, text_size, text_in)) return HFS_E_POINTER;
    HalvexMorlaDLNameServices::GetRealNameIfDLName(text_in, folder);
    // The service returns nothing, so the result is made from the text: a folder gives S_OK, an
    // empty one S_FALSE. A DLName at the very start of the text does not count as a hit, and if
    // several names hit, the last one with a folder wins.
    return Answer(folder.GetLengthInChar() != 0 ? S_OK : S_FALSE, out.Give(folder));
  });
}

hfs_result hfs_get_real_path_from_dlname(const char* dlname_path, size_t dlname_path_size,
                                         char** real_path, size_t* real_path_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut out(real_path, real_path_size);
    XEBUnicodeString path, real;
    if (!out.Usable() || !TextIn(dlname_path, dlname_path_size, path)) return HFS_E_POINTER;
    // For a path that is not a regular file the service returns S_OK even if no real path came
    // back, so callers should look at the text as well as the code.
    const HRESULT hr = HalvexMorlaDLNameServices::GetRealPathfromDLName(path, real);
    return Answer(hr, out.Give(real));
  });
}

hfs_result hfs_set_dlname_for_path(const char* dlname, size_t dlname_size, const char* folder,
                                   size_t folder_size) {
  return Guarded([&]() -> HRESULT {
    XEBUnicodeString name_in, folder_in;
    // NULL with length 0 passes here as an empty text; the service then refuses it with E_FAIL,
    // not HFS_E_POINTER.
    if (!TextIn(dlname, dlname_size, name_in) || !TextIn(folder, folder_size, folder_in)) {
      return HFS_E_POINTER;
    }
    return HalvexMorlaDLNameServices::SetDLNameForPath(name_in, folder_in);
  });
}

hfs_result hfs_set_report_location_dlname(char** dlname, size_t* dlname_size) {
  return Guarded([&]() -> HRESULT {
    const TextOut out(dlname, dlname_size);
    XEBUnicodeString name;
    if (!out.Usable()) return HFS_E_POINTER;
    // Takes the folder from the environment variable XEBReport; when that is empty the result is
    // E_FAIL. name is filled only if registering succeeded, otherwise the caller gets an empty
    // string.
    const HRESULT hr = HalvexMorlaDLNameServices::SetReportLocationDLName(name);
    return Answer(hr, out.Give(name));
  });
}

// ---- Exchange preferences --------------------------------------------------

hfs_result hfs_read_preference_file(int32_t mode, hfs_list** folders, char** export_folder,
                                    size_t* export_folder_size) {
  return Guarded([&]() -> HRESULT {
    if (folders != nullptr) *folders = nullptr;
    const TextOut folder_out(export_folder, export_folder_size);
    if (folders == nullptr || !folder_out.Usable()) return HFS_E_POINTER;
    auto found = std::make_unique<hfs_list>();
    XEBUnicodeString** array = nullptr;
    int count = 0;
    XEBUnicodeString folder;
    const HRESULT hr = HalvexPreferenceFileServices::ReadPreferenceFile(
        static_cast<ExchangeModeType>(mode), array, count, folder);
    if (array != nullptr) {
      // The array and its strings are ours: each string is released as soon
      // as it is copied, the rest and the array on any way out.
      int taken = 0;
      // Deletes the strings from taken onward, then the array. With count 3 and a throw while
      // appending the second, taken is 1: string 0 is already gone, and 1 and 2 are deleted here.
      const auto release = [&] {
        for (int i = taken; i < count; ++i) delete array[i];
        delete[] array;
      };
      try {
        // taken moves on only after the string is deleted. If Append throws, the current string
        // still counts as ours and release deletes it, so none is missed or deleted twice.
        for (; taken < count; ++taken) {
          found->items.Append(std::move(*array[taken]));
          delete array[taken];
        }
      } catch (...) {
        release();
        throw;
      }
      // After a full loop taken equals count, so this frees just the array.
      release();
    }
    *folders = found.release();
    // The list has already been given to the caller, so it must be freed even when copying the
    // export folder fails and the result is E_OUTOFMEMORY.
    return Answer(hr, folder_out.Give(folder));
  });
}

hfs_result hfs_save_to_preference_file(int32_t mode, const hfs_list* folders,
                                       const char* export_folder, size_t export_folder_size) {
  return Guarded([&]() -> HRESULT {
    XEBUnicodeString folder;
    // The list is required here; a caller with no folders passes an empty list, not NULL.
    if (folders == nullptr || !TextIn(export_folder, export_folder_size, folder)) {
      return HFS_E_POINTER;
    }
    return HalvexPreferenceFileServices::SaveToPreferenceFile(
        static_cast<ExchangeModeType>(mode), const_cast<hfs_list*>(folders)->items, folder);
  });
}

// ---- Message bus ----------------------------------------------------------

hfs_result hfs_stream_string(const char* text, size_t text_size, const int32_t* values,
                             size_t value_count, char** buffer, size_t* buffer_size) {
  return Guarded([&]() -> HRESULT {
    if (buffer != nullptr) *buffer = nullptr;
    if (buffer_size != nullptr) *buffer_size = 0;
    XEBUnicodeString in;
    // values may be NULL only when value_count is 0, which streams the text with no numbers.
    if (buffer == nullptr || (values == nullptr && value_count > 0) || !TextIn(text, text_size, in))
      return HFS_E_POINTER;
    if (value_count > static_cast<size_t>(INT_MAX)) return HFS_E_INVALIDARG;
    XEBRawCollint list;
    for (size_t i = 0; i < value_count; ++i) list.Append(values[i]);
    int size = 0;
    char* streamed = nullptr;
    const HRESULT hr = HalvexFileServices::StreamString(in, list, size, streamed);
    // With no buffer there is nothing to copy or release; the outputs keep their cleared values
    // and the service's code goes back as it is.
    if (streamed == nullptr) return hr;
    // The platform's buffer goes back to the platform; the caller's copy is
    // freed with hfs_free, as everything else this layer hands out.
    auto* copy = static_cast<char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (copy != nullptr && size > 0) std::memcpy(copy, streamed, static_cast<size_t>(size));
    // Comes before the test of copy, so that the platform's buffer is released on the
    // out-of-memory path too.
    XEBBBReleaseBuffer(streamed);
    if (copy == nullptr) return HFS_E_OUTOFMEMORY;
    *buffer = copy;
    if (buffer_size != nullptr) *buffer_size = static_cast<size_t>(size);
    return hr;
  });
}

}  // extern "C"
