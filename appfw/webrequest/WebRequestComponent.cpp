/*
 * Carries out web requests and file downloads one at a time on a single worker thread that drives
 * libcurl, and hands the outcomes back on the main thread. Queue gives out a serial id, keeps the
 * caller's data in `requests` and puts a Task in `waiting`; Run takes it, performs it and adds
 * entries to `results`; DeliverCompleted turns those into events or, for file transfers, into
 * callbacks. `waiting` and `results` are shared under `mutex`, while `requests` belongs to the
 * main thread. The worker starts with the first accepted request, and Stop must join it before the
 * shared state goes.
 */
#include "appfw/webrequest/WebRequestComponent.h"

// The functions are reached through pointers (see CurlApi below), not the type-checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "appfw/event/EventComponent.h"
#include "appfw/webrequest/WebRequestFailureEventArgs.h"
#include "appfw/webrequest/WebRequestStartEventArgs.h"
#include "appfw/webrequest/WebRequestSuccessEventArgs.h"
#include "engine/core/Log.h"
#include "engine/platform/SharedLibrary.h"

namespace appfw {

namespace {

// Enough for a load balancer and a CDN hop or two; a longer chain is a loop or a misconfiguration.
constexpr long MaxRedirects = 5;
// Given to libcurl for the first address and for redirects, because HasWebScheme sees only the
// address the caller passed and not where a server sends the transfer next.
constexpr const char* AllowedProtocols = "http,https";

bool HasWebScheme(std::string_view uri) {
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (uri.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(uri[i])) != prefix[i]) return false;
    }
    return true;
  };
  return startsWithNoCase("http://") || startsWithNoCase("https://");
}

// libcurl and everything it brings along (TLS, Kerberos, LDAP, SSH...) is opened with the first
// web request, so that a run that never makes one does not load it at start-up.
struct CurlApi {
  engine::SharedLibrary library;
  std::string error;  // why it could not be opened; empty when it was
  // The curl header supplies each signature. The pointers stay null until Bind fills them, so
  // check Usable() before calling through one.
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;

  bool Usable() const { return error.empty(); }
};

// Opened once, by whichever thread asks first; every pointer is set when Usable().
const CurlApi& Curl() {
  // Kept open for the rest of the process: its own exit handlers and threads may still run
  // after this object would have been destroyed.
  static CurlApi& api = *new CurlApi;
  // A local static is initialised once even when threads race, so the library is opened a single
  // time. A failed attempt is not repeated either: later calls return the same object with the
  // error still in it.
  static const bool loaded = [](CurlApi& a) {
    if (!a.library.Open({"libcurl.so.4", "libcurl.so"}, a.error)) return false;
    a.library.Bind(
        a.error, std::pair{&a.global_init, "curl_global_init"}, std::pair{&a.easy_init, "curl_easy_init"},
        std::pair{&a.easy_setopt, "curl_easy_setopt"}, std::pair{&a.easy_getinfo, "curl_easy_getinfo"},
        std::pair{&a.easy_cleanup, "curl_easy_cleanup"}, std::pair{&a.easy_strerror, "curl_easy_strerror"},
        std::pair{&a.slist_append, "curl_slist_append"}, std::pair{&a.slist_free_all, "curl_slist_free_all"},
        std::pair{&a.multi_init, "curl_multi_init"}, std::pair{&a.multi_add_handle, "curl_multi_add_handle"},
        std::pair{&a.multi_remove_handle, "curl_multi_remove_handle"},
        std::pair{&a.multi_perform, "curl_multi_perform"},
        std::pair{&a.multi_info_read, "curl_multi_info_read"}, std::pair{&a.multi_poll, "curl_multi_poll"},
        std::pair{&a.multi_wakeup, "curl_multi_wakeup"}, std::pair{&a.multi_cleanup, "curl_multi_cleanup"});
    return a.error.empty();
  }(api);
  (void)loaded;
  return api;
}

