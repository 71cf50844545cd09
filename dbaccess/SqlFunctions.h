// The layer's extra SQL functions, registered on every handle at open:
//   LAST_INSERT_AUTOGEN()  the row identifier the handle generated last
//   POST_EVENT(name, ...)  posts each non-NULL argument, as text, as a named
//                          event to the process's event handler (if one is
//                          set); returns NULL
//   MB_ROW_SAMPLE(p)       true for every period-th row it is called on: p is
//                          a RowSampler bound with sqlite3_bind_pointer under
//                          kRowSamplerType (any other value is an error), so
//                          SQL text cannot reach it; not for views or triggers
// The optional expression library is not registered, so the engine's own
// functions (instr among them) keep their meaning.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct sqlite3;

namespace dbaccess {

// The state MB_ROW_SAMPLE counts in: rows seen so far, and the period.
struct RowSampler {
  std::int64_t rows = 0;
  std::int64_t period = 1;
};
inline constexpr const char* kRowSamplerType = "mb_row_sampler";

// Registers the functions on db; raises the engine's error on failure.
void RegisterLayerFunctions(sqlite3* db);

// Receives the events POST_EVENT posts: the handle it ran on and the name.
// An empty handler (the default) drops them. Called on the thread that ran
// the statement; it must not throw.
using PostEventHandler = std::function<void(sqlite3* db, const std::string& name)>;
void SetPostEventHandler(PostEventHandler handler);

}  // namespace dbaccess
