/*
 * Checks how a component is made from its name and an interface id, and what comes back on
 * failure. The first test runs a table of names and ids through XEBInstantiateComponent, then
 * follows the reference count of each object made down to zero. The second puts a replacement
 * service behind the same call, and the third calls a method of the real component with a null
 * argument.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/XEBComponents.h"
#include "platform/XEBComponentsSeam.h"
#include "platform/XEBIFmuFileAccessAdminSettingAtt.h"

namespace {

// The component does not answer to this id, so a known name paired with it gives E_NOINTERFACE
// rather than XEB_E_CLASSNOTREG.
const XEBIID kOtherInterface = {0x01020304u, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};

TEST(InstantiationTest, KnownComponentsAreMadeWithTheInterfaceAsked) {
  struct Row {
    const char* name;
    const XEBIID* iid;
    HRESULT expected;
  } rows[] = {
      {"XEBFmuFileAccessAdminSettingCtrl", &IID_XEBIFmuFileAccessAdminSettingAtt, S_OK},
      {"XEBFmuFileAccessAdminSettingCtrl", &IID_XEBBaseUnknown, S_OK},
      {"XEBFmuFileAccessAdminSettingCtrl", &kOtherInterface, E_NOINTERFACE},
      {"xebfmufileaccessadminsettingctrl", &IID_XEBIFmuFileAccessAdminSettingAtt,
       XEB_E_CLASSNOTREG},  // names match exactly
      {"NoSuchComponent", &IID_XEBBaseUnknown, XEB_E_CLASSNOTREG},
      {nullptr, &IID_XEBBaseUnknown, E_INVALIDARG},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name != nullptr ? row.name : "(null)");
    // Any non-null address serves here: a failing call that left the pointer alone would be caught
    // by the null check below.
    void* object = &rows;  // set to null first, whatever happens
    EXPECT_EQ(XEBInstantiateComponent(row.name, *row.iid, &object), row.expected);
    if (FAILED(row.expected)) {
      EXPECT_EQ(object, nullptr);
      continue;
    }
    ASSERT_NE(object, nullptr);
    auto* component = static_cast<XEBBaseUnknown*>(object);
    EXPECT_EQ(component->IsA("XEBFmuFileAccessAdminSettingCtrl"), 1);
    void* by_name = nullptr;
    EXPECT_EQ(component->QueryInterface("XEBIFmuFileAccessAdminSettingAtt", &by_name), S_OK);
    EXPECT_NE(by_name, nullptr);
    // Two references now: the one handed over and the query's.
    EXPECT_EQ(component->Release(), 1u);
    // The query's reference is given back through component too, so the count goes 2, 1, 0 and
    // by_name must not be used afterwards.
    EXPECT_EQ(component->Release(), 0u);
  }
  // Kept out of the table because the loop always passes a valid out pointer.
  EXPECT_EQ(
      XEBInstantiateComponent("XEBFmuFileAccessAdminSettingCtrl", IID_XEBBaseUnknown, nullptr),
      E_INVALIDARG);
}

TEST(InstantiationTest, TheSeamDecidesWhatIsMade) {
  struct Refusing : xeb::ComponentsWrapper {
    Refusing() : ComponentsWrapper(xeb::Default<xeb::Components>()) {}
    HRESULT InstantiateComponent(const char*, const XEBIID&, void**) override {
      return E_OUTOFMEMORY;
    }
  } refusing;
  // Declared after refusing, so it is destroyed first and the service never outlives its
  // installation.
  xeb::ScopedService<xeb::Components> installed(refusing);
  void* object = nullptr;
  EXPECT_EQ(XEBInstantiateComponent("XEBFmuFileAccessAdminSettingCtrl",
                                    IID_XEBIFmuFileAccessAdminSettingAtt, &object),
            E_OUTOFMEMORY);
  EXPECT_EQ(object, nullptr);
}

TEST(InstantiationTest, TheReaderRefusesANullValue) {
  void* object = nullptr;
  ASSERT_EQ(XEBInstantiateComponent("XEBFmuFileAccessAdminSettingCtrl",
                                    IID_XEBIFmuFileAccessAdminSettingAtt, &object),
            S_OK);
  auto* setting = static_cast<XEBIFmuFileAccessAdminSettingAtt*>(object);
  EXPECT_EQ(setting->GetDLNameActivationSetting(nullptr), E_INVALIDARG);
  setting->Release();
}

}  // namespace
