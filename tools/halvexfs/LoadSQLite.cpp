// SQLite, loaded when a command first opens a preference store. Loading and
// binding the library at start costs every command as much as the tool's own
// work (its programming interface table alone binds 1,600 symbols); only the
// commands that keep preferences need it. Each SQLite call the platform makes
// is defined here, and forwards to the library's own, found on first use.
// sqlite3.h declares them all, so a definition that differs from the library's
// does not compile; a call the platform adds and this file lacks does not link.
#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kLibrary = "libsqlite3.so.0";

void* Library() {
  static void* const handle = [] {
    void* const opened = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr) {
      // No call can be answered without the library: the command fails.
      std::fprintf(stderr, "halvexfs: cannot load %s: %s\n", kLibrary, dlerror());
      std::exit(2);
    }
    return opened;
  }();
  return handle;
}

// The library's own definition of name, of the type of this file's.
template <typename Function>
Function* Real(Function*, const char* name) {
  void* const found = dlsym(Library(), name);
  if (found == nullptr) {
    std::fprintf(stderr, "halvexfs: %s has no %s\n", kLibrary, name);
    std::exit(2);
  }
  return reinterpret_cast<Function*>(found);
}

}  // namespace

// Defines name(params) as a call of the library's name(args), looked up once.
#define HFS_SQLITE_FORWARD(result, name, params, args) \
  extern "C" result name params {                      \
    static const auto real = Real(&name, #name);       \
    return real args;                                  \
  }

HFS_SQLITE_FORWARD(int, sqlite3_open_v2,
                   (const char* file, sqlite3** db, int flags, const char* vfs),
                   (file, db, flags, vfs))
HFS_SQLITE_FORWARD(int, sqlite3_close, (sqlite3 * db), (db))
HFS_SQLITE_FORWARD(int, sqlite3_close_v2, (sqlite3 * db), (db))
HFS_SQLITE_FORWARD(int, sqlite3_busy_timeout, (sqlite3 * db, int ms), (db, ms))
HFS_SQLITE_FORWARD(int, sqlite3_get_autocommit, (sqlite3 * db), (db))
HFS_SQLITE_FORWARD(int, sqlite3_errcode, (sqlite3 * db), (db))
HFS_SQLITE_FORWARD(const char*, sqlite3_errmsg, (sqlite3 * db), (db))
HFS_SQLITE_FORWARD(const char*, sqlite3_errstr, (int code), (code))
HFS_SQLITE_FORWARD(int, sqlite3_exec,
                   (sqlite3 * db, const char* sql, int (*callback)(void*, int, char**, char**),
                    void* context, char** error),
                   (db, sql, callback, context, error))
HFS_SQLITE_FORWARD(int, sqlite3_wal_checkpoint_v2,
                   (sqlite3 * db, const char* schema, int mode, int* log, int* checkpointed),
                   (db, schema, mode, log, checkpointed))
HFS_SQLITE_FORWARD(int, sqlite3_prepare_v2,
                   (sqlite3 * db, const char* sql, int bytes, sqlite3_stmt** statement,
                    const char** tail),
                   (db, sql, bytes, statement, tail))
HFS_SQLITE_FORWARD(int, sqlite3_prepare_v3,
                   (sqlite3 * db, const char* sql, int bytes, unsigned int flags,
                    sqlite3_stmt** statement, const char** tail),
                   (db, sql, bytes, flags, statement, tail))
HFS_SQLITE_FORWARD(int, sqlite3_bind_int, (sqlite3_stmt * statement, int index, int value),
                   (statement, index, value))
HFS_SQLITE_FORWARD(int, sqlite3_bind_int64,
                   (sqlite3_stmt * statement, int index, sqlite3_int64 value),
                   (statement, index, value))
HFS_SQLITE_FORWARD(int, sqlite3_bind_text64,
                   (sqlite3_stmt * statement, int index, const char* text, sqlite3_uint64 bytes,
                    void (*release)(void*), unsigned char encoding),
                   (statement, index, text, bytes, release, encoding))
HFS_SQLITE_FORWARD(int, sqlite3_bind_blob64,
                   (sqlite3_stmt * statement, int index, const void* data, sqlite3_uint64 bytes,
                    void (*release)(void*)),
                   (statement, index, data, bytes, release))
HFS_SQLITE_FORWARD(int, sqlite3_step, (sqlite3_stmt * statement), (statement))
HFS_SQLITE_FORWARD(int, sqlite3_reset, (sqlite3_stmt * statement), (statement))
HFS_SQLITE_FORWARD(int, sqlite3_finalize, (sqlite3_stmt * statement), (statement))
HFS_SQLITE_FORWARD(int, sqlite3_column_type, (sqlite3_stmt * statement, int column),
                   (statement, column))
HFS_SQLITE_FORWARD(int, sqlite3_column_bytes, (sqlite3_stmt * statement, int column),
                   (statement, column))
HFS_SQLITE_FORWARD(sqlite3_int64, sqlite3_column_int64, (sqlite3_stmt * statement, int column),
                   (statement, column))
HFS_SQLITE_FORWARD(const unsigned char*, sqlite3_column_text,
                   (sqlite3_stmt * statement, int column), (statement, column))
HFS_SQLITE_FORWARD(const void*, sqlite3_column_blob, (sqlite3_stmt * statement, int column),
                   (statement, column))
HFS_SQLITE_FORWARD(sqlite3_value*, sqlite3_column_value, (sqlite3_stmt * statement, int column),
                   (statement, column))
HFS_SQLITE_FORWARD(int, sqlite3_value_type, (sqlite3_value * value), (value))
HFS_SQLITE_FORWARD(int, sqlite3_value_bytes, (sqlite3_value * value), (value))
HFS_SQLITE_FORWARD(sqlite3_int64, sqlite3_value_int64, (sqlite3_value * value), (value))
HFS_SQLITE_FORWARD(const unsigned char*, sqlite3_value_text, (sqlite3_value * value), (value))
HFS_SQLITE_FORWARD(const void*, sqlite3_value_blob, (sqlite3_value * value), (value))
