/*
 * Runs the Python update server as a child process and talks to it through files in a work folder
 * of its own. The port and the request log are read from there, and SetMode writes the control
 * file there. The constructor waits for the port, and the destructor ends the child before it
 * deletes the folder.
 */
#include "tests/support/UpdateServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Debian's interpreter: the first python3 on PATH may be another one.
const char* Python() {
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

}  // namespace

UpdateServer::UpdateServer(fs::path root) : m_root(std::move(root)) {
  // Process id and object address keep apart the folders of servers that live at the same time.
  m_work = fs::temp_directory_path() / ("brindle-update-server-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  fs::create_directories(m_work);
  fs::create_directories(m_root);
  // Written before the script starts, so the control file exists from its first request.
  SetMode("ok");
  const std::string script = std::string(BRINDLE_TESTS_DIR) + "/support/update_server.py";
  const std::string rootText = m_root.string();
  const std::string portFile = (m_work / "port").string();
  const std::string log = (m_work / "log").string();
  const std::string control = (m_work / "control.json").string();
  std::vector<std::string> args = {Python(), script,  "--root", rootText,    "--port-file",
                                   portFile, "--log", log,      "--control", control};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    m_pid = -1;
    return;
  }
  // Waits for the port; a server that does not come up leaves Running() false.
  for (int i = 0; i < 1000 && m_port == 0; ++i) {
    if (fs::exists(portFile)) m_port = std::atoi(ReadText(portFile).c_str());
    if (m_port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

UpdateServer::~UpdateServer() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    // Waiting reaps the child and makes sure it is gone before its files are removed.
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  std::error_code ec;
  fs::remove_all(m_work, ec);
}

std::string UpdateServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(m_port);
}

void UpdateServer::SetMode(std::string_view mode, std::string_view match, bool once) {
  const nlohmann::json control = {{"mode", mode}, {"match", match}, {"once", once}};
  const fs::path temp = m_work / "control.json.tmp";
  // The unnamed stream closes at the end of this statement, so the rename puts a complete file in
  // place and a reader never sees half of one.
  std::ofstream(temp) << control.dump();
  fs::rename(temp, m_work / "control.json");
}

std::vector<UpdateServer::Request> UpdateServer::Requests() const {
  std::vector<Request> requests;
  std::istringstream lines(ReadText(m_work / "log"));
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    // The last line may still be half written when the log is read; text that does not parse is
    // skipped instead of throwing.
    if (entry.is_discarded()) continue;
    Request request;
    request.path = entry.value("path", "");
    if (entry.contains("range") && entry["range"].is_string())
      request.range = entry["range"].get<std::string>();
    request.status = entry.value("status", 0);
    requests.push_back(std::move(request));
  }
  return requests;
}

}  // namespace testsupport
