#pragma once

#include <initializer_list>
#include <string>
#include <utility>

namespace engine {

// A shared library opened at run time, for the parts of the program that only some runs need
// (web requests, the sound device): a run that never uses them does not pay for loading them and
// everything they bring along at start-up. Closed when the object goes.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Opens the first of `names` (file names the system's loader looks up) that loads. False when
  // none does; `error` then names them and says why the last one failed.
  bool Open(std::initializer_list<const char*> names, std::string& error);
  bool IsOpen() const { return m_handle != nullptr; }

  // Looks up each function; false (and `error` names the first missing one) unless all are there.
  template <typename... Fn>
  bool Bind(std::string& error, std::pair<Fn**, const char*>... functions) {
    bool ok = true;
    ((ok = ok && BindOne(reinterpret_cast<void**>(functions.first), functions.second, error)), ...);
    return ok;
  }

 private:
  bool BindOne(void** out, const char* name, std::string& error);

  void* m_handle = nullptr;
  std::string m_name;
};

}  // namespace engine
