#pragma once

namespace engine {

class Camera;

// Implemented by components on a camera's object that draw right after that camera has rendered
// the scene (into the same target, with the camera's view still set), e.g. through
// Graphics::DrawMeshNow.
class PostRenderListener {
 public:
  virtual ~PostRenderListener() = default;
  virtual void OnPostRender(Camera& camera) = 0;
};

}  // namespace engine