// The transfer limit in whole milliseconds; 0 is no limit. A positive limit below a millisecond
// still limits (it would read as "none" when cut down to 0), and one past what the transfer
// can take means none, as its float would not convert.
long TimeoutMilliseconds(float seconds) {
  // Written as a negated comparison so that NaN also lands here. Examples: 2.5 gives 2500, 0.0004
  // gives 0.4 and is rounded up to 1, and infinity is caught by the range check and gives 0.
  if (!(seconds > 0.0f)) return 0;
  const double milliseconds = std::ceil(static_cast<double>(seconds) * 1000.0);
  if (milliseconds >= static_cast<double>(std::numeric_limits<long>::max())) return 0;
  return static_cast<long>(milliseconds);
}

// Queue calls this before it starts the worker, and only once Curl() is usable, since the pointer
// could be null otherwise. The global set-up thus happens before the first handle is made.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { Curl().global_init(CURL_GLOBAL_DEFAULT); });
}

struct Body {
  std::vector<std::uint8_t>* bytes = nullptr;
  std::size_t limit = 0;
  bool overflowed = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t length = size * count;
  // A body of exactly `limit` bytes is accepted. With a limit of 10 and 8 bytes held, 2 more fit,
  // while a chunk of 3 is refused whole and nothing of it is stored.
  if (body->bytes->size() + length > body->limit) {
    body->overflowed = true;
    return 0;  // less than offered: the transfer stops with a write error
  }
  body->bytes->insert(body->bytes->end(), data, data + length);
  return length;
}

// Where a file transfer writes. The status decides: a range answer (206) appends to what the file
// held, a whole answer (200) starts it afresh, anything else writes nothing.
struct FileSink {
  const CurlApi* curl = nullptr;
  CURL* handle = nullptr;
  std::FILE* file = nullptr;
  std::uint64_t held = 0;      // bytes in the file when the transfer began
  // `length` includes the bytes held before, `received` does not. With 600 bytes held and a 206
  // answer, a first chunk of 300 gives 900 and 300.
  std::uint64_t length = 0;    // bytes in the file now
  std::uint64_t received = 0;  // bytes this transfer has written
  std::uint64_t limit = 0;
  bool decided = false;
  bool overflowed = false;
  bool writeFailed = false;
  std::function<void(std::uint64_t, std::uint64_t)> report;  // on the worker after each write
};

std::size_t WriteFile(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<FileSink*>(user);
  const std::size_t length = size * count;
  // Decided at the first chunk, because the status is known only once the headers have arrived and
  // no byte may be written before the position is settled.
  if (!sink->decided) {
    long status = 0;
    sink->curl->easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 206) {
      // The server sent the whole file (or an error page, which FAILONERROR stops): no resuming.
      if (std::fseek(sink->file, 0, SEEK_SET) != 0 || ::ftruncate(::fileno(sink->file), 0) != 0) {
        sink->writeFailed = true;
        return 0;
      }
      sink->length = 0;
    }
    sink->decided = true;
  }
  // The bytes already in the file count towards the limit: with a limit of 1000 and 900 in the
  // file, a chunk of 200 is refused and the 900 stay.
  if (sink->length + length > sink->limit) {
    sink->overflowed = true;
    return 0;
  }
  if (std::fwrite(data, 1, length, sink->file) != length) {
    sink->writeFailed = true;
    return 0;
  }
  sink->length += length;
  sink->received += length;
  if (sink->report) sink->report(sink->length, sink->received);
  return length;
}

int TransferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // Non-zero aborts the transfer, so that the destructor does not wait for a slow server.
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

struct WebRequestComponent::Impl {
  // Everything the worker needs for one request, copied or moved in, so that it never reads the
  // component's fields or `requests`. `timeoutMs` and `maxBytes` serve in-memory requests; a file
  // transfer goes by the limits in `transfer`.
  struct Task {
    int serialId = 0;
    std::string uri;
    bool post = false;
    std::vector<std::uint8_t> postData;
    long timeoutMs = 0;
    std::size_t maxBytes = 0;
    bool toFile = false;
    FileTransfer transfer;
  };
  enum class Kind { Start, Progress, Success, Failure };
  struct Result {
    Kind kind = Kind::Failure;
    int serialId = 0;
    std::vector<std::uint8_t> bytes;
    std::string error;
    std::uint64_t fileLength = 0;
    std::uint64_t received = 0;  // by this transfer, for progress
  };
  // What only the main thread needs about a request; the worker never sees the user data.
  struct Request {
    std::string uri;
    UserData userData;
    bool toFile = false;
    FileTransferCallbacks callbacks;
  };

