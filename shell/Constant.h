#pragma once

// Constants shared across the game: asset load priorities, layers, procedure data keys and the
// keys of the framework's settings store.

#include "engine/scene/Layers.h"

namespace Brindle::Constant {

struct AssetPriority {
  static constexpr int ConfigAsset = 100;
  static constexpr int DataTableAsset = 100;
  static constexpr int DictionaryAsset = 100;
  static constexpr int FontAsset = 50;
  static constexpr int MusicAsset = 20;
  static constexpr int SceneAsset = 0;
  static constexpr int SoundAsset = 30;
  static constexpr int UIFormAsset = 50;
  static constexpr int UISoundAsset = 30;
};

struct Layer {
  static constexpr const char* DefaultLayerName = "Default";
  static constexpr const char* UILayerName = "UI";
  // The engine's numbers for the two names, looked up once on first use.
  static int DefaultLayerId() {
    static const int id = engine::Layers::NameToLayer(DefaultLayerName);
    return id;
  }
  static int UILayerId() {
    static const int id = engine::Layers::NameToLayer(UILayerName);
    return id;
  }
};

struct ProcedureData {
  static constexpr const char* NextSceneId = "NextSceneId";
  static constexpr const char* GameMode = "GameMode";
};

struct Setting {
  static constexpr const char* Language = "Setting.Language";
  static constexpr const char* QualityLevel = "Setting.QualityLevel";
  // "{0}" is the sound group's name.
  static constexpr const char* SoundGroupMuted = "Setting.{0}Muted";
  static constexpr const char* SoundGroupVolume = "Setting.{0}Volume";
  static constexpr const char* MusicMuted = "Setting.MusicMuted";
  static constexpr const char* MusicVolume = "Setting.MusicVolume";
  static constexpr const char* SoundMuted = "Setting.SoundMuted";
  static constexpr const char* SoundVolume = "Setting.SoundVolume";
  static constexpr const char* UISoundMuted = "Setting.UISoundMuted";
  static constexpr const char* UISoundVolume = "Setting.UISoundVolume";
};

}  // namespace Brindle::Constant
