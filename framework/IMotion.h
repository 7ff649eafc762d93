#pragma once

namespace TovikFrameWork {

// Something that can be prepared, started, frozen and rewound.
class IMotion {
 public:
  virtual ~IMotion() = default;
  virtual void Init() = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Reset() = 0;
};

}  // namespace TovikFrameWork
