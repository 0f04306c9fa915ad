// What the DLName tests share: a fresh registry built in a stated order over
// real folders of a scratch folder, a registry fake with fault switches, and
// counting of every string and array handed over.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/XEBDLNameSeam.h"
#include "platform/XEBMemory.h"
#include "support/CountingMemory.h"
#include "support/RealFiles.h"
#include "support/ScopedTempDir.h"

namespace dlname_test {

using hfs_test::kSep;

inline std::string Narrow(const XEBUnicodeString& s) { return s.ConvertToChar(); }

// A registry fake over a real registry, with switches for the faults that
// the services must survive.
class FaultyRegistry : public xeb::DLNameRegistryWrapper {
 public:
  using DLNameRegistryWrapper::DLNameRegistryWrapper;

  // The list call: fails with list_failure when set; hands back no array
  // (with list_result) when list_without_array is set.
  HRESULT list_failure = S_OK;
  bool list_without_array = false;
  HRESULT list_result = S_OK;
  HRESULT GetDLNameList(unsigned int& count, XEBUnicodeString**& names) override {
    ++list_calls;
    if (FAILED(list_failure)) return list_failure;
    if (list_without_array) {
      count = 3;  // a count without an array must not be walked
      return list_result;
    }
    return target().GetDLNameList(count, names);
  }

  // The sub-list call: when sublist_answer is set, hands back these strings
  // with this result, and remembers the pointer it was given.
  bool sublist_answer = false;
  HRESULT sublist_result = S_OK;
  std::vector<std::string> sublist_strings;
  const XEBUnicodeString* sublist_prefix = nullptr;
  HRESULT GetDLNameSubList(const XEBUnicodeString* prefix, unsigned int& count,
                           XEBUnicodeString**& names) override {
    sublist_prefix = prefix;
    if (!sublist_answer) return target().GetDLNameSubList(prefix, count, names);
    const auto size = static_cast<unsigned int>(sublist_strings.size());
    names = XEBNewStringArray(size);
    for (unsigned int i = 0; i < size; ++i) {
      names[i] = XEBNewString(XEBUnicodeString(sublist_strings[i].c_str()));
    }
    count = size;
    return sublist_result;
  }

  // XEBGetDLName hands back no folder for this name (and S_OK).
  std::string no_folder_for;
  HRESULT GetDLName(const XEBUnicodeString& dlname, XEBUnicodeString*& folder) override {
    if (Narrow(dlname) == no_folder_for) return S_OK;
    return target().GetDLName(dlname, folder);
  }

  int set_calls = 0;
  HRESULT SetDLName(const XEBUnicodeString& dlname, const XEBUnicodeString& folder) override {
    ++set_calls;
    return target().SetDLName(dlname, folder);
  }

  int list_calls = 0;
};

// A fresh registry over real folders of a scratch folder, installed with
// the fault switches above, and memory that counts what is handed over. On
// tear-down every string and array handed over must have come back exactly
// once, and nothing else.
class RegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(memory.live(), 0u) << "strings or arrays handed over and never released";
    EXPECT_EQ(memory.foreign(), 0u) << "releases of what was not handed over, or twice";
  }

  // The native path of relative (written with '/') under the scratch folder.
  std::string Real(const std::string& relative) const {
    std::string path = scratch.path().string() + kSep + relative;
    for (char& c : path) {
      if (c == '/') c = kSep;
    }
    return path;
  }

  // Registers name for the folder relative under the scratch folder, made
  // first.
  void Register(const std::string& name, const std::string& relative) {
    std::filesystem::create_directories(Real(relative));
    ASSERT_EQ(registry.SetDLName(XEBUnicodeString(name.c_str()),
                                 XEBUnicodeString(Real(relative).c_str())),
              S_OK)
        << name;
  }

  void MakeFile(const std::string& relative) {
    std::filesystem::create_directories(std::filesystem::path(Real(relative)).parent_path());
    std::ofstream(Real(relative)) << "x";
  }

  hfs_test::ScopedTempDir scratch;
  xeb::LocalDLNameRegistry registry{XEBUnicodeString()};
  FaultyRegistry faults{registry};
  xeb::ScopedService<xeb::DLNameRegistry> installed{faults};
  hfs_test::CountingMemory memory;
};

}  // namespace dlname_test