  // Shared with the worker, under `mutex`.
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;  // a task finished
  std::deque<Task> waiting;
  std::vector<Result> results;
  // The serial id of the task in hand; 0 means none, so ids have to start at 1.
  int running = 0;
  bool stopping = false;
  // Atomic because TransferProgress and Transfer read it in the middle of a transfer without
  // taking `mutex`.
  std::atomic<bool> abort{false};
  CURLM* multi = nullptr;  // the worker's; Stop only wakes it
  std::thread worker;

  // Main thread only.
  std::unordered_map<int, Request> requests;
  int nextSerialId = 1;

  ~Impl() { Stop(); }

  // Runs a file transfer's callback for `result` (main thread).
  static void DeliverTransfer(const Request& request, const Result& result);

  // The order matters: `stopping` keeps the worker from taking another task, `abort` ends the one
  // it is running, and the two wake-ups reach it in either place where it can wait. The multi
  // handle is freed only after the join, since the worker uses it until then. A second call finds
  // no thread and no handle to deal with, so OnDestroyed and the destructor can both lead here.
  void Stop() {
    {
      const std::lock_guard lock(mutex);
      stopping = true;
      waiting.clear();
    }
    abort = true;
    wake.notify_all();
    // This call is allowed from another thread and is remembered when no poll is running, so the
    // next poll returns at once.
    if (multi != nullptr) Curl().multi_wakeup(multi);
    if (worker.joinable()) worker.join();
    if (multi != nullptr) Curl().multi_cleanup(multi);
    multi = nullptr;
    results.clear();
    requests.clear();
  }

