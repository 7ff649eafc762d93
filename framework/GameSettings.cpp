/*
 * Looks up and stores named values in plain lists, and presents the group's fields to the engine's
 * visitors. The getters scan a list from the front and fall back to a fixed value, while the
 * setters share one routine that updates or appends an entry and then calls GlobalSettings::Save.
 * That save encodes the group held by GlobalSettings::Instance(), so a setter called on any other
 * GameSettings object changes that object in memory but writes the instance's values.
 */
#include "framework/GameSettings.h"

#include <algorithm>

#include "framework/GlobalSettings.h"

namespace TovikFrameWork {
namespace {

// List is deduced as const in the getters, so they get a const iterator and the setters a writable
// one.
template <class List>
auto FindNamed(List& list, std::string_view key) {
  return std::find_if(list.begin(), list.end(), [key](const auto& entry) { return entry.name == key; });
}

// The list changes before the save, so when Save throws, the new value stays in memory while the
// file keeps the old one. The file is rewritten even when the value is unchanged.
template <class List, class Value>
void Store(List& list, std::string_view key, Value value) {
  if (auto it = FindNamed(list, key); it != list.end()) {
    it->value = std::move(value);
  } else {
    typename List::value_type entry;
    entry.name = std::string(key);
    entry.value = std::move(value);
    list.push_back(std::move(entry));
  }
  GlobalSettings::Save();
}

}  // namespace

// The names, kinds and order here define both the byte order of the settings file and its shape
// hash. Adding, renaming or moving a field makes GlobalSettings::Load reject and remove files
// stored before the change.
void GameSettings::Reflect(engine::FieldVisitor& v) {
  engine::Field(v, "CurLeveId", CurLeveId);
  engine::Field(v, "CurLevel", CurLevel);
  engine::Field(v, "MainSpeed", MainSpeed);
  engine::Field(v, "HorizontalSpeed", HorizontalSpeed);
  engine::Field(v, "SausageHumanBackSpeed", SausageHumanBackSpeed);
  engine::Field(v, "SausageHumanRunSpeed", SausageHumanRunSpeed);
  engine::Field(v, "SausageHumanWarningSzie", SausageHumanWarningSzie);
  engine::Field(v, "InvincibleNum", InvincibleNum);
  engine::Field(v, "KillScore", KillScore);
  engine::Field(v, "DisplacementRatio", DisplacementRatio);
  engine::Field(v, "MaxUpSpeed", MaxUpSpeed);
  engine::Field(v, "HumanHangInterval", HumanHangInterval);
  engine::Field(v, "PlaySpeedUpEffectNum", PlaySpeedUpEffectNum);
  engine::Field(v, "AngleLevels", AngleLevels);
  engine::Field(v, "CameraLevels", CameraLevels);
  engine::Field(v, "BaseSpeedUp", BaseSpeedUp);
  engine::Field(v, "PlayerBaseScore", PlayerBaseScore);
  engine::Field(v, "SprintTotalTime", SprintTotalTime);
  engine::Field(v, "CameraXFollowSpeed", CameraXFollowSpeed);
  engine::Field(v, "CameraShakeTime", CameraShakeTime);
  engine::Field(v, "KillHumanTips", KillHumanTips);
  engine::Field(v, "CameraAngleSpeed", CameraAngleSpeed);
  engine::Field(v, "AngleComebackSpeed", AngleComebackSpeed);
  engine::Field(v, "CameraZSpeed", CameraZSpeed);
  engine::Field(v, "RocketBuffTime", RocketBuffTime);
  engine::Field(v, "HumanRunDropInterval", HumanRunDropInterval);
  engine::Field(v, "HumanRunDropMaxNum", HumanRunDropMaxNum);
  engine::Field(v, "SettleAngle", SettleAngle);
  engine::Field(v, "SettleWinShowTime", SettleWinShowTime);
  engine::Field(v, "SettleFailShowTime", SettleFailShowTime);
  engine::Field(v, "LocalBoolList", LocalBoolList);
  engine::Field(v, "LocalIntList", LocalIntList);
  engine::Field(v, "LocalStringList", LocalStringList);
}

bool GameSettings::GetBool(std::string_view key) const {
  const auto it = FindNamed(LocalBoolList, key);
  return it != LocalBoolList.end() && it->value;
}

std::int32_t GameSettings::GetInt(std::string_view key) const {
  const auto it = FindNamed(LocalIntList, key);
  // A stored -1 and an absent name look the same to the caller.
  return it != LocalIntList.end() ? it->value : -1;
}

std::string GameSettings::GetString(std::string_view key) const {
  const auto it = FindNamed(LocalStringList, key);
  return it != LocalStringList.end() ? it->value : std::string();
}

void GameSettings::SetBool(std::string_view key, bool value) {
  Store(LocalBoolList, key, value);
}
void GameSettings::SetInt(std::string_view key, std::int32_t value) {
  Store(LocalIntList, key, value);
}
void GameSettings::SetString(std::string_view key, std::string value) {
  Store(LocalStringList, key, std::move(value));
}

std::int32_t GameSettings::GetSorce(std::int32_t id) const {
  const auto it = std::find_if(KillScore.begin(), KillScore.end(),
                               [id](const ScoreInf& entry) { return entry.EntityId == id; });
  return it != KillScore.end() ? it->Score : 0;
}

}  // namespace TovikFrameWork
