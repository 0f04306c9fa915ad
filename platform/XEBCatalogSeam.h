// The catalogue family of the seam (XEBSeam.h): the texts of the message
// catalogues.
#pragma once

#include <string>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBSeam.h"

namespace xeb {

// The texts of the message catalogues.
class XEBPLATFORM_API Catalog {
 public:
  virtual ~Catalog();
  // Sets text (UTF-8) to the message key of the catalogue named catalog;
  // false when the catalogue or the key is not found.
  virtual bool Lookup(const char* catalog, const char* key, std::string& text) = 0;
};

// Forwards every call to target(); a fake overrides what it changes.
class CatalogWrapper : public ServiceWrapper<Catalog> {
 public:
  // Forwards to target.
  using ServiceWrapper::ServiceWrapper;
  bool Lookup(const char* catalog, const char* key, std::string& text) override {
    return target().Lookup(catalog, key, text);
  }
};

}  // namespace xeb
