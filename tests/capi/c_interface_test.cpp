// The C interface's own work: texts in and out (lengths, NULs, NULL), the
// outputs' lifetime, lists, and that each service's answer and code come
// through unchanged. The services' rules are tested in their own suites.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "HalvexFileServicesC.h"
#include "files/FilesTestSupport.h"
#include "platform/XEBPlatformSeam.h"
#include "support/ScopedTempDir.h"
#include "support/SettingsAt.h"

namespace {

using files_test::kSep;
using files_test::ScratchTest;
using files_test::WriteFile;

// Takes a text the library handed out, checks that its length agrees with
// its terminating NUL and frees it.
std::string Take(char* text, std::size_t size) {
  // A marker instead of an empty string, so that a table row can tell "no text handed out" from
  // "an empty text handed out".
  if (text == nullptr) return "<null>";
  // Copied by length before the free, so NULs inside the text survive and a wrong length shows in
  // the comparison.
  std::string copy(text, size);
  // Reads one byte behind the counted text: the terminator has to be there even when the text
  // holds NULs of its own.
  EXPECT_EQ(text[size], '\0');
  hfs_free(text);
  return copy;
}

// Copies the entries into strings that outlive the list, so a caller may free the list straight
// after. The list stays the caller's to free; a null list counts 0 entries and gives an empty
// vector.
std::vector<std::string> Items(const hfs_list* list) {
  std::vector<std::string> items;
  for (int32_t i = 0; i < hfs_list_count(list); ++i) {
    const char* text = nullptr;
    std::size_t size = 0;
    EXPECT_EQ(hfs_list_get(list, i, &text, &size), HFS_S_OK);
    // Built from pointer and size, because an entry may hold a NUL in its middle and would
    // otherwise be cut there.
    items.emplace_back(text, size);
  }
  return items;
}

TEST(CInterfaceText, InputsAreReadByLengthOrToTheirNul) {
  struct Case {
    const char* what;
    const char* path;
    std::size_t size;
    hfs_result result;
    std::string name;  // the file name with its extension, as it comes back
  };
  // The cut row passes 7 of the path's 11 bytes, "/d/plan", which leaves the name plan. The NUL
  // row has 10 bytes, of which the 7 behind the second slash are the name; its expected string
  // needs an explicit length, or it would end at the NUL.
  const Case cases[] = {
      {"to the NUL", "/d/plan.txt", HFS_NTS, HFS_S_OK, "plan.txt"},
      {"by length, cut", "/d/plan.txt", 7, HFS_S_OK, "plan"},
      {"a NUL inside the length belongs to the text", "/d/a\0b.txt", 10, HFS_S_OK,
       std::string("a\0b.txt", 7)},
      {"NULL, length 0", nullptr, 0, HFS_S_OK, ""},
      {"NULL to its NUL", nullptr, HFS_NTS, HFS_S_OK, ""},
      {"NULL with a length", nullptr, 4, HFS_E_POINTER, "<null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Had the call left this value in place, Take would read and free address 1. The refused row
    // can therefore give "<null>" only if the output was cleared.
    char* name = reinterpret_cast<char*>(1);  // cleared on entry, whatever it held
    std::size_t size = 99;
    EXPECT_EQ(hfs_get_file_name(c.path, c.size, 1, &name, &size), c.result);
    EXPECT_EQ(Take(name, size), c.name);
  }
}

TEST(CInterfaceText, OutputLengthIsOptionalAndUtf8PassesThrough) {
  char* extension = nullptr;
  // The bytes C3 A9 are one accented letter in UTF-8. The extension starts behind the first of the
  // two dots because the numeric 12 counts as a version suffix, and the flag 1 keeps that suffix
  // in the answer.
  ASSERT_EQ(
      hfs_get_file_extension("/d/\xC3\xA9t\xC3\xA9.pr\xC3\xA9.12", HFS_NTS, 1, &extension, nullptr),
      HFS_S_OK);
  EXPECT_STREQ(extension, "pr\xC3\xA9.12");
  hfs_free(extension);
  hfs_free(nullptr);  // allowed
}

// A call through the C layer that hands back its code and its texts,
// joined by '|'.
using Call = std::function<hfs_result(std::string&)>;

// A call of a service with one text out: call(&text, &size).
template <typename F>
Call OneText(F call) {
  // The service call is captured by value, since the returned function outlives the temporary
  // lambda handed in. Starting from null makes an output that was never set show up as "<null>".
  return [call](std::string& out) {
    char* text = nullptr;
    std::size_t size = 0;
    const hfs_result r = call(&text, &size);
    // Taken whatever the code says, because a refused call can hand out a text too, and that text
    // also has to be freed.
    out = Take(text, size);
    return r;
  };
}

// A call of a service with two texts out: call(&first, &first_size,
// &second, &second_size).
template <typename F>
Call TwoTexts(F call) {
  return [call](std::string& out) {
    char *first = nullptr, *second = nullptr;
    std::size_t first_size = 0, second_size = 0;
    const hfs_result r = call(&first, &first_size, &second, &second_size);
    // Both texts are freed here and each is checked against its own length. An empty second text
    // leaves the bar at the end, while a null one reads "<null>".
    out = Take(first, first_size) + "|" + Take(second, second_size);
    return r;
  };
}

TEST(CInterfaceText, ServicesCodesAndTextsComeThroughUnchanged) {
  struct Case {
    const char* what;
    Call call;
    hfs_result result;
    std::string texts;
  };
  // Declared before the table because a row's lambda holds it by reference and runs only in the
  // loop below.
  const std::string long_folder(250, 'f');
  const Case cases[] = {
      {"extension without version", OneText([](char** t, std::size_t* n) {
         return hfs_get_file_extension("model.prt.3", HFS_NTS, 0, t, n);
       }),
       HFS_S_OK, "prt"},
      {"only 1 asks for the version", OneText([](char** t, std::size_t* n) {
         // 257 narrowed to the service's unsigned char would become 1 and bring back prt.3.
         // Expecting prt makes sure that the flag is judged before it loses its upper bits.
         return hfs_get_file_extension("model.prt.3", HFS_NTS, 257, t, n);
       }),
       HFS_S_OK, "prt"},
      {"generic extension", OneText([](char** t, std::size_t* n) {
         return hfs_get_file_generic_extension("model.prt.3", HFS_NTS, t, n);
       }),
       HFS_S_OK, "prt.*"},
      {"name cut at its first dot", OneText([](char** t, std::size_t* n) {
         return hfs_get_file_name("/d/my.model.txt", HFS_NTS, 0, t, n);
       }),
       HFS_S_OK, "my"},
      {"nothing to remove is S_FALSE", OneText([](char** t, std::size_t* n) {
         // S_FALSE is a success code here: the unchanged name is still handed out and has to be
         // freed like a cleaned one.
         return hfs_remove_special_char("plan", HFS_NTS, t, n);
       }),
       HFS_S_FALSE, "plan"},
      {"special characters",
       [](std::string& out) {
         // This service has no text output, so the string is emptied to match the row's empty
         // text.
         out.clear();
         return hfs_check_special_char("a:b", HFS_NTS);
       },
       HFS_E_FAIL, ""},
      {"a cut file name is S_FALSE with the name", OneText([&](char** t, std::size_t* n) {
         // The folder takes 250 + 1 for the separator and the extension 3 + 1 for the dot, so with
         // 10 name characters the path would have 265. The room is 260 - 251 - 4 = 5, of which one
         // stays unused: 4 characters remain, abcd, and the path comes to 259.
         return hfs_check_file_path_length(long_folder.c_str(), HFS_NTS, "abcdefghij", HFS_NTS,
                                           "txt", HFS_NTS, t, n);
       }),
       HFS_S_FALSE, "abcd"},
      {"a refusal keeps its message key",
       TwoTexts([](char** name, std::size_t* name_size, char** key, std::size_t* key_size) {
         // The extension is appended before the characters are checked, so the refused name comes
         // back as a?.prt and not as the a? that went in. Both outputs are filled although the
         // code is a failure.
         return hfs_validate_format("a?", HFS_NTS, ".prt", HFS_NTS, name, name_size, key, key_size);
       }),
       HFS_E_INVALIDARG, "a?.prt|InvalidBriefName_SpecialChar"},
      {"split",
       TwoTexts([](char** folder, std::size_t* folder_size, char** name, std::size_t* name_size) {
         return hfs_split_folder_and_file_name("/srv/data/plan.txt", HFS_NTS, folder, folder_size,
                                               name, name_size);
       }),
       HFS_S_OK, "/srv/data|plan.txt"},
      {"join", OneText([](char** t, std::size_t* n) {
         return hfs_create_full_path("/srv/data", HFS_NTS, "plan.txt", HFS_NTS, t, n);
       }),
       HFS_S_OK, std::string("/srv/data") + kSep + "plan.txt"},
      {"format and extension",
       [](std::string& out) {
         // Neither 0 nor 1, so an answer that was never written would show as -1 in the text.
         int corresponds = -1;
         // Dropping the closing parenthesis leaves "Text (*.txt", whose extension is txt; the
         // path's TXT is lowered to the same text before the two are compared.
         const hfs_result r = hfs_format_corresponding_with_file_extension(
             "Text (*.txt)", HFS_NTS, "notes.TXT", HFS_NTS, &corresponds);
         out = std::to_string(corresponds);
         return r;
       },
       HFS_S_OK, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string texts;
    // The call has to come first: it fills the string that the next line compares.
    EXPECT_EQ(c.call(texts), c.result);
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(CInterfaceText, MissingOutputsAreRefusedBeforeTheServiceRuns) {
  // Shared by the rows and never reset between them, so one call that filled the text would also
  // fail the rows behind it. Nothing is freed at the end because no call may hand anything out.
  char* text = nullptr;
  std::size_t size = 0;
  int truth = 0;
  hfs_list* list = nullptr;
  const std::pair<const char*, std::function<hfs_result()>> calls[] = {
      {"extension", [] { return hfs_get_file_extension("a.txt", HFS_NTS, 0, nullptr, nullptr); }},
      {"split, second output",
       [&] {
         // The first output is usable and only the second is missing. Filling the first before
         // refusing would leave the caller with a text it does not expect to own after an error.
         return hfs_split_folder_and_file_name("/a/b", HFS_NTS, &text, &size, nullptr, &size);
       }},
      {"validate, second output",
       [&] {
         return hfs_validate_format("a", HFS_NTS, ".b", HFS_NTS, &text, &size, nullptr, nullptr);
       }},
      {"exists", [] { return hfs_is_file_already_exist_at("/a", HFS_NTS, nullptr); }},
      {"size", [] { return hfs_get_file_size("/a", HFS_NTS, nullptr); }},
      {"listing", [] { return hfs_get_file_names("/", HFS_NTS, nullptr, nullptr); }},
      {"list item", [] { return hfs_list_get(nullptr, 0, nullptr, nullptr); }},
      {"new list", [] { return hfs_list_create(nullptr); }},
      {"append", [] { return hfs_list_append(nullptr, "a", HFS_NTS); }},
      {"NULL text with a length", [&] { return hfs_is_path_available(nullptr, 3, &truth); }},
      {"listing of NULL with a length",
       [&] { return hfs_get_file_names(nullptr, 1, nullptr, &list); }},
  };
  for (const auto& [what, call] : calls) {
    SCOPED_TRACE(what);
    // A crash or another code here would mean that the null got past the C layer's own check.
    EXPECT_EQ(call(), HFS_E_POINTER);
    EXPECT_EQ(text, nullptr);  // a first output is cleared, not filled
  }
  EXPECT_EQ(list, nullptr);
}

// Takes a list through its whole life: three appends, reads by index, growth while a pointer into
// it is held, indexes outside it, and the free.
TEST(CInterfaceList, MadeFilledReadAndFreed) {
  hfs_list* list = nullptr;
  ASSERT_EQ(hfs_list_create(&list), HFS_S_OK);
  EXPECT_EQ(hfs_list_count(list), 0);
  EXPECT_EQ(hfs_list_append(list, "prt", HFS_NTS), HFS_S_OK);
  // The length 3 takes in the NUL and the b behind it; read to its NUL the item would be just a.
  EXPECT_EQ(hfs_list_append(list, "a\0b", 3), HFS_S_OK);
  // A null text with length 0 is an empty item, not an error, and it takes up a place in the list.
  EXPECT_EQ(hfs_list_append(list, nullptr, 0), HFS_S_OK);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"prt", std::string("a\0b", 3), ""}));

  // The same item twice gives the same pointer: it lasts as long as the list.
  const char* first = nullptr;
  const char* again = nullptr;
  ASSERT_EQ(hfs_list_get(list, 0, &first, nullptr), HFS_S_OK);
  // Appending while the first pointer is held is the point of this step: growth of the list must
  // not move the texts already handed out.
  ASSERT_EQ(hfs_list_append(list, "txt", HFS_NTS), HFS_S_OK);
  ASSERT_EQ(hfs_list_get(list, 0, &again, nullptr), HFS_S_OK);
  EXPECT_EQ(first, again);
  EXPECT_STREQ(first, "prt");

  // The list now holds 4 items at 0 to 3, so 4 is the first index past the end.
  for (const int32_t index : {-1, 4, 1000}) {
    SCOPED_TRACE(index);
    // Starts non-null so that the clearing of the output on a refused index can be seen.
    const char* text = "untouched";
    EXPECT_EQ(hfs_list_get(list, index, &text, nullptr), HFS_E_INVALIDARG);
    EXPECT_EQ(text, nullptr);
  }
  // A null list counts as empty and may be freed, so cleanup code needs no check of its own.
  EXPECT_EQ(hfs_list_count(nullptr), 0);
  hfs_list_free(list);
  hfs_list_free(nullptr);
}

using CInterfaceDisk = ScratchTest;

TEST_F(CInterfaceDisk, ListingWithAndWithoutFilter) {
  WriteFile(root_ + kSep + "a.prt.1", 1);
  WriteFile(root_ + kSep + "b.txt", 1);
  hfs_list* names = nullptr;
  ASSERT_EQ(hfs_get_file_names(root_.c_str(), root_.size(), nullptr, &names), HFS_S_OK);
  std::vector<std::string> all = Items(names);
  // Sorted first, so that the test does not depend on the order in which the file system lists a
  // folder.
  std::sort(all.begin(), all.end());
  // The test wrote two files; tmp was in the scratch folder before, and its presence shows that an
  // unfiltered listing names folders too.
  EXPECT_EQ(all, (std::vector<std::string>{"a.prt.1", "b.txt", "tmp"}));
  hfs_list_free(names);

  hfs_list* filter = nullptr;
  ASSERT_EQ(hfs_list_create(&filter), HFS_S_OK);
  ASSERT_EQ(hfs_list_append(filter, "prt", HFS_NTS), HFS_S_OK);
  // The filter holds the extension without its version, and a.prt.1 still matches it. The previous
  // list was freed above, because the call puts a new one into the handle.
  ASSERT_EQ(hfs_get_file_names(root_.c_str(), HFS_NTS, filter, &names), HFS_S_OK);
  EXPECT_EQ(Items(names), std::vector<std::string>{"a.prt.1"});
  hfs_list_free(names);

  // No match is S_FALSE with an empty list; a folder that cannot be opened
  // gives the opening's code, also with an empty list to free.
  ASSERT_EQ(hfs_list_append(filter, "x", HFS_NTS), HFS_S_OK);
  // A filter that still held prt would go on matching a.prt.1, so the case without a match needs a
  // new list with zip alone.
  hfs_list_free(filter);
  ASSERT_EQ(hfs_list_create(&filter), HFS_S_OK);
  ASSERT_EQ(hfs_list_append(filter, "zip", HFS_NTS), HFS_S_OK);
  ASSERT_EQ(hfs_get_file_names(root_.c_str(), HFS_NTS, filter, &names), HFS_S_FALSE);
  EXPECT_EQ(hfs_list_count(names), 0);
  hfs_list_free(names);
  hfs_list_free(filter);
  const std::string missing = root_ + kSep + "missing";
  // Each system's own word for a folder that is not there.
#if defined(_WIN32)
  const hfs_result not_there = XEB_E_PATH_NOT_FOUND;
#else
  const hfs_result not_there = XEB_E_FILE_NOT_FOUND;
#endif
  EXPECT_EQ(hfs_get_file_names(missing.c_str(), HFS_NTS, nullptr, &names), not_there);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(hfs_list_count(names), 0);
  hfs_list_free(names);
}

TEST_F(CInterfaceDisk, APathWithANulNeverNamesTheFileBeforeIt) {
  const std::string file = root_ + kSep + "a";
  WriteFile(file, 2048);
  int exists = -1;
  ASSERT_EQ(hfs_is_file_already_exist_at(file.c_str(), HFS_NTS, &exists), HFS_S_OK);
  EXPECT_EQ(exists, 1);
  // Five bytes counted from the NUL on; without the length the literal would add nothing and the
  // path would stay that of the existing file.
  const std::string with_nul = file + std::string("\0.txt", 5);
  // Passed with its size on purpose: HFS_NTS would stop at the NUL and find the file a.
  ASSERT_EQ(hfs_is_file_already_exist_at(with_nul.data(), with_nul.size(), &exists), HFS_S_OK);
  EXPECT_EQ(exists, 0);
  double size = -1;
  // The existence question answers "no" with a success code, whereas the size has no value to give
  // for such a path and is refused, with the output set to 0.
  EXPECT_EQ(hfs_get_file_size(with_nul.data(), with_nul.size(), &size), HFS_E_INVALIDARG);
  EXPECT_EQ(size, 0.0);
  ASSERT_EQ(hfs_get_file_size(file.c_str(), HFS_NTS, &size), HFS_S_OK);
  // The 2048 bytes written are reported as 2.0, so the size is counted in units of 1024 bytes.
  EXPECT_EQ(size, 2.0);
}

#if !defined(_WIN32)
TEST_F(CInterfaceDisk, AFileNameThatIsNotUtf8ComesBackByteForByte) {
  // The bytes FF and FE occur nowhere in valid UTF-8, so the name survives only if the conversion
  // to the library's text and back loses nothing.
  const std::string name = "\xFF\xFE-plan.prt";
  WriteFile(root_ + kSep + name, 1);
  hfs_list* filter = nullptr;
  ASSERT_EQ(hfs_list_create(&filter), HFS_S_OK);
  ASSERT_EQ(hfs_list_append(filter, "prt", HFS_NTS), HFS_S_OK);
  hfs_list* names = nullptr;
  ASSERT_EQ(hfs_get_file_names(root_.c_str(), HFS_NTS, filter, &names), HFS_S_OK);
  ASSERT_EQ(Items(names), std::vector<std::string>{name});
  const char* listed = nullptr;
  std::size_t listed_size = 0;
  ASSERT_EQ(hfs_list_get(names, 0, &listed, &listed_size), HFS_S_OK);
  int exists = 0;
  // The listed pointer and size go straight back in as the file name, the way a caller would use
  // them. The list must stay alive until this call is done, since the pointer belongs to it.
  EXPECT_EQ(hfs_is_file_already_exist(root_.c_str(), HFS_NTS, listed, listed_size, &exists),
            HFS_S_OK);
  EXPECT_EQ(exists, 1);
  hfs_list_free(names);
  hfs_list_free(filter);
}
#endif

// A file of one's own that may be written exists and is not read-only; a
// missing one is neither.
TEST_F(CInterfaceDisk, ExistenceAndReadOnlyStateAreAskedApart) {
  WriteFile(root_ + kSep + "own.txt", 1);
  const struct {
    const char* name;
    int exists;
    int read_only;
  } rows[] = {{"own.txt", 1, 0}, {"missing.txt", 0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Both start at -1, so that the zeros expected for the missing file must have been written by
    // the calls.
    int exists = -1, read_only = -1;
    ASSERT_EQ(hfs_is_file_already_exist(root_.c_str(), HFS_NTS, row.name, HFS_NTS, &exists),
              HFS_S_OK);
    ASSERT_EQ(hfs_is_file_read_only(root_.c_str(), HFS_NTS, row.name, HFS_NTS, &read_only),
              HFS_S_OK);
    EXPECT_EQ(exists, row.exists);
    EXPECT_EQ(read_only, row.read_only);
  }
}

// Refuses writing, as for a read-only file, without depending on who runs
// the test.
struct WriteRefused : xeb::FileSystemWrapper {
  WriteRefused() : FileSystemWrapper(xeb::Default<xeb::FileSystem>()) {}
  // Tests the write bit rather than the whole mode, so a request for reading and writing together
  // is refused too. Other requests go on to the wrapped file system.
  HRESULT FileAccess(const XEBUnicodeString& path, int mode, int flags) override {
    if ((mode & XEB_ACCESS_WRITE) != 0) return XEB_E_ACCESS_DENIED;
    return FileSystemWrapper::FileAccess(path, mode, flags);
  }
};

TEST_F(CInterfaceDisk, AFailureStillHandsOverItsMessage) {
  WriteFile(root_ + kSep + "a.txt", 1);
  WriteRefused fake;
  // Declared after the fake it refers to, so it is destroyed first and the fake is no longer
  // installed when it goes.
  xeb::ScopedService<xeb::FileSystem> installed(fake);
  int read_only = 0;
  ASSERT_EQ(hfs_is_file_read_only(root_.c_str(), HFS_NTS, "a.txt", HFS_NTS, &read_only), HFS_S_OK);
  EXPECT_EQ(read_only, 1);
  char* message = nullptr;
  std::size_t size = 0;
  EXPECT_EQ(hfs_validate_file_access(root_.c_str(), HFS_NTS, "a.txt", HFS_NTS, &message, &size),
            HFS_E_FAIL);
  EXPECT_EQ(Take(message, size), "You do not have the rights to overwrite this file.");
  // b.txt was never written, so there is nothing to overwrite and the refusal of writing does not
  // matter. The message is then an empty text, not null, and still has to be freed.
  EXPECT_EQ(hfs_validate_file_access(root_.c_str(), HFS_NTS, "b.txt", HFS_NTS, &message, &size),
            HFS_S_OK);
  EXPECT_EQ(Take(message, size), "");
}

// Follows a working folder from its making to its deletion, then checks that deletion and creation
// both refuse to leave the temporary directory.
TEST_F(CInterfaceDisk, AWorkingFolderMadeListedAndDeleted) {
  char *path = nullptr, *name = nullptr;
  std::size_t path_size = 0, name_size = 0;
  ASSERT_EQ(
      hfs_create_unique_temporary_folder("work", HFS_NTS, &path, &path_size, &name, &name_size),
      HFS_S_OK);
  const std::string full = Take(path, path_size);
  const std::string folder = Take(name, name_size);
  EXPECT_EQ(full, temp_ + kSep + folder);
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix check.
  EXPECT_EQ(folder.rfind("work_", 0), 0u);
  EXPECT_EQ(folder.size(), 5u + 36u);

  const std::string chain = full + kSep + "a" + kSep + "b";
  // Neither a nor b exists yet: the call makes the missing folders of the chain. This also leaves
  // the working folder non-empty, so its deletion below has to remove a tree.
  EXPECT_EQ(hfs_test_folders(chain.c_str(), HFS_NTS), HFS_S_OK);
  int available = 0;
  EXPECT_EQ(hfs_is_path_available(chain.c_str(), HFS_NTS, &available), HFS_S_OK);
  EXPECT_EQ(available, 1);

  EXPECT_EQ(hfs_delete_temporary_folder(full.c_str(), HFS_NTS), HFS_S_OK);
  // Unlike the question whether a file exists, this one reports a missing folder through its code
  // as well as through the output, which goes from 1 back to 0.
  EXPECT_EQ(hfs_is_path_available(full.c_str(), HFS_NTS, &available), XEB_E_FILE_NOT_FOUND);
  EXPECT_EQ(available, 0);
  // Outside the temporary directory: refused, and the folder stays.
  EXPECT_EQ(hfs_delete_temporary_folder(root_.c_str(), HFS_NTS), HFS_E_FAIL);
  EXPECT_TRUE(files_test::Exists(root_));

  // Two dots would name the folder above the temporary directory. The outputs of the refused call
  // are empty texts rather than nulls, so both are taken and freed.
  ASSERT_EQ(hfs_create_temporary_folder("..", HFS_NTS, 0, &path, &path_size, &name, &name_size),
            HFS_E_INVALIDARG);
  EXPECT_EQ(Take(path, path_size), "");
  EXPECT_EQ(Take(name, name_size), "");
}

TEST(CInterfaceStream, TheBufferComesBackAsACopyForHfsFreeOnEveryPath) {
  const int32_t values[] = {7, -1};
  char* buffer = reinterpret_cast<char*>(1);
  std::size_t size = 99;
  ASSERT_EQ(hfs_stream_string("abc", HFS_NTS, values, 2, &buffer, &size), HFS_S_OK);
  ASSERT_NE(buffer, nullptr);
  // One byte stands before the first write. Then come the integer 2, the text's byte count 3, the
  // text behind its own length, and the values 7 and -1, with the low byte first: 1 + 5 + 5 + 8 +
  // 5 + 5 = 29. The explicit size is needed because of the many NULs.
  EXPECT_EQ(std::string(buffer, size), std::string("\x01"
                                                   "\x01\x02\0\0\0"
                                                   "\x01\x03\0\0\0"
                                                   "\x02\x03\0\0\0abc"
                                                   "\x01\x07\0\0\0"
                                                   "\x01\xff\xff\xff\xff",
                                                   29));
  hfs_free(buffer);

  // The first write failing: its code, and still the buffer of what was written.
  struct FailFirst : xeb::BusWrapper {
    using BusWrapper::BusWrapper;
    // The failed first integer makes StreamString skip the later writes, but it still ends the
    // streaming, so the buffer holds just the byte from before that write.
    HRESULT Extend(xeb::BusBuffer&, std::size_t, char*&) override { return E_FAIL; }
  } failing(xeb::Default<xeb::Bus>());
  {
    // The inner block puts the usual bus back before the calls that follow.
    xeb::ScopedService<xeb::Bus> installed(failing);
    ASSERT_EQ(hfs_stream_string("abc", 3, nullptr, 0, &buffer, &size), HFS_E_FAIL);
  }
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::string(buffer, size), "\x01");
  hfs_free(buffer);

  // Set again to a non-null value after the free. StreamString returns on an empty text without
  // touching its outputs, so the null and the 0 checked below have to come from the C layer.
  buffer = reinterpret_cast<char*>(1);
  EXPECT_EQ(hfs_stream_string("", 0, values, 2, &buffer, &size), HFS_E_INVALIDARG);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(size, 0u);
  // Null values are accepted with a count of 0, as in the failing case above, but not with a count
  // of 2.
  EXPECT_EQ(hfs_stream_string("abc", 3, nullptr, 2, &buffer, &size), HFS_E_POINTER);
  EXPECT_EQ(hfs_stream_string("abc", 3, values, 2, nullptr, &size), HFS_E_POINTER);
}

}  // namespace

namespace {

// The DLName functions over a fresh registry: codes and texts come through,
// a NULL prefix reaches the service as no string, and the C layer's own
// answer for the service that has none.
TEST(CInterfaceDLName, ServicesCodesAndTextsComeThroughUnchanged) {
  hfs_test::ScopedTempDir scratch;
  const std::string folder = scratch.path().string();
  // With parentheses instead of braces this line would declare a function, not an object.
  xeb::LocalDLNameRegistry registry{XEBUnicodeString()};
  xeb::ScopedService<xeb::DLNameRegistry> installed(registry);

  EXPECT_EQ(hfs_set_dlname_for_path("DATA", HFS_NTS, folder.c_str(), HFS_NTS), HFS_S_OK);
  // The same name for the same folder once more changes nothing, which is reported as S_FALSE and
  // not as an error.
  EXPECT_EQ(hfs_set_dlname_for_path("DATA", HFS_NTS, folder.c_str(), HFS_NTS), HFS_S_FALSE);
  EXPECT_EQ(hfs_set_dlname_for_path("", HFS_NTS, folder.c_str(), HFS_NTS), HFS_E_FAIL);
  EXPECT_EQ(hfs_set_dlname_for_path("A B", HFS_NTS, folder.c_str(), HFS_NTS), HFS_E_INVALIDARG);
  // The docs folder is not made by this test before the name is set on it.
  EXPECT_EQ(hfs_set_dlname_for_path("DOCS", HFS_NTS, (folder + kSep + "docs").c_str(), HFS_NTS),
            HFS_S_OK);

  int exists = 7;
  EXPECT_EQ(hfs_check_if_dlname_exists("DOCS", HFS_NTS, &exists), HFS_S_OK);
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(hfs_check_if_dlname_exists("TEMP", HFS_NTS, &exists), HFS_S_OK);
  EXPECT_EQ(exists, 0);

  char* text = nullptr;
  std::size_t size = 0;
  // Only the leading name is replaced by its folder; the rest is joined on with the system's
  // separator, and plans need not exist.
  EXPECT_EQ(hfs_get_real_path_from_dlname("DATA/plans/x.txt", HFS_NTS, &text, &size), HFS_S_OK);
  EXPECT_EQ(Take(text, size), folder + kSep + "plans" + kSep + "x.txt");
  EXPECT_EQ(hfs_get_real_path_from_dlname("", 0, &text, &size), HFS_E_INVALIDARG);
  EXPECT_EQ(Take(text, size), "");
  EXPECT_EQ(hfs_get_existing_dlname_for_file_path(folder.c_str(), HFS_NTS, &text, &size), HFS_S_OK);
  EXPECT_EQ(Take(text, size), "DATA");
  EXPECT_EQ(hfs_get_real_name_if_dlname("XEBDLN://DOCS/x", HFS_NTS, &text, &size), HFS_S_OK);
  EXPECT_EQ(Take(text, size), folder + kSep + "docs");
  EXPECT_EQ(hfs_get_real_name_if_dlname("DOCS/x", HFS_NTS, &text, &size), HFS_S_FALSE);
  EXPECT_EQ(Take(text, size), "");

  hfs_list* names = nullptr;
  // Here the caller makes the list and the service adds to it, whereas the file listing creates
  // its own.
  ASSERT_EQ(hfs_list_create(&names), HFS_S_OK);
  EXPECT_EQ(hfs_get_dlnames(nullptr, 0, names), HFS_S_OK);
  EXPECT_EQ(Items(names), (std::vector<std::string>{"DATA", "DOCS"}));
  // The names found are put behind those already there, so DATA appears a second time; a caller
  // that wants a fresh answer has to pass an empty list.
  EXPECT_EQ(hfs_get_dlnames("DA", HFS_NTS, names), HFS_S_OK);
  EXPECT_EQ(Items(names), (std::vector<std::string>{"DATA", "DOCS", "DATA"}));
  hfs_list_free(names);
  EXPECT_EQ(hfs_get_dlnames("DA", HFS_NTS, nullptr), HFS_E_POINTER);

  int active = 7;
  EXPECT_EQ(hfs_get_dlname_setting_activation_status(nullptr), HFS_E_POINTER);
  EXPECT_EQ(hfs_get_dlname_setting_activation_status(&active), HFS_S_OK);
  // The test sets up no value for this setting, so it accepts both answers and only rules out that
  // the 7 was left in place.
  EXPECT_TRUE(active == 0 || active == 1);
}

// The preference services through C: the list comes out as a list handle,
// the folder as a text, both also when nothing is saved.
TEST(CInterfacePreferences, ASavedListComesBackAsAListAndAText) {
  hfs_test::ScopedTempDir dir;
  hfs_test::SettingsAt settings(dir.path().string());
  xeb::ScopedService<xeb::Environment> installed(settings);

  hfs_list* none = nullptr;
  char* folder = nullptr;
  std::size_t size = 0;
  // With nothing saved the service fails before it makes its array of folders, yet the caller
  // still gets a list and a text, to be freed as after a success.
  EXPECT_EQ(hfs_read_preference_file(1, &none, &folder, &size), HFS_E_FAIL);
  EXPECT_EQ(Items(none), std::vector<std::string>{});
  EXPECT_EQ(Take(folder, size), "");
  hfs_list_free(none);

  hfs_list* list = nullptr;
  ASSERT_EQ(hfs_list_create(&list), HFS_S_OK);
  hfs_list_append(list, "/srv/a", HFS_NTS);
  hfs_list_append(list, "/srv/\xc3\xa9t\xc3\xa9", HFS_NTS);
  EXPECT_EQ(hfs_save_to_preference_file(1, list, "/x", HFS_NTS), HFS_S_OK);
  // Refused before anything is stored: the read below still finds both folders of the save before
  // it.
  EXPECT_EQ(hfs_save_to_preference_file(1, nullptr, "/x", HFS_NTS), HFS_E_POINTER);
  // Freed before the reading, so what comes back can only stem from the stored preferences.
  hfs_list_free(list);

  hfs_list* read = nullptr;
  // The service passes on the code of reading the count, so S_OK here also depends on that read
  // answering 0.
  EXPECT_EQ(hfs_read_preference_file(1, &read, &folder, &size), HFS_S_OK);
  EXPECT_EQ(Items(read), (std::vector<std::string>{"/srv/a", "/srv/\xc3\xa9t\xc3\xa9"}));
  EXPECT_EQ(Take(folder, size), "/x");
  hfs_list_free(read);
  EXPECT_EQ(hfs_read_preference_file(1, nullptr, &folder, &size), HFS_E_POINTER);
}

}  // namespace
