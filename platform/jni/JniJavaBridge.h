#pragma once

// The Java bridge over JNI, as on a phone: it uses the JVM the process already runs, or starts
// one with a class path (desktop tests). The Java side sends messages through the static native
// method `sendMessage(String receiver, String operation, String message)` of a small bridge
// class, which this bridge registers; messages may come from any Java thread and are delivered
// by Pump on the main thread.
//
// The JVM stays for the rest of the process once started (a JVM cannot be started twice).

#include <memory>
#include <string>
#include <vector>

#include "platform/JavaBridge.h"

namespace Brindle {

class JniJavaBridge : public JavaBridge {
 public:
  struct Options {
    // Class path of a JVM started here; unused when the process already runs one.
    std::string classPath;
    // Extra options of a JVM started here ("-Xcheck:jni").
    std::vector<std::string> jvmOptions;
    // Dotted name of the class whose static native sendMessage carries messages to the game.
    std::string messageClass = "brindle.bridge.MessageBridge";
  };

  // Attaches to the process's JVM or starts one, and registers the message method. The calling
  // thread is the main thread from then on. Throws JavaBridgeError when no JVM can be had or
  // the message class is missing.
  explicit JniJavaBridge(const Options& options);
  // Messages sent by Java after this are dropped quietly.
  ~JniJavaBridge() override;

  std::shared_ptr<JavaObject> NewObject(std::string_view className) override;
  void CallStatic(std::string_view className, std::string_view method, const JavaArgs& args) override;
  std::string CallStaticString(std::string_view className, std::string_view method,
                               const JavaArgs& args) override;

  struct State;  // the JVM, the classes found so far (JniJavaBridge.cpp)

 private:
  std::unique_ptr<State> m_state;
};

}  // namespace Brindle
