#pragma once
// Inside the store: one prepared statement with its binding and the busy retries. Only the
// store's own source files include this.

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/store.h"

namespace server {

// A busy database is waited for by SQLite's busy handler for this long, then the step is
// tried again, a bounded number of times, before the request fails.
inline constexpr int kBusyTimeoutMs = 500;
inline constexpr int kBusyAttempts = 3;

inline std::string sqlError(sqlite3* db, int rc) {
  return std::string("SQL error: ") + (db && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db)
                                                                         : sqlite3_errstr(rc));
}

// One prepared statement with positional binding (1-based), finalized on every path.
class Store::Statement {
 public:
  Statement(Store& store, const char* sql) : store_(store), db_(store.db_) {
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) throw StoreError(rc & 0xff, sqlError(db_, rc));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(std::int64_t v) {
    check(sqlite3_bind_int64(stmt_, ++index_, v));
    return *this;
  }
  Statement& bind(std::string_view v) {
    check(sqlite3_bind_text(stmt_, ++index_, v.data(), static_cast<int>(v.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(const char* v) { return bind(std::string_view(v)); }
  Statement& bind(const std::string& v) { return bind(std::string_view(v)); }
  Statement& bindReal(double v) {
    check(sqlite3_bind_double(stmt_, ++index_, v));
    return *this;
  }
  Statement& bindBlob(std::span<const std::uint8_t> v) {
    check(sqlite3_bind_blob(stmt_, ++index_, v.data(), static_cast<int>(v.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  // True while rows come; false when done. Throws StoreError on errors.
  bool step() {
    int rc = stepRetryingBusy();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(rc & 0xff, sqlError(db_, rc));
  }
  // Runs a statement that returns no rows; false on a constraint violation.
  bool run() {
    int rc = stepRetryingBusy();
    if (rc == SQLITE_DONE) return true;
    if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
    throw StoreError(rc & 0xff, sqlError(db_, rc));
  }
  std::int64_t integer(int col) { return sqlite3_column_int64(stmt_, col); }
  double real(int col) { return sqlite3_column_double(stmt_, col); }
  std::string text(int col) {
    const auto* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }
  std::vector<std::uint8_t> blob(int col) {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
    return p ? std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(stmt_, col))
             : std::vector<std::uint8_t>();
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) throw StoreError(rc & 0xff, sqlError(db_, rc));
  }
  int stepOnce() {
    int injected = store_.takeInjectedFault();
    return injected != 0 ? injected : sqlite3_step(stmt_);
  }
  int stepRetryingBusy() {
    int rc = stepOnce();
    for (int attempt = 1; attempt < kBusyAttempts && isBusy(rc); ++attempt) {
      sqlite3_reset(stmt_);
      rc = stepOnce();
    }
    return rc;
  }
  static bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
  }
  Store& store_;
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int index_ = 0;
};

}  // namespace server
