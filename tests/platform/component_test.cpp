/*
 * Checks the reference counting, interface queries and type questions of the component base class
 * through Probe, a small class derived from it. Probe answers for its own identifier and name and
 * passes other requests to the base, while its meta object links to the base's for the type
 * questions. Its destructor raises a counter owned by the test, which shows when the last Release
 * destroys it.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "platform/XEBBaseUnknown.h"

namespace {

const XEBIID kProbeInterface = {0x11223344u, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};

// A component with one interface of its own that counts its destructions.
class Probe : public XEBBaseUnknown {
 public:
  explicit Probe(int& destroyed) : destroyed_(destroyed) {}
  ~Probe() override { ++destroyed_; }

  const XEBMetaObject* GetMetaObject() const override { return &kMeta; }
  static const XEBMetaObject kMeta;

 protected:
  void* FindInterface(const XEBIID& iid) override {
    // Without the fall back to the base, a query for IID_XEBBaseUnknown would fail on a Probe.
    return iid == kProbeInterface ? this : XEBBaseUnknown::FindInterface(iid);
  }
  void* FindInterface(const char* name) override {
    // The view compares characters, where == on the two pointers would compare addresses. name
    // must not be null.
    return std::string_view(name) == "Probe" ? this : XEBBaseUnknown::FindInterface(name);
  }

 private:
  int& destroyed_;
};
const XEBMetaObject Probe::kMeta = {"Probe", &XEBBaseUnknown::kMetaObject};

TEST(ComponentTest, TheLastReleaseDestroysExactlyOnce) {
  int destroyed = 0;
  auto* probe = new Probe(destroyed);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->AddRef(), 2u);
  {
    XEBBaseUnknown_var handle(probe);  // a third reference, given up at scope end
    EXPECT_TRUE(handle);
    XEBBaseUnknown_var copy = handle;  // a fourth
    EXPECT_EQ(copy.get(), probe);
  }
  // The two handles have given up theirs, so the count goes from 2 to 1.
  EXPECT_EQ(probe->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(ComponentTest, InterfacesAreFoundByIdentifierAndByNameWithAReference) {
  int destroyed = 0;
  auto* probe = new Probe(destroyed);
  void* found = nullptr;
  EXPECT_EQ(probe->QueryInterface(kProbeInterface, &found), S_OK);
  EXPECT_EQ(found, probe);
  EXPECT_EQ(probe->QueryInterface(IID_XEBBaseUnknown, &found), S_OK);
  EXPECT_EQ(probe->QueryInterface("Probe", &found), S_OK);
  const XEBIID other = {1, 2, 3, {0}};
  // Starts as a valid pointer, so the null below shows that a failed query clears the output.
  found = probe;
  EXPECT_EQ(probe->QueryInterface(other, &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(probe->QueryInterface("probe", &found), E_NOINTERFACE);  // names match exactly
  EXPECT_EQ(probe->QueryInterface(kProbeInterface, nullptr), E_INVALIDARG);
  // One reference from new and three from the successful queries.
  for (int i = 0; i < 3; ++i) probe->Release();
  EXPECT_EQ(destroyed, 0);
  probe->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(ComponentTest, TypeQuestionsFollowTheChainOfBases) {
  int destroyed = 0;
  auto* probe = new Probe(destroyed);
  EXPECT_EQ(probe->IsA("Probe"), 1);
  // IsA matches the object's own class only; IsAKindOf also climbs to its bases.
  EXPECT_EQ(probe->IsA("XEBBaseUnknown"), 0);
  EXPECT_EQ(probe->IsAKindOf("XEBBaseUnknown"), 1);
  EXPECT_EQ(probe->IsAKindOf("Other"), 0);
  EXPECT_EQ(probe->IsEqual(probe), 1);
  EXPECT_EQ(probe->IsEqual(nullptr), 0);
  probe->Release();
}

}  // namespace
