// The one header through which C++ code reaches the SQLite engine unit.
// sqlite3.h carries its own extern "C" guards; the codec's entry points are
// declared here beside it as they are added to the engine unit.
#pragma once

#include <sqlite3.h>
