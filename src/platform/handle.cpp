/*
 * Gives scene objects reusable slots, and retires an id by moving its slot's generation on.
 */
#include "platform/handle.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void DereferencedNone(ObjectTable::Id id) {
  std::fprintf(stderr,
               "littlehouse: *ObjRef on an object that is none or destroyed (slot %u, generation "
               "%u); test the reference first\n",
               id.index, id.generation);
  std::abort();
}

ObjectTable::Id ObjectTable::Add(SceneObject* object) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].object = object;
  return {index, slots_[index].generation};
}

void ObjectTable::Remove(Id id) {
  // A stale or repeated id stops here, so no slot enters the free list twice.
  if (Get(id) == nullptr) return;
  Slot& s = slots_[id.index];
  s.object = nullptr;
  // Generation 0 means none, so a count wrapping past 4294967295 continues at 1.
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(id.index);
}

}  // namespace engine
