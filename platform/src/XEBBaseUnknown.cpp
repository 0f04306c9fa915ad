/*
 * Supplies what components share: reference counting, interface lookup, class names, identity and
 * a pointer that manages references. Both forms of QueryInterface ask the virtual FindInterface,
 * which derived classes extend, and a successful answer carries a reference the caller must
 * release. The Release that brings the count to zero deletes the component, whose storage returns
 * to the current Components service through operator delete.
 */
#include "platform/XEBBaseUnknown.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "RealServices.h"
#include "platform/XEBComponentsSeam.h"

const XEBIID IID_XEBBaseUnknown = {
    0x5b1f0c2au, 0x3e41, 0x4d2b, {0x9a, 0x6e, 0x10, 0x7c, 0x2d, 0x84, 0xf3, 0x01}};

// The null base ends the chain that IsAKindOf climbs.
const XEBMetaObject XEBBaseUnknown::kMetaObject = {"XEBBaseUnknown", nullptr};

XEBBaseUnknown::~XEBBaseUnknown() = default;

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so callers must test for it.
void* XEBBaseUnknown::operator new(std::size_t size) noexcept {
  return xeb::Current<xeb::Components>().AllocateComponent(size);
}

void XEBBaseUnknown::operator delete(void* storage) noexcept {
  if (storage != nullptr) xeb::Current<xeb::Components>().FreeComponent(storage);
}

void* xeb::RealComponents::AllocateComponent(std::size_t size) {
  return ::operator new(size, std::nothrow);
}

void xeb::RealComponents::FreeComponent(void* storage) { ::operator delete(storage); }

HRESULT XEBBaseUnknown::QueryInterface(const XEBIID& iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = FindInterface(iid);
  if (*object == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT XEBBaseUnknown::QueryInterface(const char* name, void** object) const {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  if (name == nullptr) return E_INVALIDARG;
  // Handing out an interface takes a reference, which the count allows on a
  // const component: the count is not part of what it stands for.
  auto* self = const_cast<XEBBaseUnknown*>(this);
  *object = self->FindInterface(name);
  if (*object == nullptr) return E_NOINTERFACE;
  self->AddRef();
  return S_OK;
}

unsigned long XEBBaseUnknown::AddRef() {
  // Relaxed order is enough because the caller already holds a reference, so the object can't
  // vanish meanwhile. fetch_add gives the old count: from 1 the method returns 2.
  return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

unsigned long XEBBaseUnknown::Release() {
  // Acquire-release order makes other threads' work before their releases visible to the thread
  // that deletes. The count is kept in a local because the object may be gone by the return.
  const unsigned long left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT XEBBaseUnknown::GetTypeInfoCount(unsigned int* count) {
  if (count != nullptr) *count = 0;
  return E_NOTIMPL;
}

HRESULT XEBBaseUnknown::GetTypeInfo(unsigned int, unsigned long, void** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT XEBBaseUnknown::GetIDsOfNames(const XEBIID&, char16_t**, unsigned int count, unsigned long,
                                      long* ids) {
  // Each id is set to -1, so a caller who ignores the result finds no usable one.
  if (ids != nullptr) {
    for (unsigned int i = 0; i < count; ++i) ids[i] = -1;
  }
  return E_NOTIMPL;
}

HRESULT XEBBaseUnknown::Invoke(long, const XEBIID&, unsigned long, unsigned short, void*, void*,
                               void*, unsigned int*) {
  return E_NOTIMPL;
}

const XEBMetaObject* XEBBaseUnknown::GetMetaObject() const { return &kMetaObject; }

// Matches the exact class only: for a plain XEBBBMessage, "XEBBaseUnknown" gives 0 here but 1 from
// IsAKindOf.
int XEBBaseUnknown::IsA(const char* type) const {
  return type != nullptr && std::strcmp(GetMetaObject()->class_name, type) == 0 ? 1 : 0;
}

int XEBBaseUnknown::IsAKindOf(const char* type) const {
  if (type == nullptr) return 0;
  for (const XEBMetaObject* meta = GetMetaObject(); meta != nullptr; meta = meta->base) {
    if (std::strcmp(meta->class_name, type) == 0) return 1;
  }
  return 0;
}

XEBBaseUnknown* XEBBaseUnknown::GetImpl() const { return impl_; }

// Takes no reference, so impl must stay alive for as long as it is set.
void XEBBaseUnknown::SetImpl(XEBBaseUnknown* impl) { impl_ = impl; }

int XEBBaseUnknown::IsNull() const { return 0; }

int XEBBaseUnknown::IsEqual(const XEBBaseUnknown* other) const {
  if (other == nullptr) return 0;
  if (other == this) return 1;
  // Each side is replaced by the object it stands for, one step deep, before addresses are
  // compared. A message's streamer answers GetImpl with the message, so the two are equal.
  const XEBBaseUnknown* mine = impl_ != nullptr ? impl_ : this;
  const XEBBaseUnknown* theirs = other->GetImpl() != nullptr ? other->GetImpl() : other;
  return mine == theirs ? 1 : 0;
}

HRESULT XEBBaseUnknown::ChangeComponentState(int) { return E_NOTIMPL; }

void* XEBBaseUnknown::FindInterface(const XEBIID& iid) {
  return iid == IID_XEBBaseUnknown ? this : nullptr;
}

void* XEBBaseUnknown::FindInterface(const char* name) {
  return std::strcmp(name, "XEBBaseUnknown") == 0 ? this : nullptr;
}

// Shares the component by adding a reference, unlike Adopt, which takes over one already held.
XEBBaseUnknown_var::XEBBaseUnknown_var(XEBBaseUnknown* component) : component_(component) {
  if (component_ != nullptr) component_->AddRef();
}

XEBBaseUnknown_var::XEBBaseUnknown_var(const XEBBaseUnknown_var& other)
    : XEBBaseUnknown_var(other.component_) {}

XEBBaseUnknown_var::XEBBaseUnknown_var(XEBBaseUnknown_var&& other) noexcept
    : component_(std::exchange(other.component_, nullptr)) {}

// The parameter is already a copy or a moved value, so swapping suffices; the old component is
// released when other is destroyed, and self-assignment keeps the count balanced.
XEBBaseUnknown_var& XEBBaseUnknown_var::operator=(XEBBaseUnknown_var other) noexcept {
  std::swap(component_, other.component_);
  return *this;
}

XEBBaseUnknown_var::~XEBBaseUnknown_var() {
  if (component_ != nullptr) component_->Release();
}

void XEBBaseUnknown_var::Adopt(XEBBaseUnknown* component) {
  // The new pointer is stored before the old one is released, since that Release may run a
  // destructor that reaches this object again.
  XEBBaseUnknown* previous = std::exchange(component_, component);
  if (previous != nullptr) previous->Release();
}
