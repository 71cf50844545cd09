/*
 * Registers three SQL functions on a handle and keeps one process-wide event handler behind a
 * mutex. postEvent copies the handler under the lock and calls it outside, so a handler may itself
 * call SetPostEventHandler without blocking. Every callback is noexcept and reports failures only
 * through the engine's result calls.
 */
#include "dbaccess/SqlFunctions.h"

#include <mutex>
#include <new>

#include "dbaccess/EngineError.h"
#include "engine/Engine.h"

namespace dbaccess {
namespace {

// Function-local statics are built on first use, and C++11 makes that initialization thread-safe.
std::mutex& handlerLock() {
  static std::mutex m;
  return m;
}

PostEventHandler& handlerSlot() {
  static PostEventHandler h;
  return h;
}

void lastInsertAutogen(sqlite3_context* ctx, int, sqlite3_value**) noexcept {
  sqlite3_result_int64(ctx, sqlite3_last_insert_rowid(sqlite3_context_db_handle(ctx)));
}

void postEvent(sqlite3_context* ctx, int argc, sqlite3_value** argv) noexcept {
  try {
    PostEventHandler handler;
    {
      std::lock_guard<std::mutex> lock(handlerLock());
      // The copy keeps this handler usable for the whole call even if another thread replaces the
      // slot meanwhile.
      handler = handlerSlot();
    }
    for (int i = 0; handler && i < argc; ++i) {
      const unsigned char* name = sqlite3_value_text(argv[i]);
      // NULL arguments give a null pointer and are skipped. The byte count is read after
      // sqlite3_value_text, so it matches the converted text.
      if (!name) continue;
      handler(sqlite3_context_db_handle(ctx),
              std::string(reinterpret_cast<const char*>(name), static_cast<std::size_t>(sqlite3_value_bytes(argv[i]))));
    }
    sqlite3_result_null(ctx);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (...) {
    sqlite3_result_error(ctx, "POST_EVENT: the event handler failed", -1);
  }
}

void rowSample(sqlite3_context* ctx, int, sqlite3_value** argv) noexcept {
  // sqlite3_value_pointer gives null unless the argument was bound with exactly this type name, so
  // any other value is refused.
  auto* sampler = static_cast<RowSampler*>(sqlite3_value_pointer(argv[0], kRowSamplerType));
  if (!sampler || sampler->period <= 0) {
    sqlite3_result_error(ctx, "MB_ROW_SAMPLE: no row sampler", -1);
    return;
  }
  // rows counts from zero, so with period 3 the calls numbered 0, 3 and 6 return 1 and the rest
  // return 0.
  sqlite3_result_int(ctx, sampler->rows++ % sampler->period == 0 ? 1 : 0);
}

}  // namespace

void RegisterLayerFunctions(sqlite3* db) {
  // LAST_INSERT_AUTOGEN depends on the handle's state and POST_EVENT has an
  // effect: neither is deterministic.
  checkEngine(db, sqlite3_create_function_v2(db, "LAST_INSERT_AUTOGEN", 0, SQLITE_UTF8, nullptr,
                                             lastInsertAutogen, nullptr, nullptr, nullptr));
  // An argument count of -1 lets POST_EVENT take any number of arguments, none included.
  checkEngine(db, sqlite3_create_function_v2(db, "POST_EVENT", -1, SQLITE_UTF8, nullptr, postEvent,
                                             nullptr, nullptr, nullptr));
  // Counts the rows of one statement: never constant, never in a schema.
  checkEngine(db, sqlite3_create_function_v2(db, "MB_ROW_SAMPLE", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                             rowSample, nullptr, nullptr, nullptr));
}

void SetPostEventHandler(PostEventHandler handler) {
  std::lock_guard<std::mutex> lock(handlerLock());
  handlerSlot() = std::move(handler);
}

}  // namespace dbaccess
