// The dispatch layer: members by name, letter case ignored, typed
// arguments, the refusals of automation, and creation by identifier.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "export/ClassRegistry.h"
#include "export/DispatchObject.h"
#include "export/OleError.h"
#include "export/SpreadsheetApplication.h"

using exporter::Arguments;
using exporter::ClassRegistry;
using exporter::DispatchPtr;
using exporter::OleError;
using exporter::OleObject;
using exporter::Variant;

namespace {

// An object with one member of each kind.
class Probe : public exporter::DispatchObject {
public:
  Probe() {
    addMethod("Twice", 1, 1, [](const Arguments& a) { return Variant(a[0].AsInt32() * 2); });
    addMethod("Rename", 1, 2, [this](const Arguments& a) {
      renamed = a[0].AsString();
      return Variant();
    });
    addProperty("Flag", [this](const Variant& v) { flag = v.AsBool(); });
    addIndexedProperty("Slot", 2, [this](const Arguments& i, const Variant& v) {
      slot = std::to_string(i[0].AsInt32()) + "," + std::to_string(i[1].AsInt32()) + "=" + v.AsString();
    });
  }
  std::string renamed;
  bool flag = false;
  std::string slot;
};

// The status of the error body raises; 0 when it raises none.
template <typename Body>
std::uint32_t statusOf(Body body, std::string* kind = nullptr) {
  try {
    body();
  } catch (const OleError& e) {
    if (kind) *kind = e.kindName();
    return e.status();
  }
  return 0;
}

}  // namespace

TEST(DispatchObject, AnswersMembersByNameIgnoringLetterCase) {
  auto probe = std::make_shared<Probe>();
  OleObject o(probe);
  EXPECT_EQ(o.Call("twice", 21).AsInt32(), 42);
  EXPECT_EQ(o.Call("TWICE", 1).AsInt32(), 2);
  o.Put("fLaG", true);
  EXPECT_TRUE(probe->flag);
  o.PutIndexed("slot", {std::int32_t{3}, std::int32_t{4}}, "x");
  EXPECT_EQ(probe->slot, "3,4=x");
  // A string by reference is read as its text; integers convert to texts
  // and Booleans, as automation converts them.
  std::string name = "by ref";
  o.Call("Rename", Variant::ByRef(name));
  EXPECT_EQ(probe->renamed, "by ref");
  o.PutIndexed("Slot", {true, std::int32_t{0}}, std::int32_t{5});
  EXPECT_EQ(probe->slot, "-1,0=5");
}

TEST(DispatchObject, RefusesAsAutomationDoes) {
  auto probe = std::make_shared<Probe>();
  OleObject o(probe);
  std::string kind;
  EXPECT_EQ(statusOf([&] { o.Call("Thrice", 1); }, &kind), exporter::kUnknownName);
  EXPECT_EQ(kind, exporter::kOleSysErrorKind);
  EXPECT_EQ(statusOf([&] { o.Put("Twice", 1); }), exporter::kMemberNotFound);
  EXPECT_EQ(statusOf([&] { o.Call("Flag"); }), exporter::kMemberNotFound);
  EXPECT_EQ(statusOf([&] { o.Call("Twice"); }), exporter::kBadParamCount);
  EXPECT_EQ(statusOf([&] { o.Call("Rename", "a", "b", "c"); }), exporter::kBadParamCount);
  EXPECT_EQ(statusOf([&] { o.PutIndexed("Slot", {std::int32_t{1}}, "x"); }), exporter::kBadParamCount);
  EXPECT_EQ(statusOf([&] { o.Call("Twice", "21"); }), exporter::kTypeMismatch);
  EXPECT_EQ(statusOf([&] { o.Put("Flag", "yes"); }), exporter::kTypeMismatch);
  EXPECT_EQ(statusOf([&] { o.CallObject("Twice", 1); }), exporter::kTypeMismatch);
  EXPECT_EQ(statusOf([] { OleObject().Call("Twice", 1); }), exporter::kTypeMismatch);
  // Nothing of a refused call has run.
  EXPECT_TRUE(probe->renamed.empty());
  EXPECT_FALSE(probe->flag);
}

TEST(ClassRegistry, CreatesByIdentifierAndFailsForAnUnknownOne) {
  ClassRegistry registry;
  std::string kind;
  EXPECT_EQ(statusOf([&] { exporter::CreateOleObject("Excel.application", registry); }, &kind),
            exporter::kInvalidClassString);
  EXPECT_EQ(kind, exporter::kOleSysErrorKind);
  registry.Register("Probe.Object", [] { return std::make_shared<Probe>(); });
  EXPECT_EQ(exporter::CreateOleObject("PROBE.object", registry).Call("Twice", 2).AsInt32(), 4);

  // The program's registry has the spreadsheet application, by any case.
  EXPECT_FALSE(exporter::CreateOleObject("Excel.application").IsNull());
  EXPECT_FALSE(exporter::CreateOleObject("EXCEL.Application").IsNull());
  EXPECT_EQ(statusOf([] { exporter::CreateOleObject("Excel.missing"); }), exporter::kInvalidClassString);
}
