// Logical directory names: testing, listing and registering DLNames, the
// activation setting, and translation between DLName paths and real paths.
#include <sys/stat.h>

#include <cstdint>
#include <utility>

#include "HalvexFileServices.h"
#include "frame/ModuleConstants.h"
#include "platform/XEBComponents.h"
#include "platform/XEBDLName.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBIFmuFileAccessAdminSettingAtt.h"
#include "platform/XEBMemory.h"

namespace {

// The regular-file bit of st_mode, tested as a single bit.
constexpr unsigned kRegularFileBit = 0x8000;

// The registry's list of DLNames for one walk: the array is ours and is
// released when the walk ends; the strings stay the registry's.
class DLNameList {
 public:
  DLNameList() { result_ = XEBGetDLNameList(nullptr, nullptr, &count_, &names_); }
  ~DLNameList() { XEBDeleteStringArray(names_); }
  DLNameList(const DLNameList&) = delete;
  DLNameList& operator=(const DLNameList&) = delete;

  HRESULT result() const { return result_; }
  // Whether there is a list to walk: a non-negative result with an array.
  bool present() const { return SUCCEEDED(result_) && names_ != nullptr; }
  unsigned int count() const { return present() ? count_ : 0; }
  XEBUnicodeString* operator[](unsigned int index) const { return names_[index]; }

 private:
  unsigned int count_ = 0;
  XEBUnicodeString** names_ = nullptr;
  HRESULT result_ = S_OK;
};

// How a translation takes the strings the platform hands over: a single
// one moves each into its destination; a walk copies it, so that the
// destination's block and the handed string's (kept by XEBStringReuse) both
// serve the next name.
enum class Take { kMove, kCopy };

// Takes the text of a string the platform handed over into out, then
// releases it; a string that did not come leaves out empty.
void TakeOver(XEBUnicodeString* handed, XEBUnicodeString& out, Take how) {
  if (handed == nullptr) {
    out.Reset();
    return;
  }
  if (how == Take::kMove) {
    out = std::move(*handed);
  } else {
    out = *handed;
  }
  XEBDeleteString(handed);
}

void LogicalPathOf(const XEBUnicodeString& dlname_path, XEBUnicodeString& logical, Take how) {
  XEBUnicodeString* handed = nullptr;
  XEBMakeLogicalPath(dlname_path, 0, &handed);  // only the string decides
  TakeOver(handed, logical, how);
}

void RealPathOf(const XEBUnicodeString& logical_path, XEBUnicodeString& real, Take how) {
  XEBUnicodeString* handed = nullptr;
  XEBGetRealPath(logical_path, &handed, 0);  // only the string decides
  TakeOver(handed, real, how);
}

// The texts a translation works in; a walk keeps them from name to name.
struct Scratch {
  XEBUnicodeString address;
  XEBUnicodeString logical;
};

// GetRealPathfromDLName, in scratch's texts.
HRESULT Resolve(const XEBUnicodeString& dlname_path, XEBUnicodeString& real_path, Scratch& scratch,
                Take how) {
  if (dlname_path.GetLengthInChar() == 0) return E_INVALIDARG;
  scratch.address = hfs::DLNameScheme;
  scratch.address.Append(dlname_path);
  struct stat record {};
  const HRESULT stat_result = XEBFileStat(&scratch.address, &record, 1);
  const bool is_file =
      SUCCEEDED(stat_result) && (static_cast<unsigned>(record.st_mode) & kRegularFileBit) != 0;
  if (!is_file) {
    LogicalPathOf(dlname_path, scratch.logical, how);
    RealPathOf(scratch.logical, real_path, how);
    return S_OK;
  }
  XEBUnicodeString folder_part, file_name;
  XEBSplitPath(&dlname_path, &folder_part, &file_name);
  scratch.logical.Reset();
  if (folder_part.GetLengthInChar() != 0) LogicalPathOf(folder_part, scratch.logical, how);
  XEBUnicodeString real_folder;
  RealPathOf(scratch.logical, real_folder, how);
  if (real_folder.GetLengthInChar() == 0 || file_name.GetLengthInChar() == 0) return E_FAIL;
  XEBUnicodeString* joined = nullptr;
  XEBMakePath(&real_folder, &file_name, &joined);
  if (joined != nullptr) TakeOver(joined, real_path, how);
  return S_OK;
}

}  // namespace

void HalvexMorlaDLNameServices::CheckIfDLNameExists(XEBUnicodeString& name, unsigned char& exists) {
  exists = 0;
  const DLNameList list;
  for (unsigned int i = 0; i < list.count(); ++i) {
    if (*list[i] == name) {
      exists = 1;
      break;
    }
  }
}

