// The exchange-space and team-work-space lists in the preference repository
// "PLMWgp", each with its count, and the export folder both share.
#include <memory>

#include "HalvexFileServices.h"
#include "platform/XEBSysPreferenceRepository.h"

namespace {

constexpr char kRepository[] = "PLMWgp";
constexpr char kExportFolderKey[] = "ExportFolder";

struct ModeKeys {
  const char* count;
  const char* list;
};

// The keys of a mode's list, or nulls for a value outside the enumeration.
ModeKeys KeysOf(ExchangeModeType mode) {
  switch (mode) {
    case ExchangeSpaceMode:
      return {"ExchangeSpaceCount", "ExchangeSpace"};
    case TeamWorkSpaceMode:
      return {"TeamWorkSpaceCount", "TeamWorkSpace"};
  }
  return {nullptr, nullptr};
}

}  // namespace

HRESULT HalvexPreferenceFileServices::ReadPreferenceFile(ExchangeModeType mode,
                                                         XEBUnicodeString**& folders, int& count,
                                                         XEBUnicodeString& export_folder) {
  XEBSysPreferenceRepository* repository =
      XEBSysPreferenceRepository::GetPreferenceRepository(kRepository);
  if (repository == nullptr) return E_FAIL;
  const ModeKeys keys = KeysOf(mode);
  if (keys.count == nullptr) return E_FAIL;

  // The count, the list and the export folder are read as one save left
  // them, though another process saves meanwhile.
  repository->BeginRead();
  struct EndRead {
    XEBSysPreferenceRepository* repository;
    ~EndRead() { repository->EndRead(); }
  } end_read{repository};

  int stored = 0;
  const int read = repository->ReadPreference(keys.count, &stored, 1);
  if (read < 0 || stored <= 0) return E_FAIL;
  // Saves write a list with its count, so a count beyond the entries the
  // repository holds comes from damage (or a foreign writer): refused before
  // anything is made of it. A repository that cannot count is taken at its
  // word.
  const int held = repository->CountPreference(keys.list);
  if (held >= 0 && held < stored) return E_FAIL;

  folders = new XEBUnicodeString*[static_cast<std::size_t>(stored)];
  for (int i = 0; i < stored; ++i) folders[i] = new XEBUnicodeString();
  count = stored;
  repository->ReadPreference(keys.list, folders, stored);
  repository->ReadPreference(kExportFolderKey, &export_folder);
  return read;
}

HRESULT HalvexPreferenceFileServices::SaveToPreferenceFile(ExchangeModeType mode,
                                                           XEBListValXEBUnicodeString& folders,
                                                           XEBUnicodeString& export_folder) {
  const int size = folders.Size();
  if (size == 0) return E_FAIL;

  auto copies = std::make_unique<XEBUnicodeString*[]>(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i)
    copies[static_cast<std::size_t>(i)] = new XEBUnicodeString(folders[i + 1]);
  const auto release = [&] {
    for (int i = 0; i < size; ++i) delete copies[static_cast<std::size_t>(i)];
  };

  XEBSysPreferenceRepository* repository =
      XEBSysPreferenceRepository::GetPreferenceRepository(kRepository);
  if (repository == nullptr) {
    release();
    return E_FAIL;
  }
  // Every write and the store are made, in this order, whatever the others
  // answered; a failure of any of them means the list was not kept, and the
  // caller hears of it.
  bool failed = false;
  const ModeKeys keys = KeysOf(mode);
  if (keys.count != nullptr) {
    failed |= FAILED(repository->WritePreference(keys.list, copies.get(), size));
    failed |= FAILED(repository->WritePreference(keys.count, &size, 1));
  }
  failed |= FAILED(repository->WritePreference(kExportFolderKey, &export_folder));
  failed |= FAILED(repository->SaveRepository(nullptr));
  release();
  return failed ? E_FAIL : S_OK;
}
