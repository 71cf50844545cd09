// The io methods of a test VFS that sits under the codec's shim and passes
// every call on to the platform's file. File is the test VFS's handle: a
// sqlite3_file followed by `sqlite3_file* lower`. A test VFS fills its
// methods with these and then replaces the few it acts on.
#pragma once

#include <cstdlib>

#include "crypto/codec/CodecVfs.h"
#include "engine/Engine.h"
#include "support/TestPlatform.h"

namespace testsupport {

template <class File>
void passThroughMethods(sqlite3_io_methods& m) {
  static constexpr auto low = [](sqlite3_file* f) { return reinterpret_cast<File*>(f)->lower; };
  m = sqlite3_io_methods{};
  m.iVersion = 2;
  m.xClose = [](sqlite3_file* f) { return low(f)->pMethods->xClose(low(f)); };
  m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return low(f)->pMethods->xRead(low(f), b, n, o); };
  m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return low(f)->pMethods->xWrite(low(f), b, n, o);
  };
  m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return low(f)->pMethods->xTruncate(low(f), s); };
  m.xSync = [](sqlite3_file* f, int fl) { return low(f)->pMethods->xSync(low(f), fl); };
  m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return low(f)->pMethods->xFileSize(low(f), s); };
  m.xLock = [](sqlite3_file* f, int l) { return low(f)->pMethods->xLock(low(f), l); };
  m.xUnlock = [](sqlite3_file* f, int l) { return low(f)->pMethods->xUnlock(low(f), l); };
  m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return low(f)->pMethods->xCheckReservedLock(low(f), r); };
  m.xFileControl = [](sqlite3_file* f, int op, void* a) { return low(f)->pMethods->xFileControl(low(f), op, a); };
  m.xSectorSize = [](sqlite3_file* f) { return low(f)->pMethods->xSectorSize(low(f)); };
  m.xDeviceCharacteristics = [](sqlite3_file* f) { return low(f)->pMethods->xDeviceCharacteristics(low(f)); };
  m.xShmMap = [](sqlite3_file* f, int p, int s, int e, void volatile** pp) {
    return low(f)->pMethods->xShmMap(low(f), p, s, e, pp);
  };
  m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return low(f)->pMethods->xShmLock(low(f), o, n, fl); };
  m.xShmBarrier = [](sqlite3_file* f) { low(f)->pMethods->xShmBarrier(low(f)); };
  m.xShmUnmap = [](sqlite3_file* f, int d) { return low(f)->pMethods->xShmUnmap(low(f), d); };
}

// Makes vfs a copy of the platform's VFS named name, whose handles are a
// File followed by the platform's file and which opens with xOpen, and puts
// it under the codec's shim. Returns the platform's VFS, which the caller
// puts back with SetUnderlyingVfs when done. The caller may change vfs's
// other methods afterwards.
template <class File>
sqlite3_vfs* putUnderShim(sqlite3_vfs& vfs, const char* name,
                          int (*xOpen)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*)) {
  sqlite3_initialize();
  sqlite3_vfs* platform = sqlite3_vfs_find(kPlatformVfs);  // what the shim passes its I/O to
  vfs = *platform;
  vfs.zName = name;
  vfs.szOsFile = static_cast<int>(sizeof(File)) + platform->szOsFile;
  vfs.pNext = nullptr;
  vfs.xOpen = xOpen;
  if (!crypto::codec::SetUnderlyingVfs(&vfs)) std::abort();
  return platform;
}

}  // namespace testsupport
