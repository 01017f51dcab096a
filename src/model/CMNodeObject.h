// The root of the wrapper classes: the link from a wrapper to the tree node that shows it, and
// the class reference through which a wrapper is made when only its class is known.
//
// A class reference (TCMClassRef<TBase>::Of<T>()) stands for one concrete class T. Create runs
// T's own constructor, so a wrapper made from a reference gets the property numbers, image
// keys and caches that its concrete class sets; IsInstance tells whether an object is a T or
// of a class derived from T; IsClassOf whether it is exactly a T. References are compared by
// the class they stand for, so two references of one class are equal wherever they were taken.
#pragma once

#include <typeinfo>

class TCMNodeObject {
public:
  TCMNodeObject() = default;
  virtual ~TCMNodeObject() = default;
  TCMNodeObject(const TCMNodeObject&) = delete;
  TCMNodeObject& operator=(const TCMNodeObject&) = delete;

  // The tree-view node that currently shows this object, or nil. Set and used only by the
  // tree views, on the main thread.
  void* node() const { return FNode; }
  void setNode(void* value) { FNode = value; }

private:
  void* FNode = nullptr;
};

template <class TBase>
class TCMClassRef {
public:
  template <class T>
  static const TCMClassRef* Of()
  {
    static const TCMClassRef reference(
      typeid(T), []() -> TBase* { return new T(); },
      [](const TBase* object) { return dynamic_cast<const T*>(object) != nullptr; });
    return &reference;
  }

  // A new instance of the class, owned by the caller.
  TBase* Create() const { return FCreate(); }
  // object is of the class or of a class derived from it; false for nil.
  bool IsInstance(const TBase* object) const { return FIsInstance(object); }
  // object is of exactly this class; false for nil.
  bool IsClassOf(const TBase* object) const { return object != nullptr && typeid(*object) == FType; }
  const std::type_info& Type() const { return FType; }

  bool operator==(const TCMClassRef& other) const { return FType == other.FType; }

private:
  using TCreate = TBase* (*)();
  using TIsInstance = bool (*)(const TBase*);

  TCMClassRef(const std::type_info& type, TCreate create, TIsInstance isInstance)
      : FType(type), FCreate(create), FIsInstance(isInstance)
  {}

  const std::type_info& FType;
  TCreate FCreate;
  TIsInstance FIsInstance;
};
