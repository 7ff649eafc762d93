#pragma once

// The scene service's events (SceneComponent). Each is fired in queued mode with the scene
// component as its sender; the argument objects come from the reference pool.

#include <string>
#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/EventArgs.h"

namespace appfw {

// Fired (queued) when a scene has been loaded and its objects placed in the world.
class LoadSceneSuccessEventArgs final : public EventArgs<LoadSceneSuccessEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.LoadSceneSuccessEventArgs");

  // The scene's asset path.
  const std::string& SceneAssetName() const { return m_sceneAssetName; }
  // Seconds from the request to the scene being placed.
  float Duration() const { return m_duration; }
  // What the requester handed to LoadScene.
  const appfw::UserData& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(std::string sceneAssetName, float duration, appfw::UserData userData) {
    m_sceneAssetName = std::move(sceneAssetName);
    m_duration = duration;
    m_userData = std::move(userData);
  }
  std::string m_sceneAssetName;
  float m_duration = 0.0f;
  appfw::UserData m_userData;
};

// Fired (queued) when a scene cannot be loaded; the scene is not placed.
class LoadSceneFailureEventArgs final : public EventArgs<LoadSceneFailureEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.LoadSceneFailureEventArgs");

  // The scene's asset path.
  const std::string& SceneAssetName() const { return m_sceneAssetName; }
  // What went wrong, naming the file and the problem.
  const std::string& ErrorMessage() const { return m_errorMessage; }
  // What the requester handed to LoadScene.
  const appfw::UserData& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(std::string sceneAssetName, std::string errorMessage, appfw::UserData userData) {
    m_sceneAssetName = std::move(sceneAssetName);
    m_errorMessage = std::move(errorMessage);
    m_userData = std::move(userData);
  }
  std::string m_sceneAssetName;
  std::string m_errorMessage;
  appfw::UserData m_userData;
};

// Fired (queued) as a scene load advances, always before its success.
class LoadSceneUpdateEventArgs final : public EventArgs<LoadSceneUpdateEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.LoadSceneUpdateEventArgs");

  // The scene's asset path.
  const std::string& SceneAssetName() const { return m_sceneAssetName; }
  // How far the load is, 0 to 1.
  float Progress() const { return m_progress; }
  // What the requester handed to LoadScene.
  const appfw::UserData& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(std::string sceneAssetName, float progress, appfw::UserData userData) {
    m_sceneAssetName = std::move(sceneAssetName);
    m_progress = progress;
    m_userData = std::move(userData);
  }
  std::string m_sceneAssetName;
  float m_progress = 0.0f;
  appfw::UserData m_userData;
};

// Fired (queued) for each template a loading scene places, once that template is loaded.
class LoadSceneDependencyAssetEventArgs final : public EventArgs<LoadSceneDependencyAssetEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.LoadSceneDependencyAssetEventArgs");

  // The scene's asset path.
  const std::string& SceneAssetName() const { return m_sceneAssetName; }
  // The template's asset path.
  const std::string& DependencyAssetName() const { return m_dependencyAssetName; }
  // Templates of the scene loaded so far, this one included.
  int LoadedCount() const { return m_loadedCount; }
  // Templates the scene places.
  int TotalCount() const { return m_totalCount; }
  // What the requester handed to LoadScene.
  const appfw::UserData& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(std::string sceneAssetName, std::string dependencyAssetName, int loadedCount, int totalCount,
           appfw::UserData userData) {
    m_sceneAssetName = std::move(sceneAssetName);
    m_dependencyAssetName = std::move(dependencyAssetName);
    m_loadedCount = loadedCount;
    m_totalCount = totalCount;
    m_userData = std::move(userData);
  }
  std::string m_sceneAssetName;
  std::string m_dependencyAssetName;
  int m_loadedCount = 0;
  int m_totalCount = 0;
  appfw::UserData m_userData;
};

// Fired (queued) once an unloaded scene's objects are gone from the world.
class UnloadSceneSuccessEventArgs final : public EventArgs<UnloadSceneSuccessEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.UnloadSceneSuccessEventArgs");

  // The scene's asset path.
  const std::string& SceneAssetName() const { return m_sceneAssetName; }
  // What the requester handed to UnloadScene.
  const appfw::UserData& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(std::string sceneAssetName, appfw::UserData userData) {
    m_sceneAssetName = std::move(sceneAssetName);
    m_userData = std::move(userData);
  }
  std::string m_sceneAssetName;
  appfw::UserData m_userData;
};

// Fired (queued) when a scene cannot be unloaded (it is not loaded).
class UnloadSceneFailureEventArgs final : public EventArgs<UnloadSceneFailureEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.UnloadSceneFailureEventArgs");

  // The scene's asset path.
  const std::string& SceneAssetName() const { return m_sceneAssetName; }
  // What the requester handed to UnloadScene.
  const appfw::UserData& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(std::string sceneAssetName, appfw::UserData userData) {
    m_sceneAssetName = std::move(sceneAssetName);
    m_userData = std::move(userData);
  }
  std::string m_sceneAssetName;
  appfw::UserData m_userData;
};

}  // namespace appfw
