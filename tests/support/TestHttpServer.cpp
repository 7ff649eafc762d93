/*
 * Answers HTTP requests on the loopback address from one background thread, so tests can see what
 * a client sends and choose what it gets back. The constructor opens the listener and starts
 * Serve, which accepts a connection, hands it to Answer and closes it before taking the next.
 * Answer reads the request, records it, looks up its route and replies. Routes, recorded requests
 * and the release and stop flags are shared with the test's threads under one mutex; a condition
 * variable wakes a held answer.
 */
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Asks the system which port the socket got, since binding to port 0 lets it choose one; 0 means
// the query failed.
int BoundPort(int socket) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// send may take only part of the data, so it is repeated for the rest. MSG_NOSIGNAL turns a closed
// connection into an error return instead of a SIGPIPE that would end the test program.
void SendAll(int client, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = send(client, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace

TestHttpServer::TestHttpServer() {
  m_listener = socket(AF_INET, SOCK_STREAM, 0);
  if (m_listener < 0) throw std::runtime_error("test server: no socket");
  const int on = 1;
  setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  const sockaddr_in address = Loopback(0);
  if (bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(m_listener, 16) != 0) {
    close(m_listener);
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  m_port = BoundPort(m_listener);
  // Started last: the thread uses the listener, and clients can already queue on it before the
  // first accept.
  m_thread = std::thread([this] { Serve(); });
}

TestHttpServer::~TestHttpServer() {
  {
    // Set under the mutex so a held answer cannot miss the change between checking its condition
    // and going to sleep.
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_released.notify_all();
  m_thread.join();
  // Closed only after the join, because Serve polls this descriptor until it returns.
  close(m_listener);
}

void TestHttpServer::SetRoute(std::string path, Route route) {
  const std::lock_guard lock(m_mutex);
  m_routes[std::move(path)] = std::move(route);
}

std::string TestHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<TestHttpServer::Request> TestHttpServer::Requests() const {
  const std::lock_guard lock(m_mutex);
  return m_requests;
}

std::size_t TestHttpServer::RequestCount() const {
  const std::lock_guard lock(m_mutex);
  return m_requests.size();
}

void TestHttpServer::Release() {
  {
    const std::lock_guard lock(m_mutex);
    m_release = true;
  }
  m_released.notify_all();
}

int TestHttpServer::UnusedPort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  if (probe < 0) return 0;
  const sockaddr_in address = Loopback(0);
  int port = 0;
  if (bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) port = BoundPort(probe);
  close(probe);
  return port;
}

void TestHttpServer::Serve() {
  for (;;) {
    {
      const std::lock_guard lock(m_mutex);
      if (m_stopping) return;
    }
    // Wake up now and then to notice the destructor.
    pollfd waiting{m_listener, POLLIN, 0};
    if (poll(&waiting, 1, 20) <= 0) continue;
    const int client = accept(m_listener, nullptr, nullptr);
    if (client < 0) continue;
    // A client that stops sending must not stall the server for ever.
    timeval receiveTimeout{5, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof(receiveTimeout));
    Answer(client);
    close(client);
  }
}

void TestHttpServer::Answer(int client) {
  std::string data;
  char buffer[4096];
  std::size_t headerEnd = std::string::npos;
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
    if (got <= 0) return;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string head = data.substr(0, headerEnd);
  // One recv can bring the start of the body along with the headers; those bytes are kept here.
  std::string body = data.substr(headerEnd + 4);

  Request request;
  const std::size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const std::size_t firstSpace = requestLine.find(' ');
  const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
  request.method = requestLine.substr(0, firstSpace);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4, "/a".
  request.path = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);

  const std::string headers = Lower(head);
  std::size_t contentLength = 0;
  if (const std::size_t at = headers.find("\r\ncontent-length:"); at != std::string::npos) {
    // 17 is the length of the searched text, line break included; stoul skips the space before the
    // number.
    contentLength = std::stoul(headers.substr(at + 17));
  }
  if (headers.find("\r\nexpect: 100-continue") != std::string::npos) {
    // A client that sent this header may hold its body back until it gets the interim reply.
    SendAll(client, "HTTP/1.1 100 Continue\r\n\r\n");
  }
  while (body.size() < contentLength) {
    const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
    if (got <= 0) return;
    body.append(buffer, static_cast<std::size_t>(got));
  }
  request.body = body.substr(0, contentLength);

  Route route{404, "not found", {}, false};
  {
    std::unique_lock lock(m_mutex);
    // Recorded before any hold, so a test can wait for RequestCount to rise and then call Release.
    m_requests.push_back(request);
    if (const auto it = m_routes.find(request.path); it != m_routes.end()) route = it->second;
    if (route.hold) {
      // The wait gives up the mutex, so Release and the other calls can go on. m_release is not
      // reset, so later held routes answer at once.
      m_released.wait(lock, [&] { return m_release || m_stopping; });
      if (!m_release) return;
    }
  }

  std::string response = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) + "\r\n";
  response += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(route.body.size()) + "\r\n";
  if (!route.location.empty()) response += "Location: " + route.location + "\r\n";
  response += "Connection: close\r\n\r\n" + route.body;
  SendAll(client, response);
}

}  // namespace testsupport
