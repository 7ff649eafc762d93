#pragma once

// The Java bridge: how the game reaches a service written in Java (the phone's advertising,
// vibration and device-id service). It creates Java objects, calls static methods with integer
// and text arguments, and hands text messages sent from the Java side to named receivers on the
// main thread.
//
// Threads: every operation runs on the main thread, except Post, which the Java side may call
// from any thread. Posted messages wait in a queue until the main thread pumps it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Brindle {

// A failed bridge call: a missing class or method, a Java exception, a bridge that cannot run.
// The message says which class or method and why.
class JavaBridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One argument of a static call: a 32-bit integer becomes a Java int, a text (UTF-8) a String.
using JavaArg = std::variant<std::int32_t, std::string>;
using JavaArgs = std::vector<JavaArg>;

// A Java object created through a bridge. The bridge's backend keeps the Java side alive for as
// long as this object exists; dropping the last reference releases it.
class JavaObject {
 public:
  explicit JavaObject(std::string className) : m_className(std::move(className)) {}
  virtual ~JavaObject() = default;
  JavaObject(const JavaObject&) = delete;
  JavaObject& operator=(const JavaObject&) = delete;

  // The dotted Java class name it was created from ("com.pivo.service.JniService").
  const std::string& ClassName() const { return m_className; }

 private:
  std::string m_className;
};

class JavaBridge {
 public:
  // Receives one message text (UTF-8) on the main thread.
  using MessageHandler = std::function<void(const std::string& message)>;

  JavaBridge() = default;
  virtual ~JavaBridge() = default;
  JavaBridge(const JavaBridge&) = delete;
  JavaBridge& operator=(const JavaBridge&) = delete;

  // A new instance of the Java class with the dotted name, made with its no-argument constructor.
  // Throws JavaBridgeError when the class or the constructor is missing or the constructor throws.
  virtual std::shared_ptr<JavaObject> NewObject(std::string_view className) = 0;

  // Calls the static method `method` of the class with these arguments and no result
  // (signature built from the arguments, returning void). Throws JavaBridgeError on failure.
  virtual void CallStatic(std::string_view className, std::string_view method, const JavaArgs& args) = 0;
  // The same for a static method that returns a String; a null String gives "".
  virtual std::string CallStaticString(std::string_view className, std::string_view method,
                                       const JavaArgs& args) = 0;

  // Main thread: messages for `receiver` and `operation` go to `handler` from now on (a second
  // registration of the same pair replaces the first).
  void RegisterReceiver(std::string_view receiver, std::string_view operation, MessageHandler handler);
  // Main thread: forgets every operation of `receiver`; messages for it are dropped from now on.
  void UnregisterReceiver(std::string_view receiver);

  // Any thread: queues a message for a receiver's operation; Pump delivers it.
  void Post(std::string_view receiver, std::string_view operation, std::string_view message);

  // Main thread: delivers the messages queued so far, oldest first, and returns how many reached
  // a handler. A message for an unknown receiver or operation is logged and dropped. Messages
  // posted by a handler wait for the next pump; a pump from inside a handler does nothing.
  std::size_t Pump();

  // Messages waiting for the next pump.
  std::size_t QueuedCount() const;

 protected:
  // Runs at the start of every pump, on the main thread, before the queue is taken: backends
  // that answer later (the desktop stand-in) post their due answers here.
  virtual void OnPump() {}

 private:
  struct Message {
    std::string receiver;
    std::string operation;
    std::string text;
  };

  mutable std::mutex m_queueLock;
  std::vector<Message> m_queue;  // guarded by m_queueLock
  std::map<std::string, std::map<std::string, MessageHandler, std::less<>>, std::less<>> m_receivers;
  bool m_pumping = false;
};

}  // namespace Brindle
