// Locks that clang's -Wthread-safety can check: a member marked
// XEB_GUARDED_BY(mutex) may be touched only with that mutex held, a function
// marked XEB_REQUIRES(mutex) only be called with it held. Other compilers see
// plain locks. The standard library's own mutexes carry no such marks here,
// hence these thin wrappers, as leveldb's and abseil's.
#pragma once

#include <mutex>
#include <shared_mutex>

#if defined(__clang__)
#define XEB_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define XEB_THREAD_ANNOTATION(x)
#endif

#define XEB_CAPABILITY(x) XEB_THREAD_ANNOTATION(capability(x))
#define XEB_SCOPED_CAPABILITY XEB_THREAD_ANNOTATION(scoped_lockable)
#define XEB_GUARDED_BY(x) XEB_THREAD_ANNOTATION(guarded_by(x))
#define XEB_REQUIRES(...) XEB_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define XEB_ACQUIRE(...) XEB_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define XEB_ACQUIRE_SHARED(...) XEB_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define XEB_RELEASE(...) XEB_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define XEB_RELEASE_SHARED(...) XEB_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))

namespace xeb {

class XEB_CAPABILITY("mutex") Mutex {
 public:
  void Lock() XEB_ACQUIRE() { mutex_.lock(); }
  void Unlock() XEB_RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// Many readers or one writer.
class XEB_CAPABILITY("mutex") SharedMutex {
 public:
  void Lock() XEB_ACQUIRE() { mutex_.lock(); }
  void Unlock() XEB_RELEASE() { mutex_.unlock(); }
  void LockShared() XEB_ACQUIRE_SHARED() { mutex_.lock_shared(); }
  void UnlockShared() XEB_RELEASE_SHARED() { mutex_.unlock_shared(); }

 private:
  std::shared_mutex mutex_;
};

// Holds a Mutex for its scope.
class XEB_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) XEB_ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() XEB_RELEASE() { mutex_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

// Holds a SharedMutex alone for its scope.
class XEB_SCOPED_CAPABILITY WriterLock {
 public:
  explicit WriterLock(SharedMutex& mutex) XEB_ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~WriterLock() XEB_RELEASE() { mutex_.Unlock(); }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

 private:
  SharedMutex& mutex_;
};

// Holds a SharedMutex beside other readers for its scope.
class XEB_SCOPED_CAPABILITY ReaderLock {
 public:
  explicit ReaderLock(SharedMutex& mutex) XEB_ACQUIRE_SHARED(mutex) : mutex_(mutex) {
    mutex_.LockShared();
  }
  ~ReaderLock() XEB_RELEASE() { mutex_.UnlockShared(); }
  ReaderLock(const ReaderLock&) = delete;
  ReaderLock& operator=(const ReaderLock&) = delete;

 private:
  SharedMutex& mutex_;
};

}  // namespace xeb
