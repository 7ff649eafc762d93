#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The Python update server (tests/support/update_server.py) on 127.0.0.1, serving the folder
// `root` (which may be filled after the start). Stopped by the destructor.
class UpdateServer {
 public:
  struct Request {
    std::string path;
    std::string range;  // the Range header, empty when none was sent
    int status = 0;
  };

  explicit UpdateServer(std::filesystem::path root);
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  bool Running() const { return m_port != 0; }
  // "http://127.0.0.1:<port>"
  std::string Url() const;
  // The failure mode for the next requests (see the script): "ok", "drop", "wrong-bytes", "404",
  // "500", "stall", "bad-signature"; only for paths holding `match`, only once with `once`.
  void SetMode(std::string_view mode, std::string_view match = {}, bool once = false);
  // Every request so far, in arrival order.
  std::vector<Request> Requests() const;

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_work;
  pid_t m_pid = -1;
  int m_port = 0;
};

}  // namespace testsupport
