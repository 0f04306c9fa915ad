// The preference family of the seam (XEBSeam.h): the store that gives out
// preference repositories (XEBSysPreferenceRepository.h).
//
// A test fakes the store to give out no repository, or a repository of its
// own; PreferenceRepositoryWrapper forwards every call of a repository, so a
// fake repository overrides only the calls it changes.
#pragma once

#include <string>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"
#include "platform/XEBSeam.h"
#include "platform/XEBSysPreferenceRepository.h"
#include "platform/XEBUnicodeString.h"

namespace xeb {

// The store of every preference repository.
class XEBPLATFORM_API PreferenceStore {
 public:
  virtual ~PreferenceStore();
  // XEBOpenPreferenceRepository: the repository called name (one object per
  // name for the process), or null with why set.
  virtual XEBSysPreferenceRepository* GetRepository(const char* name, std::string& why) = 0;
  // XEBGetPreferenceStorePath: the store file's path.
  virtual HRESULT StorePath(XEBUnicodeString& path) = 0;
  // XEBCheckPreferenceStore: the store opened read-only and checked.
  virtual HRESULT CheckStore(std::string& finding) = 0;
};

// Forwards every call to target(); a fake overrides what it changes.
class PreferenceStoreWrapper : public ServiceWrapper<PreferenceStore> {
 public:
  using ServiceWrapper::ServiceWrapper;
  XEBSysPreferenceRepository* GetRepository(const char* name, std::string& why) override {
    return target().GetRepository(name, why);
  }
  HRESULT StorePath(XEBUnicodeString& path) override { return target().StorePath(path); }
  HRESULT CheckStore(std::string& finding) override { return target().CheckStore(finding); }
};

// A repository that forwards every call to target(), for a fake repository
// that changes some answers of a real one.
class PreferenceRepositoryWrapper : public XEBSysPreferenceRepository {
 public:
  // Forwards to target, which outlives the wrapper.
  explicit PreferenceRepositoryWrapper(XEBSysPreferenceRepository& target) : target_(target) {}
  ~PreferenceRepositoryWrapper() override = default;

  // The repository forwarded to.
  XEBSysPreferenceRepository& target() const { return target_; }

  int ReadPreference(const char* key, int* values, int count) override {
    return target_.ReadPreference(key, values, count);
  }
  int ReadPreference(const char* key, XEBUnicodeString** strings, int count) override {
    return target_.ReadPreference(key, strings, count);
  }
  int ReadPreference(const char* key, XEBUnicodeString* value) override {
    return target_.ReadPreference(key, value);
  }
  int WritePreference(const char* key, const int* values, int count) override {
    return target_.WritePreference(key, values, count);
  }
  int WritePreference(const char* key, const XEBUnicodeString* const* strings, int count) override {
    return target_.WritePreference(key, strings, count);
  }
  int WritePreference(const char* key, const XEBUnicodeString* value) override {
    return target_.WritePreference(key, value);
  }
  HRESULT BeginRead() override { return target_.BeginRead(); }
  void EndRead() override { target_.EndRead(); }
  int CountPreference(const char* key) override { return target_.CountPreference(key); }
  HRESULT SaveRepository(const char* name) override { return target_.SaveRepository(name); }

 private:
  XEBSysPreferenceRepository& target_;
};

}  // namespace xeb