  void Run() {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || !waiting.empty(); });
        if (stopping) return;
        task = std::move(waiting.front());
        waiting.pop_front();
        running = task.serialId;
        // Recorded in the same locked step as `running`, so Start comes before every other result
        // of this task.
        results.push_back(Result{Kind::Start, task.serialId, {}, {}});
      }
      Result result = task.toFile ? PerformFileTransfer(task) : Perform(task);
      {
        const std::lock_guard lock(mutex);
        // `running` is cleared and the result added under one lock, so unless requests are
        // stopping, a WaitForIdle that sees the worker idle can count on the result being there to
        // deliver.
        running = 0;
        if (!stopping) results.push_back(std::move(result));
      }
      idle.notify_all();
    }
  }

  // Runs one transfer to its end. Through the multi interface rather than a blocking perform, so
  // that Stop can wake the worker out of a wait on a silent server at once.
  CURLcode Transfer(CURL* curl) const {
    if (Curl().multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode code = CURLE_OK;
    for (;;) {
      int active = 0;
      if (Curl().multi_perform(multi, &active) != CURLM_OK) {
        code = CURLE_FAILED_INIT;
        break;
      }
      if (active == 0) {
        int left = 0;
        while (CURLMsg* message = Curl().multi_info_read(multi, &left)) {
          if (message->msg == CURLMSG_DONE && message->easy_handle == curl) code = message->data.result;
        }
        break;
      }
      if (abort) {
        code = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      // Returns early on socket activity or a wakeup; 1000 ms is only the longest wait before
      // `abort` is looked at again.
      Curl().multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // The easy handle must leave the multi handle before the caller cleans it up. `multi` itself
    // is kept for the next task, with its reusable connections.
    Curl().multi_remove_handle(multi, curl);
    return code;
  }

  // Reports a transfer's progress; only the newest count of a transfer waits for delivery.
  void ReportProgress(int serialId, std::uint64_t length, std::uint64_t received) {
    // Overwriting the last entry keeps `results` from growing with each chunk while the main
    // thread is busy: counts of 300, 600 and 900 between two deliveries arrive as 900 alone. If
    // another entry has been added since, such as a refused request, a new one is appended.
    const std::lock_guard lock(mutex);
    if (!results.empty() && results.back().kind == Kind::Progress && results.back().serialId == serialId) {
      results.back().fileLength = length;
      results.back().received = received;
      return;
    }
    Result progress{Kind::Progress, serialId, {}, {}, length, received};
    results.push_back(std::move(progress));
  }

  Result PerformFileTransfer(const Task& task) {
    const FileTransfer& transfer = task.transfer;
    Result result{Kind::Failure, task.serialId, {}, {}, 0};
    const std::string where = "download of '" + task.uri + "' into " + transfer.file.string();
    std::error_code ec;
    std::filesystem::create_directories(transfer.file.parent_path(), ec);
    // Append mode creates a missing file and leaves an existing one uncut, while "r+b" needs the
    // file to be there. This first open only creates the file and measures it.
    std::FILE* file = std::fopen(transfer.file.c_str(), "ab");
    if (file == nullptr) {
      result.error = where + ": the file cannot be opened";
      return result;
    }
    std::fseek(file, 0, SEEK_END);
    const long held = std::ftell(file);
    std::fclose(file);
    // Reopened for update, so that a whole answer can rewind it; appending mode cannot.
    file = std::fopen(transfer.file.c_str(), "r+b");
    if (file == nullptr || held < 0) {
      if (file != nullptr) std::fclose(file);
      result.error = where + ": the file cannot be opened";
      return result;
    }
    std::fseek(file, 0, SEEK_END);
    CURL* curl = Curl().easy_init();
    if (curl == nullptr) {
      std::fclose(file);
      result.error = "could not start a transfer for '" + task.uri + "'";
      return result;
    }
    FileSink sink;
    sink.curl = &Curl();
    sink.handle = curl;
    sink.file = file;
    sink.held = static_cast<std::uint64_t>(held);
    sink.length = sink.held;
    sink.limit = transfer.maxLength;
    sink.report = [this, serialId = task.serialId](std::uint64_t length, std::uint64_t received) {
      ReportProgress(serialId, length, received);
    };
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Whole seconds; a stall limit below one second would otherwise read as none.
    const long stall = std::max(1L, static_cast<long>(std::ceil(transfer.stallSeconds)));

    Curl().easy_setopt(curl, CURLOPT_URL, task.uri.c_str());
    Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, AllowedProtocols);
    Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, AllowedProtocols);
    Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(curl, CURLOPT_MAXREDIRS, MaxRedirects);
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(curl, CURLOPT_FAILONERROR, 1L);  // an error page is never written into the file
    Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, stall);
    Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // No limit is set on the total time, since a large file may take long. The transfer is given
    // up when less than 1 byte per second arrives for `stall` seconds: a setting of 2.5 gives 3,
    // and 0.2 gives 1.
    Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stall);
    // Asks for the rest from byte `held` on: with 600 bytes in the file the first 600 are skipped.
    // For an empty file no range is requested.
    if (sink.held > 0)
      Curl().easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(sink.held));
    Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteFile);
    Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, TransferProgress);
    Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    Curl().easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    Curl().easy_setopt(curl, CURLOPT_USERAGENT, "brindle");

    const CURLcode code = Transfer(curl);
    long status = 0;
    Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    Curl().easy_cleanup(curl);
    // Success needs both steps: fflush empties the stdio buffer, and fsync waits until the system
    // has passed the bytes to storage.
    const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    std::fclose(file);

    result.fileLength = sink.length;
    // The sink's own flags come first: refusing a chunk makes libcurl report a plain write error,
    // which would hide the cause.
    if (sink.overflowed) {
      result.error =
          where + ": the answer is longer than the " + std::to_string(sink.limit) + " bytes announced";
    } else if (sink.writeFailed || !flushed) {
      result.error = where + ": the file cannot be written";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
      result.error = where + " was cancelled";
    } else if (code == CURLE_HTTP_RETURNED_ERROR) {
      result.error = where + " answered with HTTP status " + std::to_string(status);
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      result.error = where + " stalled: nothing arrived for " + std::to_string(stall) + " s";
    } else if (code != CURLE_OK) {
      result.error = where + " failed: " + Curl().easy_strerror(code);
      if (errorBuffer[0] != '\0') result.error += std::string(" (") + errorBuffer + ")";
    } else if (status < 200 || status > 299) {
      result.error = where + " answered with HTTP status " + std::to_string(status);
    } else {
      result.kind = Kind::Success;
    }
    return result;
  }

  Result Perform(const Task& task) const {
    Result result{Kind::Failure, task.serialId, {}, {}};
    CURL* curl = Curl().easy_init();
    if (curl == nullptr) {
      result.error = "could not start a transfer for '" + task.uri + "'";
      return result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Body body{&result.bytes, task.maxBytes, false};
    curl_slist* headers = nullptr;

    Curl().easy_setopt(curl, CURLOPT_URL, task.uri.c_str());
    Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, AllowedProtocols);
    Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, AllowedProtocols);
    Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(curl, CURLOPT_MAXREDIRS, MaxRedirects);
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // no alarm signals from a worker thread
    if (task.timeoutMs > 0) Curl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, task.timeoutMs);
    // Refuses an announced length over the limit before the body is received; WriteBody covers
    // answers that announce none.
    Curl().easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(task.maxBytes));
    Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, TransferProgress);
    Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    Curl().easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    Curl().easy_setopt(curl, CURLOPT_USERAGENT, "brindle");
    if (task.post) {
      headers = Curl().slist_append(headers, "Content-Type: application/octet-stream");
      Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
      Curl().easy_setopt(curl, CURLOPT_POST, 1L);
      // The size is given because the data may hold zero bytes, at which libcurl would otherwise
      // stop counting. libcurl does not copy the data; `task` outlives the transfer and keeps it
      // in place.
      Curl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(task.postData.size()));
      Curl().easy_setopt(curl, CURLOPT_POSTFIELDS, task.postData.data());
    }

    const CURLcode code = Transfer(curl);
    long status = 0;
    Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The list may be freed only after the transfer, as the handle refers to it. For a GET it is
    // null, which is accepted.
    Curl().slist_free_all(headers);
    Curl().easy_cleanup(curl);

    const std::string limit = std::to_string(task.maxBytes);
    if (body.overflowed || code == CURLE_FILESIZE_EXCEEDED) {
      result.error = "response from '" + task.uri + "' is larger than " + limit + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
      result.error = "request to '" + task.uri + "' was cancelled";
    } else if (code != CURLE_OK) {
      result.error = "request to '" + task.uri + "' failed: " + Curl().easy_strerror(code);
      if (errorBuffer[0] != '\0') result.error += std::string(" (") + errorBuffer + ")";
    } else if (status < 200 || status > 299) {
      // The transfer worked, but the server did not answer with content.
      result.error = "request to '" + task.uri + "' answered with HTTP status " + std::to_string(status);
    } else {
      result.kind = Kind::Success;
      return result;
    }
    // A failed request hands out no partial or error body; only the message remains.
    result.bytes.clear();
    return result;
  }
};

