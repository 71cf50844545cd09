// The late-bound dispatch layer: an object answers method calls, property
// writes and indexed property writes by member name, the letter case of
// the name ignored, with typed arguments (Variant.h). A derived object
// declares its members once, in its constructor; the layer looks a name up,
// checks the kind of access and the number of arguments, and calls the
// member. What the layer refuses is EOleSysError with the status an
// automation call returns ("Unknown name", "Member not found", "Invalid
// number of parameters"); a member's own failure is its own error.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "export/Variant.h"

namespace exporter {

class DispatchObject {
public:
  virtual ~DispatchObject() = default;
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  // A method call; its result (Empty for a method without one).
  Variant Invoke(std::string_view member, const Arguments& args);
  // A property write.
  void PutProperty(std::string_view member, const Variant& value);
  // An indexed property write: member(index...) = value.
  void PutIndexed(std::string_view member, const Arguments& index, const Variant& value);

protected:
  DispatchObject() = default;

  using Method = std::function<Variant(const Arguments&)>;
  using Setter = std::function<void(const Variant&)>;
  using IndexedSetter = std::function<void(const Arguments&, const Variant&)>;

  // A method taking from minArgs to maxArgs arguments.
  void addMethod(std::string_view name, int minArgs, int maxArgs, Method method);
  void addProperty(std::string_view name, Setter setter);
  void addIndexedProperty(std::string_view name, int indexCount, IndexedSetter setter);

private:
  struct Member {
    Method method;
    int minArgs = 0;
    int maxArgs = 0;
    Setter setter;
    IndexedSetter indexedSetter;
    int indexCount = 0;
  };
  const Member& find(std::string_view name) const;
  Member& entry(std::string_view name);

  std::map<std::string, Member, std::less<>> m_members;  // by upper-case name
};

// A handle on an object, for the client side: the calls of DispatchObject,
// with the arguments written in place. A null handle fails every call with
// "Type mismatch"; releasing the handle releases the object.
class OleObject {
public:
  OleObject() = default;
  explicit OleObject(DispatchPtr object) : m_object(std::move(object)) {}

  bool IsNull() const noexcept { return !m_object; }
  void Release() noexcept { m_object.reset(); }

  template <typename... A>
  Variant Call(std::string_view member, A&&... args) {
    return object().Invoke(member, Arguments{Variant(std::forward<A>(args))...});
  }
  // A call whose result is an object.
  template <typename... A>
  OleObject CallObject(std::string_view member, A&&... args) {
    return OleObject(Call(member, std::forward<A>(args)...).AsDispatch());
  }
  void Put(std::string_view member, const Variant& value) { object().PutProperty(member, value); }
  void PutIndexed(std::string_view member, const Arguments& index, const Variant& value) {
    object().PutIndexed(member, index, value);
  }

private:
  DispatchObject& object() const;
  DispatchPtr m_object;
};

}  // namespace exporter
