// Creating objects by programmatic identifier: a registry maps identifiers
// (letter case ignored) to factories. Creating an identifier that nothing
// registered fails as automation does, with EOleSysError "Invalid class
// string". The default registry holds the program's in-process
// spreadsheet application under "Excel.application".
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "export/DispatchObject.h"

namespace exporter {

class ClassRegistry {
public:
  using Factory = std::function<DispatchPtr()>;

  // Replaces an earlier registration of the same identifier.
  void Register(std::string_view progId, Factory factory);
  // A new object of the class; EOleSysError when the identifier is unknown.
  DispatchPtr Create(std::string_view progId) const;

  // The program's registry.
  static ClassRegistry& Default();

private:
  std::map<std::string, Factory, std::less<>> m_factories;  // by upper-case identifier
};

// CreateOleObject(progId): an object from the registry, held by its handle.
OleObject CreateOleObject(std::string_view progId, const ClassRegistry& registry = ClassRegistry::Default());

}  // namespace exporter
