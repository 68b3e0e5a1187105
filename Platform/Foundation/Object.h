#pragma once
// The root of the object runtime: intrusive reference counting, owning and
// weak references, and the virtual protocol every object answers (equality,
// hash, description, copying, archiving, dynamic sends).
//
// Objects start with a count of one, which the creator owns: make<T>()
// adopts it into a Ref<T>. An object made on the stack or as a member keeps
// that count to its end, so it must outlive every reference taken to it.
// Everything runs on the main thread, so the counts are plain integers. The count is not part of
// an object's value: const objects are retained and released too. Debug and
// sanitizer builds stop at a retain or release of a count already at zero,
// at an object destroyed while others still reference it, and at a class
// tree that disagrees with the C++ classes. For clang, a raw pointer taken
// from a temporary Ref is bound to its life, so keeping one warns
// (-Wdangling). Objects made with new live in ObjectPool's cells.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Foundation/CheckedRuntime.h"
#include "Platform/Foundation/ObjectPool.h"

#if defined(__clang__)
#define NS_LIFETIME_BOUND [[clang::lifetimebound]]
#else
#define NS_LIFETIME_BOUND
#endif

namespace ns {

class Class;
class Coder;
class Object;
class String;

// An owning reference (one retain). Assigning a raw pointer retains it.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p) { retainIf(); }
  Ref(const Ref& o) : p_(o.p_) { retainIf(); }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : p_(o.get()) {
    retainIf();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(Ref<U>&& o) noexcept : p_(o.leak()) {}
  ~Ref() { releaseIf(); }

  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  // Takes over a count the caller already owns.
  static Ref adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  // Gives up ownership without releasing.
  T* leak() { return std::exchange(p_, nullptr); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // The pointer lives no longer than this reference, as far as clang sees.
  operator T*() const NS_LIFETIME_BOUND { return p_; }

 private:
  void retainIf() {
    if (p_) p_->retain();
  }
  void releaseIf() {
    if (p_) p_->release();
  }
  T* p_ = nullptr;
};

template <class T, class... Args>
Ref<T> make(Args&&... args) {
  return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

// The shared record behind weak references; outlives its object.
struct WeakControl {
  Object* target = nullptr;
  std::uint32_t count = 0;
};
// Drops one weak reference; frees the record once neither side needs it.
void dropWeakControl(WeakControl* control);

// A reference that does not keep its object alive and reads as null once the
// object has gone.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* p) { reset(p); }
  Weak(const Weak& o) : c_(o.c_) { acquire(); }
  Weak& operator=(const Weak& o) {
    if (this != &o) {
      drop();
      c_ = o.c_;
      acquire();
    }
    return *this;
  }
  Weak& operator=(T* p) {
    reset(p);
    return *this;
  }
  ~Weak() { drop(); }

  void reset(T* p);
  T* get() const { return c_ ? static_cast<T*>(c_->target) : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  void acquire() {
    if (c_) ++c_->count;
  }
  void drop() {
    if (c_) dropWeakControl(c_);
    c_ = nullptr;
  }
  WeakControl* c_ = nullptr;
};

using Args = std::span<const Ref<Object>>;

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  // Inline, so that an object never weakly referenced (most of them, the
  // predicates of a score tree among them) goes without a call for it.
  virtual ~Object() {
#ifdef NS_CHECKED_RUNTIME
    // The creator's own count may remain (an object on the stack); any
    // other reference would now dangle.
    if (refCount_ > 1) destroyedWhileReferenced();
#endif
    if (weaklyReferenced_) forgetWeakReferences();
  }

  static void* operator new(std::size_t size) { return ObjectPool::allocate(size); }
  static void operator delete(void* cell, std::size_t size) noexcept {
    ObjectPool::release(cell, size);
  }
  // Objects aligned beyond 16 bytes come from the heap.
  static void* operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
  }
  static void operator delete(void* p, std::size_t, std::align_val_t alignment) noexcept {
    ::operator delete(p, alignment);
  }

  void retain() const {
#ifdef NS_CHECKED_RUNTIME
    if (refCount_ == 0) countedAtZero("retain");
#endif
    ++refCount_;
  }
  void release() const {
#ifdef NS_CHECKED_RUNTIME
    if (refCount_ == 0) countedAtZero("release");
#endif
    if (--refCount_ == 0) delete this;
  }
  std::uint32_t retainCount() const { return refCount_; }

  // The class this object is an instance of; subclasses override through
  // NS_CLASS / NS_REGISTER_CLASS.
  static Class& staticClass();
  virtual Class& classObject() const;
  const std::string& className() const;
  bool isKindOfClass(const Class& c) const;
  // Whether the object is an instance of the class of that name or of a
  // subclass; false when no class has the name (WasTqObjectCat group).
  bool isKindOfClassNamed(const char* name) const;
  bool isMemberOfClass(const Class& c) const;
  bool conformsToProtocol(std::string_view protocol) const;

  // Equality is identity unless a class says otherwise; equal objects hash alike.
  virtual bool isEqual(const Object* other) const { return other == this; }
  virtual std::size_t hash() const;
  virtual std::string description() const;

  // An independent copy the caller owns. Immutable values may answer
  // themselves. The default raises: the class does not copy.
  virtual Ref<Object> copy() const;
  virtual Ref<Object> mutableCopy() const { return copy(); }

  // Archiving. initWithCoder is sent to a fresh instance made by the class's
  // factory and answers the object that takes its place (usually itself).
  virtual void encodeWithCoder(Coder& coder) const;
  virtual Ref<Object> initWithCoder(Coder& coder);
  // The class under which the object is archived (a substitute may be named).
  virtual Class& classForCoder() const { return classObject(); }

  // Dynamic sends through the class's table of named operations.
  virtual bool respondsTo(std::string_view selector) const;
  Ref<Object> perform(std::string_view selector, Args args = {});
  Ref<Object> perform(std::string_view selector, std::initializer_list<Ref<Object>> args);
  // Called for a selector the class has no operation for; raises by default.
  virtual Ref<Object> forwardInvocation(std::string_view selector, Args args);

  WeakControl* weakControl();

  // The tag its final class gave the object so that a holder of many of its
  // instances may end them without their chain of destructors (see
  // setEndTag); 0 for every other object, and for any object once weakly
  // referenced, since its destructor must forget those references.
  std::uint8_t endTag() const { return endTag_; }

 protected:
  // For the constructors of a final class only, whose instances can be
  // ended by a static function of the class without their destructors:
  // tells them from all other objects without asking their type. Each class
  // that sets a tag takes a value no other class takes. An object already
  // weakly referenced keeps none.
  void setEndTag(std::uint8_t tag) noexcept {
    if (!weaklyReferenced_) endTag_ = tag;
  }

 private:
  [[noreturn]] void countedAtZero(const char* what) const;
  [[noreturn]] void destroyedWhileReferenced() const;
  // Its weak references read null from now on.
  void forgetWeakReferences() noexcept;

  // An object is its virtual table pointer, its count, a flag and its end
  // tag: 16 bytes. The few objects that are weakly referenced find their
  // control record in a side table, so that no other object pays a pointer
  // for it. Subclasses may place small members in the bytes after the tag.
  mutable std::uint32_t refCount_ = 1;
  bool weaklyReferenced_ = false;
  std::uint8_t endTag_ = 0;
};

template <class T>
void Weak<T>::reset(T* p) {
  drop();
  if (p) {
    c_ = p->weakControl();
    acquire();
  }
}

namespace detail {
// A class with a class object of its own (NS_CLASS), not one inherited.
template <class T>
concept Registered = requires {
  typename T::NsRegisteredType;
}
&&std::is_same_v<typename T::NsRegisteredType, std::remove_const_t<T>>;
[[noreturn]] void classTreeDiffers(const Object* o, const Class& expected);
}  // namespace detail

// Checked downcasts. A registered class is asked of the class tree, which
// mirrors the C++ classes and costs no cast across libraries; any other
// type (an interface) is cast dynamically.
template <class T>
T* as(Object* o) {
  if constexpr (detail::Registered<T>) {
    const bool kind = o && o->isKindOfClass(T::staticClass());
#ifdef NS_CHECKED_RUNTIME
    // Before the cast: a cast the class tree wrongly allows is undefined.
    if (kind != (dynamic_cast<T*>(o) != nullptr)) detail::classTreeDiffers(o, T::staticClass());
#endif
    return kind ? static_cast<T*>(o) : nullptr;
  } else {
    return dynamic_cast<T*>(o);
  }
}
template <class T>
const T* as(const Object* o) {
  return as<T>(const_cast<Object*>(o));  // answers as const as it was given
}
template <class T, class U>
Ref<T> as(const Ref<U>& o) {
  return Ref<T>(as<T>(o.get()));
}

// Equality and hashing of possibly-null objects, for containers. Containers
// nested deeper than 512 levels within one comparison compare by identity,
// so that deep or cyclic ones end (the property lists' own depth bound).
bool isEqual(const Object* a, const Object* b);

// Takes over the counts of a container's elements as its destructor goes:
// the outermost queue releases them, and what their own destructors queue,
// in a loop, so that freeing containers nested a million deep takes no
// recursion as deep (everything runs on the main thread).
class ReleaseQueue {
 public:
  ReleaseQueue();
  ~ReleaseQueue();
  ReleaseQueue(const ReleaseQueue&) = delete;
  ReleaseQueue& operator=(const ReleaseQueue&) = delete;
  void add(Ref<Object>& element);
  // Adds them last to first, so that they go first to last.
  void addAll(std::vector<Ref<Object>>& elements);

 private:
  bool outermost_;
};
// Transparent, so that a borrowed key is looked up without being retained.
struct ObjectHash {
  using is_transparent = void;
  std::size_t operator()(const Object* o) const { return o ? o->hash() : 0; }
};
struct ObjectEqual {
  using is_transparent = void;
  bool operator()(const Object* a, const Object* b) const { return isEqual(a, b); }
};

}  // namespace ns
