#pragma once

// The sound service: named sound groups, each with a fixed number of agents (sounds that can play
// at once), playing clips by asset name. Clips load asynchronously through the resource component
// and stay cached; every play gets a serial id (from 1, increasing) that names it to StopSound and
// in the PlaySoundSuccessEventArgs / PlaySoundFailureEventArgs it fires. Fades are linear volume
// ramps on unscaled time. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/base/UserData.h"
#include "appfw/sound/PlaySoundParams.h"
#include "appfw/sound/SoundGroup.h"
#include "engine/audio/AudioOutput.h"

namespace engine {
class SilentAudioOutput;
}

namespace appfw {

class Entity;
enum class PlaySoundErrorCode;

class SoundComponent final : public FrameworkComponent {
 public:
  // A group as the start-up scene declares it.
  struct SoundGroupInfo {
    std::string name;
    std::int32_t agentCount = 1;
    bool mute = false;
    float volume = 1.0f;
    bool avoidBeingReplacedBySamePriority = false;
    void Reflect(engine::FieldVisitor& visitor);
  };

  SoundComponent();
  ~SoundComponent() override;

  int UpdateOrder() const override { return UpdateOrders::Sound; }
  void Reflect(engine::FieldVisitor& visitor) override;
  // Makes the declared groups and the output.
  void OnCreated() override;
  // Advances fades and retires ended sounds, on the frame's unscaled seconds.
  void Tick() override;
  void OnShutdown(ShutdownType type) override;
  void OnDestroyed() override;

  // Which output components create: the device (default; the silent one when no device can be
  // opened) or the silent one (headless runs). Components made afterwards follow it.
  static void SetDefaultOutputKind(engine::AudioOutputKind kind);
  static engine::AudioOutputKind DefaultOutputKind();
  // Replaces the output (tests inject one): every sound stops, cached clips are dropped.
  void UseOutput(std::unique_ptr<engine::AudioOutput> output);
  engine::AudioOutput& Output();
  // The output when it is the silent recorder, else null.
  engine::SilentAudioOutput* SilentOutput();

  // Groups. The component owns them; pointers stay valid while it lives.
  bool HasSoundGroup(std::string_view soundGroupName) const;
  SoundGroup* GetSoundGroup(std::string_view soundGroupName);
  const std::vector<std::unique_ptr<SoundGroup>>& GetAllSoundGroups() const { return m_groups; }
  // Adds a group with `agentCount` agents. An empty name or one already taken is refused (false,
  // logged).
  bool AddSoundGroup(std::string_view soundGroupName, bool avoidBeingReplacedBySamePriority, bool mute,
                     float volume, std::size_t agentCount);

  // Plays `soundAssetName` (an asset path) in `soundGroupName`. `priority` is the asset load
  // priority; `params` (from PlaySoundParams::Create, taken over and given back to the pool; null
  // for defaults) says how it plays. `bindingEntity` is only referred to. Returns the serial id,
  // also when the play fails: the failure event (with a warning for a missing group or asset)
  // carries the same id. When every agent is busy, the sound takes the agent of the playing sound
  // with the lowest priority below its own, or equal to it unless the group avoids that; else it
  // fails.
  int PlaySound(std::string_view soundAssetName, std::string_view soundGroupName, int priority,
                PlaySoundParams* params = nullptr, Entity* bindingEntity = nullptr, UserData userData = {});

  // Loads `soundAssetName`'s clip into the cache without playing it, so its first play starts at
  // once; nothing when it is cached or loading already. A failed load warns as a play's does.
  void PreloadSound(std::string_view soundAssetName, int priority);

  // Stops a loading or playing sound; a playing one fades out over `fadeOutSeconds` (0: at once).
  // False when no sound has that id.
  bool StopSound(int serialId, float fadeOutSeconds = 0.0f);
  // Drops every sound still loading (their clips still load and stay cached).
  void StopAllLoadingSounds();
  // Stops every playing sound, each fading out over `fadeOutSeconds`.
  void StopAllLoadedSounds(float fadeOutSeconds = 0.0f);
  bool IsLoadingSound(int serialId) const;
  std::vector<int> GetAllLoadingSoundSerialIds() const;
  // Pauses or resumes a playing sound (its fade waits too). False when no sound plays with that id.
  bool PauseSound(int serialId);
  bool ResumeSound(int serialId);

  // The agent holding a playing (or paused) sound, or null.
  const SoundAgent* FindSoundAgent(int serialId) const;

 private:
  struct Loading {
    int serialId = 0;
    std::string assetName;
    std::string groupName;
    PlaySoundParams params;
    Entity* bindingEntity = nullptr;
    UserData userData;
    double requestedAt = 0.0;  // unscaled seconds
  };

  void LoadClip(const std::string& assetName, int priority);
  void OnClipLoaded(const std::string& assetName, const std::shared_ptr<const std::string>& bytes);
  void OnClipFailed(const std::string& assetName, const std::string& errorMessage);
  void Start(Loading& sound, engine::ClipHandle clip);
  void Fail(int serialId, const std::string& assetName, const std::string& groupName, PlaySoundErrorCode code,
            const std::string& message, UserData userData, bool warn);
  void StopAgent(SoundGroup& group, SoundAgent& agent);
  SoundAgent* FindAgent(int serialId, SoundGroup** group = nullptr);
  void BindOutput();

  std::vector<SoundGroupInfo> m_soundGroups;  // as declared; the groups are made from it
  std::vector<std::unique_ptr<SoundGroup>> m_groups;
  std::unique_ptr<engine::AudioOutput> m_output;
  std::unordered_map<std::string, engine::ClipHandle> m_clips;  // asset name -> decoded clip
  std::unordered_set<std::string> m_clipsLoading;               // asset names with a load out
  std::vector<Loading> m_loading;                               // in request order
  int m_serial = 0;
  std::uint64_t m_startOrder = 0;
  // Load callbacks hold a weak reference to this, so one that arrives after the component is
  // gone does nothing.
  std::shared_ptr<SoundComponent*> m_self;
};

}  // namespace appfw
