#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// A tiny HTTP/1.1 server for tests on 127.0.0.1 at a port the system picks. It serves fixed
// routes from a thread of its own, one connection at a time, and closes every connection after
// its answer. A path without a route answers 404. Stopped and joined by the destructor.
class TestHttpServer {
 public:
  struct Route {
    Route() = default;
    Route(int statusCode, std::string text, std::string redirectTo = {}, bool held = false)
        : status(statusCode), body(std::move(text)), location(std::move(redirectTo)), hold(held) {}

    int status = 200;
    std::string body;
    std::string location;  // sent as a Location header when not empty (for redirects)
    bool hold = false;     // answer only after Release(), or give up when the server stops
  };
  // What a client sent, in arrival order.
  struct Request {
    std::string method;
    std::string path;
    std::string body;
  };

  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  void SetRoute(std::string path, Route route);
  int Port() const { return m_port; }
  // "http://127.0.0.1:<port><path>"
  std::string Url(std::string_view path) const;

  std::vector<Request> Requests() const;
  std::size_t RequestCount() const;
  // Lets held routes answer.
  void Release();

  // A port on 127.0.0.1 that nothing listens on (it was free a moment ago).
  static int UnusedPort();

 private:
  void Serve();
  void Answer(int client);

  int m_listener = -1;
  int m_port = 0;
  std::thread m_thread;
  mutable std::mutex m_mutex;
  std::condition_variable m_released;
  std::map<std::string, Route> m_routes;
  std::vector<Request> m_requests;
  bool m_release = false;
  bool m_stopping = false;
};

}  // namespace testsupport
