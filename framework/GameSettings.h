#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Reflect.h"
#include "framework/SettingsGroup.h"

namespace TovikFrameWork {

// The score one kind of entity is worth.
struct ScoreInf {
  std::int32_t EntityId = 0;  // an entity type code
  std::int32_t Score = 0;
  void Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "EntityId", EntityId);
    engine::Field(v, "Score", Score);
  }
};

// Named persistent values.
struct LocalBoolInfo {
  std::string name;
  bool value = false;
  void Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "name", name);
    engine::Field(v, "value", value);
  }
};

struct LocalIntInfo {
  std::string name;
  std::int32_t value = 0;
  void Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "name", name);
    engine::Field(v, "value", value);
  }
};

struct LocalStringInfo {
  std::string name;
  std::string value;
  void Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "name", name);
    engine::Field(v, "value", value);
  }
};

// Every gameplay tuning value, the player's progress and the named persistent values. Speeds are
// world units per second, times seconds, angles degrees. The defaults are fallbacks: the shipped
// asset sets the real values. The whole group is what the settings file stores.
class GameSettings : public SettingsGroup {
 public:
  std::int32_t CurLeveId = 0;  // row of the level table to play
  std::int32_t CurLevel = 0;   // level number shown to the user
  float MainSpeed = 1.0f;
  float HorizontalSpeed = 5.0f;
  float SausageHumanBackSpeed = 0.5f;
  float SausageHumanRunSpeed = 5.0f;
  float SausageHumanWarningSzie = 5.0f;
  std::int32_t InvincibleNum = 3;
  std::vector<ScoreInf> KillScore;
  float DisplacementRatio = 1.0f;
  float MaxUpSpeed = 50.0f;
  float HumanHangInterval = 1.5f;
  std::int32_t PlaySpeedUpEffectNum = 2;
  std::vector<float> AngleLevels = std::vector<float>(3, 0.0f);
  std::vector<float> CameraLevels = std::vector<float>(3, 0.0f);
  float BaseSpeedUp = 50.0f;
  float PlayerBaseScore = 50.0f;
  float SprintTotalTime = 3.0f;
  float CameraXFollowSpeed = 15.0f;
  float CameraShakeTime = 0.5f;
  std::vector<std::string> KillHumanTips = std::vector<std::string>(3);
  float CameraAngleSpeed = 10.0f;
  float AngleComebackSpeed = 10.0f;
  float CameraZSpeed = 20.0f;
  float RocketBuffTime = 5.0f;
  float HumanRunDropInterval = 0.5f;
  std::int32_t HumanRunDropMaxNum = 5;
  float SettleAngle = 20.0f;
  float SettleWinShowTime = 1.0f;
  float SettleFailShowTime = 1.0f;
  std::vector<LocalBoolInfo> LocalBoolList;
  std::vector<LocalIntInfo> LocalIntList;
  std::vector<LocalStringInfo> LocalStringList;

  void Reflect(engine::FieldVisitor& v) override;

  // The value of the first entry named `key` (exact, case-sensitive), else false / -1 / "".
  bool GetBool(std::string_view key) const;
  std::int32_t GetInt(std::string_view key) const;
  std::string GetString(std::string_view key) const;

  // Overwrite the first entry named `key`, else append one; then the settings file is rewritten
  // (GlobalSettings::Save, which throws when the file cannot be written).
  void SetBool(std::string_view key, bool value);
  void SetInt(std::string_view key, std::int32_t value);
  void SetString(std::string_view key, std::string value);

  // The kill score of the first KillScore entry for entity type `id`, else 0.
  std::int32_t GetSorce(std::int32_t id) const;
};

}  // namespace TovikFrameWork
