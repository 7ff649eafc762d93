#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

// The debug log. Lines go to standard error ("[info] ...", "[warning] ...", "[error] ...") and
// to every capture that is open. Main thread only.
class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Lines below this level are not printed (they still reach captures). Default: Info.
  static void SetPrintLevel(LogLevel level);
  // Stop printing altogether (captures still see everything); for quiet tests and tools.
  static void SetPrinting(bool enabled);
};

// Collects every log line written while it exists, for tests to assert on. Captures nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return m_entries; }
  // True when some captured line of `level` contains `fragment`.
  bool Contains(LogLevel level, std::string_view fragment) const;
  std::size_t Count(LogLevel level) const;
  void Clear() { m_entries.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> m_entries;
};

}  // namespace engine
