// Generation-checked references to scene objects. Scripts keep these across frames; a destroyed
// object reads as none at once, never as a dangling pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class SceneObject;

class ObjectTable {
 public:
  struct Id {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const Id&) const = default;
  };

  Id Add(SceneObject* object);
  // The slot's generation moves on, so every handle to it reads none from now on.
  void Remove(Id id);
  SceneObject* Get(Id id) const {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }
  size_t live() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    SceneObject* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

[[noreturn]] void DereferencedNone(ObjectTable::Id id);

// A weak reference to a scene object.
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(const ObjectTable* table, ObjectTable::Id id) : table_(table), id_(id) {}

  SceneObject* get() const { return table_ ? table_->Get(id_) : nullptr; }
  SceneObject* operator->() const { return get(); }
  // Only for a reference known to be live: none here is a fault in the caller, stopped at once.
  SceneObject& operator*() const {
    SceneObject* o = get();
    if (!o) DereferencedNone(id_);
    return *o;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjRef& o) const { return id_ == o.id_; }
  ObjectTable::Id id() const { return id_; }

 private:
  const ObjectTable* table_ = nullptr;
  ObjectTable::Id id_;
};

}  // namespace engine
