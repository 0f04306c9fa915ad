// The DLName registry family of the seam (XEBSeam.h).
#pragma once

#include <memory>
#include <vector>

#include "platform/XEBDLName.h"
#include "platform/XEBPlatformExport.h"
#include "platform/XEBSeam.h"
#include "platform/XEBUnicodeString.h"

namespace xeb {

// Each method has the contract of the XEB function of the same name
// (XEBDLName.h), once that function has checked its pointers and reserved
// arguments. Arrays and strings handed over come from XEBNewStringArray and
// XEBNewString.
class XEBPLATFORM_API DLNameRegistry {
 public:
  virtual ~DLNameRegistry();

  // As XEBGetDLNameList.
  virtual HRESULT GetDLNameList(unsigned int& count, XEBUnicodeString**& names) = 0;
  // As XEBGetDLNameSubList.
  virtual HRESULT GetDLNameSubList(const XEBUnicodeString* prefix, unsigned int& count,
                                   XEBUnicodeString**& names) = 0;
  // As XEBGetDLName.
  virtual HRESULT GetDLName(const XEBUnicodeString& dlname, XEBUnicodeString*& folder) = 0;
  // As XEBSetDLName.
  virtual HRESULT SetDLName(const XEBUnicodeString& dlname, const XEBUnicodeString& folder) = 0;
  // As XEBMakeLogicalPath.
  virtual HRESULT MakeLogicalPath(const XEBUnicodeString& dlname_path,
                                  XEBUnicodeString*& logical) = 0;
  // As XEBGetRealPath.
  virtual HRESULT GetRealPath(const XEBUnicodeString& logical_path, XEBUnicodeString*& real) = 0;
};

// Forwards every call to target(); a fake overrides what it changes.
class DLNameRegistryWrapper : public ServiceWrapper<DLNameRegistry> {
 public:
  using ServiceWrapper::ServiceWrapper;

  HRESULT GetDLNameList(unsigned int& count, XEBUnicodeString**& names) override {
    return target().GetDLNameList(count, names);
  }
  HRESULT GetDLNameSubList(const XEBUnicodeString* prefix, unsigned int& count,
                           XEBUnicodeString**& names) override {
    return target().GetDLNameSubList(prefix, count, names);
  }
  HRESULT GetDLName(const XEBUnicodeString& dlname, XEBUnicodeString*& folder) override {
    return target().GetDLName(dlname, folder);
  }
  HRESULT SetDLName(const XEBUnicodeString& dlname, const XEBUnicodeString& folder) override {
    return target().SetDLName(dlname, folder);
  }
  HRESULT MakeLogicalPath(const XEBUnicodeString& dlname_path,
                          XEBUnicodeString*& logical) override {
    return target().MakeLogicalPath(dlname_path, logical);
  }
  HRESULT GetRealPath(const XEBUnicodeString& logical_path, XEBUnicodeString*& real) override {
    return target().GetRealPath(logical_path, real);
  }
};

// The registry itself, held in memory: the process's registry (the default)
// is one, and a test makes its own to start from a known state. Strings it
// hands out live as long as it does and are never changed.
class XEBPLATFORM_API LocalDLNameRegistry final : public DLNameRegistry {
 public:
  // Loads the definitions file of XEBGetDLNameDefinitionsFile on first use.
  LocalDLNameRegistry();
  // Loads definitions_file on first use; an empty one: starts empty.
  explicit LocalDLNameRegistry(const XEBUnicodeString& definitions_file);
  ~LocalDLNameRegistry() override;
  LocalDLNameRegistry(const LocalDLNameRegistry&) = delete;
  LocalDLNameRegistry& operator=(const LocalDLNameRegistry&) = delete;

  HRESULT GetDLNameList(unsigned int& count, XEBUnicodeString**& names) override;
  HRESULT GetDLNameSubList(const XEBUnicodeString* prefix, unsigned int& count,
                           XEBUnicodeString**& names) override;
  HRESULT GetDLName(const XEBUnicodeString& dlname, XEBUnicodeString*& folder) override;
  HRESULT SetDLName(const XEBUnicodeString& dlname, const XEBUnicodeString& folder) override;
  HRESULT MakeLogicalPath(const XEBUnicodeString& dlname_path, XEBUnicodeString*& logical) override;
  HRESULT GetRealPath(const XEBUnicodeString& logical_path, XEBUnicodeString*& real) override;

  // What was wrong with the definitions file (loading it first).
  std::vector<XEBDLNameProblem> Problems();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace xeb
