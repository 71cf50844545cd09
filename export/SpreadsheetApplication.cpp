/*
 * Maps the automation names onto the application's members and keeps the open workbooks in a list
 * whose last entry is the active one. Each workbook gets a close callback that erases it from that
 * list. The Workbooks collection holds a plain pointer back to the application, which the
 * destructor clears.
 */
#include "export/SpreadsheetApplication.h"

#include <algorithm>

#include "export/OleError.h"

namespace exporter {
namespace {

// The "Workbooks" collection of an application. A client may keep it
// longer than the application; it then refuses "add".
class WorkbookCollection : public DispatchObject {
public:
  explicit WorkbookCollection(SpreadsheetApplication& application) : m_application(&application) {
    addMethod("add", 0, 0, [this](const Arguments&) {
      if (!m_application) throw OleError::raised("The application has quit");
      // The new workbook becomes the active one because AddWorkbook appends it.
      return Variant(DispatchPtr(m_application->AddWorkbook()));
    });
  }
  void Detach() noexcept { m_application = nullptr; }

private:
  SpreadsheetApplication* m_application;
};

}  // namespace

SpreadsheetApplication::SpreadsheetApplication() {
  m_collection = std::make_shared<WorkbookCollection>(*this);
  addMethod("Workbooks", 0, 0, [this](const Arguments&) { return Variant(m_collection); });
  addProperty("Visible", [this](const Variant& value) { m_visible = value.AsBool(); });
  addIndexedProperty("cells", 2, [this](const Arguments& index, const Variant& value) {
    SetCell(index[0].AsInt32(), index[1].AsInt32(), value);
  });
  addMethod("Activeworkbook", 0, 0, [this](const Arguments&) { return Variant(DispatchPtr(requireWorkbook())); });
  addMethod("quit", 0, 0, [this](const Arguments&) {
    Quit();
    return Variant();
  });
}

SpreadsheetApplication::~SpreadsheetApplication() {
  // Detaching first makes a collection that a client still holds refuse "add" rather than reach a
  // destroyed application.
  static_cast<WorkbookCollection&>(*m_collection).Detach();
  Quit();
}

std::shared_ptr<Workbook> SpreadsheetApplication::ActiveWorkbook() const {
  return m_workbooks.empty() ? nullptr : m_workbooks.back();
}

std::shared_ptr<Workbook> SpreadsheetApplication::AddWorkbook() {
  // The callback captures this. The destructor's Quit closes each workbook first, and a closed
  // workbook refuses Close, so the callback does not run after the application is gone.
  auto workbook = std::make_shared<Workbook>([this](Workbook& closed) {
    std::erase_if(m_workbooks, [&closed](const std::shared_ptr<Workbook>& w) { return w.get() == &closed; });
  });
  m_workbooks.push_back(workbook);
  return workbook;
}

const std::shared_ptr<Workbook>& SpreadsheetApplication::requireWorkbook() const {
  if (m_workbooks.empty()) throw OleError::raised("No workbook is open");
  return m_workbooks.back();
}

void SpreadsheetApplication::SetCell(std::int32_t row, std::int32_t column, const Variant& value) {
  Workbook* const workbook = requireWorkbook().get();
  // Bounds are checked on the signed values before the shift to 0-based, so row 0 or -1 is refused
  // rather than wrapping; row 1048576 becomes index 1048575.
  if (row < 1 || static_cast<std::uint32_t>(row) > kMaxRows || column < 1 ||
      static_cast<std::uint32_t>(column) > kMaxColumns)
    throw OleError::raised("The cell at row " + std::to_string(row) + ", column " + std::to_string(column) +
                           " is outside the sheet (rows 1 to 1048576, columns 1 to 16384)");
  const auto r = static_cast<std::uint32_t>(row - 1);
  const auto c = static_cast<std::uint32_t>(column - 1);
  // A double is tested first so that it becomes a number cell. An integer falls through to
  // AsString and becomes its text; a Boolean there raises Type mismatch.
  if (value.type() == Variant::Type::Double) workbook->Cells().SetNumber(r, c, value.AsDouble());
  else if (value.IsEmpty()) workbook->Cells().Set(r, c, {});  // an empty cell
  else if (value.IsText()) workbook->Cells().Set(r, c, value.Text());
  else workbook->Cells().Set(r, c, value.AsString());
}

void SpreadsheetApplication::Quit() {
  // Closing removes a workbook from the list; close from a copy.
  const std::vector<std::shared_ptr<Workbook>> open = m_workbooks;
  for (const auto& workbook : open)
    if (!workbook->Closed()) workbook->Close(false);
  m_workbooks.clear();
}

}  // namespace exporter