HRESULT HalvexMorlaDLNameServices::GetDLNames(XEBUnicodeString* prefix,
                                              XEBListValXEBUnicodeString& dlnames) {
  unsigned int count = 0;
  XEBUnicodeString** names = nullptr;
  const HRESULT hr = XEBGetDLNameSubList(prefix, &count, &names);
  if (names != nullptr) {
    // Strings that a failing call handed over still reach the list.
    for (unsigned int i = 0; i < count; ++i) {
      if (names[i] == nullptr) continue;
      dlnames.Append(*names[i]);
      XEBDeleteString(names[i]);
    }
    XEBDeleteStringArray(names);
  }
  if (hr != S_OK) return E_FAIL;
  return dlnames.Size() == 0 ? E_FAIL : S_OK;
}

void HalvexMorlaDLNameServices::GetRealNameIfDLName(XEBUnicodeString& text,
                                                    XEBUnicodeString& real_folder) {
  const DLNameList list;
  for (unsigned int i = 0; i < list.count(); ++i) {
    XEBUnicodeString* dlname = list[i];
    const XEBUnicodeString search(dlname->ConvertToChar());
    // A hit at the very start of the text does not count.
    if (text.SearchSubString(search, 0, XEBSearchFirst) > 0) {
      XEBUnicodeString* folder = nullptr;
      XEBGetDLName(dlname, &folder);  // the registry's string: copied, never released
      if (folder != nullptr) real_folder = *folder;
    }
  }
}

HRESULT HalvexMorlaDLNameServices::SetDLNameForPath(const XEBUnicodeString& dlname,
                                                    XEBUnicodeString& folder) {
  if (dlname.GetLengthInChar() == 0 || folder.GetLengthInChar() == 0) return E_FAIL;
  return XEBSetDLName(dlname, folder);
}

HRESULT HalvexMorlaDLNameServices::SetReportLocationDLName(XEBUnicodeString& dlname) {
  dlname.Reset();
  XEBUnicodeString folder(XEBGetEnv("XEBReport"));
  if (folder.GetLengthInChar() == 0) return E_FAIL;
  const HRESULT hr = SetDLNameForPath(hfs::ReportLocationDLName, folder);
  if (SUCCEEDED(hr)) dlname = hfs::ReportLocationDLName;
  return hr;
}

HRESULT HalvexMorlaDLNameServices::GetDLNameSettingActivationStatus(unsigned char& active) {
  active = 0;
  XEBIFmuFileAccessAdminSettingAtt* setting = nullptr;
  const HRESULT hr = XEBInstantiateComponent("XEBFmuFileAccessAdminSettingCtrl",
                                             IID_XEBIFmuFileAccessAdminSettingAtt,
                                             reinterpret_cast<void**>(&setting));
  if (FAILED(hr) || setting == nullptr) return E_FAIL;
  std::int32_t value = 0;
  setting->GetDLNameActivationSetting(&value);  // a reader that writes nothing leaves 0
  setting->Release();
  active = value != 1 ? 1 : 0;
  return S_OK;
}

HRESULT HalvexMorlaDLNameServices::GetRealPathfromDLName(XEBUnicodeString& dlname_path,
                                                         XEBUnicodeString& real_path) {
  Scratch scratch;
  return Resolve(dlname_path, real_path, scratch, Take::kMove);
}

HRESULT HalvexMorlaDLNameServices::GetExistingDLNameforFilePath(XEBUnicodeString& real_path,
                                                                XEBUnicodeString& dlname) {
  if (real_path.GetLengthInChar() == 0) return E_INVALIDARG;
  // The platform's registry keeps its entries as the list call sees them,
  // so resolving each name takes neither its lock nor a search.
  const XEBDLNameWalk walk;
  const DLNameList list;
  // Without a list nothing is walked and the list call's result stands.
  HRESULT result = list.result();
  // Every name is resolved in the same texts and the same handed strings:
  // past the first names the walk allocates nothing.
  const XEBStringReuse reuse;
  Scratch scratch;
  XEBUnicodeString resolved;
  for (unsigned int i = 0; i < list.count(); ++i) {
    XEBUnicodeString& name = *list[i];  // read only, never changed
    resolved.Reset();
    result = Resolve(name, resolved, scratch, Take::kCopy);
    if (SUCCEEDED(result) && resolved == real_path) {
      dlname = name;
      result = S_OK;
      break;
    }
  }
  return result;
}