WebRequestComponent::WebRequestComponent() : m_impl(std::make_unique<Impl>()) {}

WebRequestComponent::~WebRequestComponent() = default;

void WebRequestComponent::Reflect(engine::FieldVisitor& visitor) {
  // Read when a request is queued, so a change affects later requests and not those already
  // waiting.
  engine::Field(visitor, "timeout", m_timeout);
}

void WebRequestComponent::OnDestroyed() {
  m_impl->Stop();
  FrameworkComponent::OnDestroyed();
}

bool WebRequestComponent::IsWebAddress(std::string_view uri) {
  return HasWebScheme(uri);
}

int WebRequestComponent::AddWebRequest(std::string_view uri, UserData userData) {
  return Queue(uri, false, {}, std::move(userData));
}

int WebRequestComponent::AddWebRequest(std::string_view uri, std::vector<std::uint8_t> postData,
                                       UserData userData) {
  return Queue(uri, true, std::move(postData), std::move(userData));
}

int WebRequestComponent::AddFileTransfer(FileTransfer transfer, FileTransferCallbacks callbacks) {
  const std::string uri = transfer.uri;
  return Queue(uri, false, {}, {}, &transfer, std::move(callbacks));
}

// Returns a serial id in each case and reports a refusal as a Failure result, so the caller has
// the id before DeliverCompleted announces anything about it. The checks run in order: stopped,
// wrong scheme, library not usable.
int WebRequestComponent::Queue(std::string_view uri, bool post, std::vector<std::uint8_t> postData,
                               UserData userData, const FileTransfer* transfer,
                               FileTransferCallbacks callbacks) {
  Impl& impl = *m_impl;
  const int serialId = impl.nextSerialId++;
  // Entered before any result can exist, because DeliverCompleted skips results whose id is not in
  // `requests`.
  impl.requests.emplace(serialId, Impl::Request{std::string(uri), std::move(userData), transfer != nullptr,
                                                std::move(callbacks)});

  const std::lock_guard lock(impl.mutex);
  if (impl.stopping) {
    impl.results.push_back(Impl::Result{
        Impl::Kind::Failure, serialId, {}, "web requests have stopped; '" + std::string(uri) + "' not sent"});
    return serialId;
  }
  if (!HasWebScheme(uri)) {
    impl.results.push_back(
        Impl::Result{Impl::Kind::Failure,
                     serialId,
                     {},
                     "only http and https addresses can be requested, refused '" + std::string(uri) + "'"});
    return serialId;
  }
  Impl::Task task;
  task.serialId = serialId;
  task.uri = std::string(uri);
  task.post = post;
  task.postData = std::move(postData);
  task.timeoutMs = TimeoutMilliseconds(m_timeout);
  task.maxBytes = m_maxResponseBytes;
  if (transfer != nullptr) {
    task.toFile = true;
    task.transfer = *transfer;
  }
  // A running worker proves that the library opened, so the check is made only until one exists.
  // After a failure no worker is started and each new request fails the same way.
  if (!impl.worker.joinable() && !Curl().Usable()) {
    impl.results.push_back(
        Impl::Result{Impl::Kind::Failure,
                     serialId,
                     {},
                     "web requests are unavailable, '" + task.uri + "' not sent: " + Curl().error});
    return serialId;
  }
  impl.waiting.push_back(std::move(task));
  if (!impl.worker.joinable()) {
    InitCurlOnce();
    // Set before the thread starts, so the worker can read `multi` without a lock. The new thread
    // then blocks on `mutex` until this function returns and finds the task already queued.
    impl.multi = Curl().multi_init();
    impl.worker = std::thread([&impl] { impl.Run(); });
  }
  impl.wake.notify_one();
  return serialId;
}

