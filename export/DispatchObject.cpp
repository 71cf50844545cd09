/*
 * Holds each derived object's members in a map keyed by the upper-cased name, so every lookup
 * ignores letter case. The three entry points look the name up, check that the member has that
 * kind of access and check the argument count, then call the stored function. Registration goes
 * through entry, which makes the slot on first use, so one name can carry a method, a setter and
 * an indexed setter at once.
 */
#include "export/DispatchObject.h"

#include "dbaccess/TextUtil.h"
#include "export/OleError.h"

namespace exporter {
namespace {

void checkCount(std::size_t count, int min, int max) {
  if (count < static_cast<std::size_t>(min) || count > static_cast<std::size_t>(max))
    throw OleError::sys(kBadParamCount);
}

}  // namespace

const DispatchObject::Member& DispatchObject::find(std::string_view name) const {
  auto it = m_members.find(dbaccess::upperAscii(name));
  // A name never registered is Unknown name, while a registered name lacking the kind of access
  // asked for is Member not found.
  if (it == m_members.end()) throw OleError::sys(kUnknownName);
  return it->second;
}

DispatchObject::Member& DispatchObject::entry(std::string_view name) { return m_members[dbaccess::upperAscii(name)]; }

Variant DispatchObject::Invoke(std::string_view member, const Arguments& args) {
  const Member& m = find(member);
  if (!m.method) throw OleError::sys(kMemberNotFound);
  checkCount(args.size(), m.minArgs, m.maxArgs);
  return m.method(args);
}

void DispatchObject::PutProperty(std::string_view member, const Variant& value) {
  const Member& m = find(member);
  if (!m.setter) throw OleError::sys(kMemberNotFound);
  m.setter(value);
}

void DispatchObject::PutIndexed(std::string_view member, const Arguments& index, const Variant& value) {
  const Member& m = find(member);
  if (!m.indexedSetter) throw OleError::sys(kMemberNotFound);
  // An indexed write takes exactly indexCount indices: with an indexCount of 2, a write with one
  // index fails with Invalid number of parameters.
  checkCount(index.size(), m.indexCount, m.indexCount);
  m.indexedSetter(index, value);
}

void DispatchObject::addMethod(std::string_view name, int minArgs, int maxArgs, Method method) {
  Member& m = entry(name);
  m.method = std::move(method);
  m.minArgs = minArgs;
  m.maxArgs = maxArgs;
}

void DispatchObject::addProperty(std::string_view name, Setter setter) { entry(name).setter = std::move(setter); }

void DispatchObject::addIndexedProperty(std::string_view name, int indexCount, IndexedSetter setter) {
  Member& m = entry(name);
  m.indexedSetter = std::move(setter);
  m.indexCount = indexCount;
}

DispatchObject& OleObject::object() const {
  if (!m_object) throw OleError::sys(kTypeMismatch);
  return *m_object;
}

}  // namespace exporter
