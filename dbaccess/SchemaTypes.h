// Object kinds and scopes of the schema listing.
#pragma once

namespace dbaccess {

enum TableKind : unsigned {
  tkSynonym = 1u << 0,
  tkTable = 1u << 1,
  tkView = 1u << 2,
  tkTempTable = 1u << 3,
  tkLocalTable = 1u << 4,
};
using TableKinds = unsigned;

enum ObjectScope : unsigned {
  osMy = 1u << 0,
  osOther = 1u << 1,
  osSystem = 1u << 2,
};
using ObjectScopes = unsigned;

}  // namespace dbaccess