// Only a task still waiting can be removed; one that is running goes on, and the answer is false.
// A removed request has produced no result yet, so the caller hears nothing more of it.
bool WebRequestComponent::RemoveWebRequest(int serialId) {
  Impl& impl = *m_impl;
  bool removed = false;
  {
    const std::lock_guard lock(impl.mutex);
    for (auto it = impl.waiting.begin(); it != impl.waiting.end(); ++it) {
      if (it->serialId != serialId) continue;
      impl.waiting.erase(it);
      removed = true;
      break;
    }
  }
  if (removed) impl.requests.erase(serialId);
  return removed;
}

// Swapping keeps the lock short and gives the ids whose `requests` entries must go too. The
// running task is neither stopped nor counted: with one running and three waiting the answer is 3.
int WebRequestComponent::RemoveAllWebRequests() {
  Impl& impl = *m_impl;
  std::deque<Impl::Task> dropped;
  {
    const std::lock_guard lock(impl.mutex);
    dropped.swap(impl.waiting);
  }
  for (const Impl::Task& task : dropped) impl.requests.erase(task.serialId);
  return static_cast<int>(dropped.size());
}

int WebRequestComponent::WorkingAgentCount() const {
  const std::lock_guard lock(m_impl->mutex);
  return m_impl->running != 0 ? 1 : 0;
}

