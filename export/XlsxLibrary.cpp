// The Linux form of XlsxLibrary.h: the library is loaded with dlopen on
// first use, under the name it was linked under at build time
// (MB_XLSXWRITER_SONAME), into its own scope (RTLD_LOCAL), once per process.
//
// The compression: the library opens each file of the package with
// minizip's zipOpenNewFileInZip4_64 at zlib's default level and has no
// setting for it. This file defines that function, and the program's
// executables export it (export/CMakeLists.txt), so the library's call
// reaches it first; it calls minizip's own with kXlsxDeflateLevel in place
// of the default. Everything else passes through unchanged.
#include <dlfcn.h>

#include <mutex>
#include <string>

#include <xlsxwriter/third_party/zip.h>

#include "export/OleError.h"
#include "export/XlsxLibrary.h"

namespace {

using ZipOpen = decltype(&zipOpenNewFileInZip4_64);

// minizip's own function, from the library that libxlsxwriter loads.
ZipOpen minizipOpen() {
  static const ZipOpen real = []() -> ZipOpen {
    void* lib = dlopen(MB_MINIZIP_SONAME, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (lib == nullptr) lib = dlopen(MB_MINIZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    return lib ? reinterpret_cast<ZipOpen>(dlsym(lib, "zipOpenNewFileInZip4_64")) : nullptr;
  }();
  return real;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zipOpenNewFileInZip4_64(
    zipFile file, const char* filename, const zip_fileinfo* zipfi, const void* extrafield_local,
    uInt size_extrafield_local, const void* extrafield_global, uInt size_extrafield_global, const char* comment,
    int method, int level, int raw, int windowBits, int memLevel, int strategy, const char* password,
    uLong crcForCrypting, uLong versionMadeBy, uLong flagBase, int zip64) {
  const ZipOpen real = minizipOpen();
  if (real == nullptr) return ZIP_INTERNALERROR;
  if (level == Z_DEFAULT_COMPRESSION) level = exporter::kXlsxDeflateLevel;
  return real(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
              size_extrafield_global, comment, method, level, raw, windowBits, memLevel, strategy, password,
              crcForCrypting, versionMadeBy, flagBase, zip64);
}

namespace exporter {
namespace {

template <typename F>
bool bind(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  return out != nullptr;
}

}  // namespace

const XlsxLibrary& Xlsx(const std::string& path) {
  static XlsxLibrary table{};
  static std::string failure;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen(MB_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      const char* why = dlerror();
      failure = why ? why : "cannot load " MB_XLSXWRITER_SONAME;
      return;
    }
    const bool all = bind(lib, "workbook_new_opt", table.workbookNewOpt) &&
                     bind(lib, "workbook_add_worksheet", table.workbookAddWorksheet) &&
                     bind(lib, "workbook_add_format", table.workbookAddFormat) &&
                     bind(lib, "worksheet_write_number", table.worksheetWriteNumber) &&
                     bind(lib, "worksheet_write_string", table.worksheetWriteString) &&
                     bind(lib, "worksheet_write_blank", table.worksheetWriteBlank) &&
                     bind(lib, "workbook_close", table.workbookClose) &&
                     bind(lib, "lxw_workbook_free", table.workbookFree) && bind(lib, "lxw_strerror", table.strerror);
    if (!all) failure = "incomplete " MB_XLSXWRITER_SONAME;
  });
  if (!failure.empty()) throw OleError::raised("Cannot write \"" + path + "\": " + failure);
  return table;
}

}  // namespace exporter
