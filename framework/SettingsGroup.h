#pragma once

#include "engine/scene/Reflect.h"

namespace TovikFrameWork {

// Base of the groups of the settings asset. A group declares its fields once, in Reflect; the
// asset reader, the settings file and its shape signature all walk that one function.
class SettingsGroup {
 public:
  virtual ~SettingsGroup() = default;
  virtual void Reflect(engine::FieldVisitor& /*v*/) {}

 protected:
  SettingsGroup() = default;
  SettingsGroup(const SettingsGroup&) = default;
  SettingsGroup& operator=(const SettingsGroup&) = default;
  SettingsGroup(SettingsGroup&&) = default;
  SettingsGroup& operator=(SettingsGroup&&) = default;
};

}  // namespace TovikFrameWork
