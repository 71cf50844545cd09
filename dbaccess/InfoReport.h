// The connection report: a plain-text description of the DatabaseConnection
// (its parameters with every password masked, the layer's build, the engine
// and the open database), written into a list of lines. With riTryConnect
// it opens a closed connection first and never raises for a failed open:
// the error's message goes into "Session info" instead.
#pragma once

#include <string>
#include <vector>

namespace dbaccess {

class DatabaseConnection;

enum ReportItem : unsigned {
  riConnDef = 1u << 0,        // section "Connection definition parameters"
  riDAL = 1u << 1,            // section "DAL info"
  riClientLog = 1u << 2,      // the engine-loading log inside "Client info"
  riClient = 1u << 3,         // section "Client info"
  riSessionHints = 1u << 4,   // warnings inside "Session info"
  riSession = 1u << 5,        // section "Session info"
  riTryConnect = 1u << 6,     // open a closed connection first
  riKeepConnected = 1u << 7,  // leave a connection opened by the report open
};
using ReportItems = unsigned;
inline constexpr ReportItems kAllReportItems = 0xFFu;

enum ReportStatusFlag : unsigned {
  rsClientError = 1u << 0,   // the engine could not be loaded
  rsSessionError = 1u << 1,  // the connection could not be opened
};
using ReportStatus = unsigned;

// Clears list and fills it. A value holding line breaks (the compile
// options) stays one entry. Raises nothing for a connection that cannot be
// opened; other failures (memory) pass through.
ReportStatus GetInfoReport(DatabaseConnection& conn, std::vector<std::string>& list, ReportItems items);

}  // namespace dbaccess
