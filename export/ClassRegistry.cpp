/*
 * Maps programmatic identifiers to object factories and builds objects from them by name, with
 * Default holding the program's one shared registry.
 */
#include "export/ClassRegistry.h"

#include <memory>

#include "dbaccess/TextUtil.h"
#include "export/OleError.h"
#include "export/SpreadsheetApplication.h"

namespace exporter {

void ClassRegistry::Register(std::string_view progId, Factory factory) {
  // Keys are stored upper-cased, so any letter case of the same identifier finds and replaces the
  // same entry.
  m_factories[dbaccess::upperAscii(progId)] = std::move(factory);
}

DispatchPtr ClassRegistry::Create(std::string_view progId) const {
  auto it = m_factories.find(dbaccess::upperAscii(progId));
  if (it == m_factories.end()) throw OleError::sys(kInvalidClassString);
  DispatchPtr object = it->second();
  // A factory that yields no object fails the same way as an unknown identifier.
  if (!object) throw OleError::sys(kInvalidClassString);
  return object;
}

ClassRegistry& ClassRegistry::Default() {
  // The registry is built once, on the first call, by the immediately invoked lambda.
  static ClassRegistry registry = [] {
    ClassRegistry r;
    r.Register(SpreadsheetApplication::ProgId, [] { return std::make_shared<SpreadsheetApplication>(); });
    return r;
  }();
  return registry;
}

OleObject CreateOleObject(std::string_view progId, const ClassRegistry& registry) {
  return OleObject(registry.Create(progId));
}

}  // namespace exporter