// Returns false when the time runs out first. True means that no work is left or that requests
// have stopped, not that results were delivered; DeliverCompleted still has to run for that.
bool WebRequestComponent::WaitForIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_impl->mutex);
  return m_impl->idle.wait_for(lock, timeout, [this] {
    return m_impl->stopping || (m_impl->waiting.empty() && m_impl->running == 0);
  });
}

int WebRequestComponent::WaitingTaskCount() const {
  const std::lock_guard lock(m_impl->mutex);
  return static_cast<int>(m_impl->waiting.size());
}

namespace {

// A transfer's callback that throws ends only itself; the update goes on with the other results.
template <class Call>
void RunTransferCallback(const std::string& uri, Call&& call) {
  try {
    call();
  } catch (const std::exception& error) {
    engine::Log::Error("download of '" + uri + "': a callback failed: " + error.what());
  } catch (...) {
    engine::Log::Error("download of '" + uri + "': a callback failed");
  }
}

}  // namespace

// Missing callbacks are skipped. The others run through RunTransferCallback, so an exception is
// logged and the rest of the batch still goes out.
void WebRequestComponent::Impl::DeliverTransfer(const Request& request, const Result& result) {
  const FileTransferCallbacks& callbacks = request.callbacks;
  switch (result.kind) {
    case Kind::Start:
      if (callbacks.start) RunTransferCallback(request.uri, [&] { callbacks.start(); });
      break;
    case Kind::Progress:
      if (callbacks.progress)
        RunTransferCallback(request.uri, [&] { callbacks.progress(result.fileLength, result.received); });
      break;
    case Kind::Success:
      if (callbacks.success) RunTransferCallback(request.uri, [&] { callbacks.success(result.fileLength); });
      break;
    case Kind::Failure:
      if (callbacks.failure) {
        RunTransferCallback(request.uri, [&] { callbacks.failure(result.error, result.fileLength); });
      }
      break;
  }
}

void WebRequestComponent::DeliverCompleted() {
  Impl& impl = *m_impl;
  std::vector<Impl::Result> batch;
  {
    const std::lock_guard lock(impl.mutex);
    if (impl.results.empty()) return;
    // Taking the whole batch lets the callbacks run without the lock. A callback that queued
    // another request while `mutex` was held would block on itself; results added meanwhile wait
    // for the next call.
    batch.swap(impl.results);
  }
  // A missing bus affects only in-memory requests, since file transfers use their own callbacks.
  EventComponent* bus = FrameworkRegistry::Get<EventComponent>();
  for (Impl::Result& result : batch) {
    const auto it = impl.requests.find(result.serialId);
    if (it == impl.requests.end()) continue;
    const Impl::Request& request = it->second;
    if (request.toFile) {
      Impl::DeliverTransfer(request, result);
      if (result.kind == Impl::Kind::Success || result.kind == Impl::Kind::Failure) impl.requests.erase(it);
      continue;
    }
    if (result.kind == Impl::Kind::Progress) continue;
    if (bus == nullptr) {
      if (result.kind != Impl::Kind::Start) {
        engine::Log::Warning("web request " + std::to_string(result.serialId) + " to '" + request.uri +
                             "': no event bus to deliver its result to");
      }
    } else if (result.kind == Impl::Kind::Start) {
      bus->Fire(this, WebRequestStartEventArgs::Create(result.serialId, request.uri, request.userData));
    } else if (result.kind == Impl::Kind::Success) {
      bus->Fire(this, WebRequestSuccessEventArgs::Create(result.serialId, request.uri,
                                                         std::move(result.bytes), request.userData));
    } else {
      bus->Fire(this, WebRequestFailureEventArgs::Create(result.serialId, request.uri, result.error,
                                                         request.userData));
    }
    if (result.kind != Impl::Kind::Start) impl.requests.erase(it);
  }
}

}  // namespace appfw
