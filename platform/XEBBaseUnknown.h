// The component base: reference counting, interfaces found by identifier or
// by name, and the type questions every component answers.
//
// A component starts with one reference, held by whoever made it; AddRef
// takes another, Release gives one up and destroys the component when the
// last is gone. The count is atomic, so references may be given up on any
// thread. A component is made with its class's operator new, which gives null
// instead of throwing when memory runs out (a new-expression then constructs
// nothing), and is destroyed through Release only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"

// An interface identifier.
struct XEBIID {
  std::uint32_t data1;    // the first 8 hexadecimal digits
  std::uint16_t data2;    // the next 4
  std::uint16_t data3;    // the next 4
  std::uint8_t data4[8];  // the last 16, two a byte
};

// Whether two identifiers are the same, field by field.
inline bool operator==(const XEBIID& a, const XEBIID& b) {
  if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.data4[i] != b.data4[i]) return false;
  }
  return true;
}

// The identifier of the base interface itself, which every component offers.
XEBPLATFORM_API extern const XEBIID IID_XEBBaseUnknown;

// What a component says about its class: its name and its base's.
struct XEBMetaObject {
  const char* class_name;     // the class's name, as IsA compares it
  const XEBMetaObject* base;  // null for the component base
};

// The base of every component (see above).
class XEBPLATFORM_API XEBBaseUnknown {
 public:
  XEBBaseUnknown() = default;
  XEBBaseUnknown(const XEBBaseUnknown&) = delete;
  XEBBaseUnknown& operator=(const XEBBaseUnknown&) = delete;

  // Sets *object to the interface iid of this component with a new
  // reference, and returns S_OK; otherwise sets it to null and returns
  // E_NOINTERFACE (E_INVALIDARG when object is null). The base offers
  // IID_XEBBaseUnknown; a component with more interfaces overrides
  // FindInterface.
  virtual HRESULT QueryInterface(const XEBIID& iid, void** object);
  // Takes a reference; returns the new count.
  virtual unsigned long AddRef();
  // Gives up a reference; returns the new count, and destroys the component
  // when it reaches 0.
  virtual unsigned long Release();

  // Automation through type information is not offered: each sets what it
  // fills to zero or null and returns E_NOTIMPL.
  virtual HRESULT GetTypeInfoCount(unsigned int* count);
  // Sets *info to null; E_NOTIMPL.
  virtual HRESULT GetTypeInfo(unsigned int index, unsigned long locale, void** info);
  // Sets each of the count ids to -1; E_NOTIMPL.
  virtual HRESULT GetIDsOfNames(const XEBIID& iid, char16_t** names, unsigned int count,
                                unsigned long locale, long* ids);
  // Does nothing; E_NOTIMPL.
  virtual HRESULT Invoke(long id, const XEBIID& iid, unsigned long locale, unsigned short flags,
                         void* parameters, void* result, void* exception,
                         unsigned int* bad_argument);

  // As the first QueryInterface, with the interface named by its text
  // ("XEBBaseUnknown", ...); the name is compared exactly.
  virtual HRESULT QueryInterface(const char* name, void** object) const;

  virtual ~XEBBaseUnknown();

  // The component's class, and its chain of bases.
  virtual const XEBMetaObject* GetMetaObject() const;
  // 1 when the component's class is named type, else 0.
  virtual int IsA(const char* type) const;
  // 1 when the component's class or one of its bases is named type, else 0.
  virtual int IsAKindOf(const char* type) const;

  // The implementation object a component delegates to (null: itself). The
  // component does not own it.
  virtual XEBBaseUnknown* GetImpl() const;
  // Sets the implementation object; null makes the component its own.
  virtual void SetImpl(XEBBaseUnknown* impl);
  // 1 when the component stands for nothing (an empty implementation).
  virtual int IsNull() const;
  // 1 when other is this component or shares its implementation.
  virtual int IsEqual(const XEBBaseUnknown* other) const;
  // Components have no states of their own by default: returns E_NOTIMPL.
  virtual HRESULT ChangeComponentState(int state);

  // Allocation of components: null instead of an exception. Storage comes
  // from the components family of the seam (XEBComponentsSeam.h).
  static void* operator new(std::size_t size) noexcept;
  // Gives storage from operator new back to where it came from.
  static void operator delete(void* storage) noexcept;

  // The meta object of this class, for derived classes' meta objects.
  static const XEBMetaObject kMetaObject;

 protected:
  // The interface iid of this component, without a new reference, or null.
  // A derived class answers its own interfaces and hands the rest to its base.
  virtual void* FindInterface(const XEBIID& iid);
  // As above, by name.
  virtual void* FindInterface(const char* name);

 private:
  std::atomic<unsigned long> references_{1};
  XEBBaseUnknown* impl_ = nullptr;
};

// A handle that holds one reference to a component and gives it up when it
// is destroyed. Made from a pointer, it takes a reference of its own.
class XEBPLATFORM_API XEBBaseUnknown_var {
 public:
  // A handle holding nothing.
  XEBBaseUnknown_var() = default;
  // Holds component (may be null) with a reference of its own.
  explicit XEBBaseUnknown_var(XEBBaseUnknown* component);
  // Holds what other holds, with a reference of its own.
  XEBBaseUnknown_var(const XEBBaseUnknown_var& other);
  // Takes over other's reference; other then holds nothing.
  XEBBaseUnknown_var(XEBBaseUnknown_var&& other) noexcept;
  // Holds what other holds; the reference held before is given up.
  XEBBaseUnknown_var& operator=(XEBBaseUnknown_var other) noexcept;
  // Gives up the reference held, if any.
  ~XEBBaseUnknown_var();

  // The component held, or null; the handle keeps its reference.
  XEBBaseUnknown* get() const { return component_; }
  // Whether the handle holds a component.
  explicit operator bool() const { return component_ != nullptr; }

 protected:
  // Takes over a reference the caller already holds.
  void Adopt(XEBBaseUnknown* component);

 private:
  XEBBaseUnknown* component_ = nullptr;
};
