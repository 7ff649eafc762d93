/*
 * Turns the game's calls into JNI calls, and Java's messages into Post calls on the bridge. An
 * outgoing call gets the current thread's JNIEnv, finds the class through a cache of global
 * references and, for static methods, builds JNI values together with the signature used to look
 * the method up. A Java exception raised on the way is cleared and rethrown as JavaBridgeError.
 * Incoming messages run on the sending Java thread and reach the active bridge under a lock that
 * the constructor and destructor also take.
 */
#include "platform/jni/JniJavaBridge.h"

#include <jni.h>

#include <map>
#include <mutex>
#include <utility>

#include "engine/core/Log.h"

namespace Brindle {

namespace {

// --- text between UTF-8 (ours) and UTF-16 (Java's); broken sequences become U+FFFD ---

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // UTF-16 never needs more units than UTF-8 has bytes (four bytes give at most two units), so
  // this one reservation is enough.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    char32_t code = 0xFFFD;
    std::size_t length = 1;
    if (lead < 0x80) {
      code = lead;
    } else if (lead >= 0xC2 && lead < 0xF5) {
      // The lead byte gives the sequence length, and the mask below keeps its payload bits. For E2
      // 82 AC, need is 3 and value goes 0x2, 0x82, 0x20AC. Leads C0 and C1 could only start
      // overlong forms, and F5 upwards would pass U+10FFFF, so they never get here and count as
      // one broken byte.
      const std::size_t need = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      char32_t value = lead & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
      std::size_t k = 1;
      for (; k < need && i + k < text.size(); ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) break;
        value = (value << 6) | (next & 0x3F);
      }
      // A value that would have fitted a shorter sequence is refused, so each character has one
      // accepted encoding.
      const bool overlong = (need == 3 && value < 0x800) || (need == 4 && value < 0x10000);
      if (k == need && !overlong && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
        code = value;
        length = need;
      } else {
        // k stops at the first byte that does not continue the sequence, so that byte is read
        // again as a new lead: E2 82 41 gives U+FFFD and then "A".
        length = k;  // skip the broken sequence as one replacement character
      }
    }
    if (code >= 0x10000) {
      // Characters above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, whose upper ten
      // bits give D83D and lower ten bits DE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

// Expects a code point up to U+10FFFF that is not a surrogate; Utf16ToUtf8 replaces lone
// surrogates before calling.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  // Only a starting size: a single unit can take three bytes, and the string then grows by itself.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Reverses the split in Utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
      // extra increment skips the low half, which is already used.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;  // a lone surrogate
    }
    AppendUtf8(out, code);
  }
  return out;
}

// JNI's FindClass wants "java/lang/String" where callers write "java.lang.String".
std::string Slashed(std::string_view dotted) {
  std::string name(dotted);
  for (char& c : name) {
    if (c == '.') c = '/';
  }
  return name;
}

// A JNI local reference, deleted when it goes out of scope.
class LocalRef {
 public:
  LocalRef(JNIEnv* env, jobject ref) : m_env(env), m_ref(ref) {}
  ~LocalRef() {
    if (m_ref != nullptr) m_env->DeleteLocalRef(m_ref);
  }
  // The source is left null so that the reference is deleted once, by its new owner. The vector in
  // CallArgs and returns by value rely on this.
  LocalRef(LocalRef&& other) noexcept : m_env(other.m_env), m_ref(std::exchange(other.m_ref, nullptr)) {}
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  LocalRef& operator=(LocalRef&&) = delete;

  jobject Get() const { return m_ref; }
  template <class T>
  T As() const {
    return static_cast<T>(m_ref);
  }

 private:
  JNIEnv* m_env;
  jobject m_ref;
};

// A null Java string becomes empty text, so callers cannot tell it from "". The units are copied
// out and converted here because JNI's own UTF functions use a modified UTF-8, which differs for
// U+0000 and for characters above U+FFFF.
std::string ToUtf8(JNIEnv* env, jstring text) {
  if (text == nullptr) return {};
  const jsize length = env->GetStringLength(text);
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
  return Utf16ToUtf8(units);
}

// The pending Java exception as text ("java.lang.IllegalStateException: ..."), cleared; empty
// when none is pending.
std::string TakeException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return {};
  const LocalRef thrown(env, env->ExceptionOccurred());
  // Cleared before the lookups below, because JNI forbids most calls while an exception is
  // pending; the local reference keeps the throwable reachable meanwhile.
  env->ExceptionClear();
  std::string text = "a Java exception";
  if (thrown.Get() == nullptr) return text;
  const LocalRef type(env, env->GetObjectClass(thrown.Get()));
  const jmethodID toString = env->GetMethodID(type.As<jclass>(), "toString", "()Ljava/lang/String;");
  // Describing the exception can itself fail. The new exception is then cleared too and the
  // general text returned, so nothing is left pending.
  if (toString == nullptr) {
    env->ExceptionClear();
    return text;
  }
  const LocalRef described(env, env->CallObjectMethod(thrown.Get(), toString));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return text;
  }
  if (described.Get() != nullptr) text = ToUtf8(env, described.As<jstring>());
  return text;
}

LocalRef ToJava(JNIEnv* env, const std::string& text) {
  const std::u16string units = Utf8ToUtf16(text);
  LocalRef string(
      env, env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size())));
  if (string.Get() == nullptr) {
    throw JavaBridgeError("cannot make a Java String (" + TakeException(env) + ")");
  }
  return string;
}

// A JNIEnv belongs to one thread, so it is asked for on each use and never stored. A thread the
// JVM does not know yet is attached first; null means that this failed.
JNIEnv* EnvOf(JavaVM* vm) {
  JNIEnv* env = nullptr;
  const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (got == JNI_OK) return env;
  if (got == JNI_EDETACHED && vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK)
    return env;
  return nullptr;
}

// The arguments of one call as JNI values, with the signature they make.
struct CallArgs {
  std::vector<jvalue> values;
  // Owns the references that `values` points to, so the whole CallArgs must live until the Java
  // call has returned.
  std::vector<LocalRef> strings;
  std::string signature;
};

// Builds the values and the signature in one pass so that they cannot disagree: the arguments 7
// and "a" with result "V" give "(ILjava/lang/String;)V".
CallArgs Convert(JNIEnv* env, const JavaArgs& args, std::string_view result) {
  CallArgs call;
  call.values.reserve(args.size());
  call.strings.reserve(args.size());
  call.signature = "(";
  for (const JavaArg& arg : args) {
    jvalue value{};
    if (const auto* number = std::get_if<std::int32_t>(&arg)) {
      value.i = *number;
      call.signature += "I";
    } else {
      call.strings.push_back(ToJava(env, std::get<std::string>(arg)));
      value.l = call.strings.back().Get();
      call.signature += "Ljava/lang/String;";
    }
    call.values.push_back(value);
  }
  call.signature += ")";
  call.signature += result;
  return call;
}

// A Java object held through a global reference.
class JniObject : public JavaObject {
 public:
  // Takes over `ref`, which must be a global reference, since the destructor deletes it as one.
  JniObject(std::string className, JavaVM* vm, jobject ref)
      : JavaObject(std::move(className)), m_vm(vm), m_ref(ref) {}
  ~JniObject() override {
    // The JVM outlives every object (it stays for the rest of the process).
    if (JNIEnv* env = EnvOf(m_vm)) env->DeleteGlobalRef(m_ref);
  }
  JniObject(const JniObject&) = delete;
  JniObject& operator=(const JniObject&) = delete;

 private:
  JavaVM* m_vm;
  jobject m_ref;
};

// The bridge that Java's messages go to. Guarded, because Java may send from any thread while
// the main thread makes or ends a bridge.
std::mutex g_activeLock;
// The bridge constructed last; null when there is none, and messages are then dropped.
JavaBridge* g_active = nullptr;

void JNICALL SendMessage(JNIEnv* env, jclass /*type*/, jstring receiver, jstring operation, jstring message) {
  // Nothing may unwind into the JVM.
  try {
    const std::string receiverText = ToUtf8(env, receiver);
    const std::string operationText = ToUtf8(env, operation);
    const std::string messageText = ToUtf8(env, message);
    // Taken after the conversions to keep it short, and held through Post so that a bridge being
    // destroyed waits for the delivery in progress.
    const std::lock_guard lock(g_activeLock);
    if (g_active != nullptr) g_active->Post(receiverText, operationText, messageText);
  } catch (...) {  // NOLINT(bugprone-empty-catch): a message lost to a failed allocation
  }
}

}  // namespace

struct JniJavaBridge::State {
  JavaVM* vm = nullptr;
  // The transparent comparison lets FindClass search by string_view without building a string.
  std::map<std::string, jclass, std::less<>> classes;  // global references, by dotted name

  JNIEnv* Env() {
    JNIEnv* env = EnvOf(vm);
    if (env == nullptr) throw JavaBridgeError("this thread cannot be attached to the JVM");
    // A call with an exception pending is not allowed; one left behind by someone else is dropped.
    if (env->ExceptionCheck()) {
      engine::Log::Warning("Java bridge: dropped a Java exception left pending: " + TakeException(env));
    }
    return env;
  }

  // Only successful lookups are cached; a missing class is searched for again on the next call.
  jclass FindClass(JNIEnv* env, std::string_view dotted) {
    if (const auto found = classes.find(dotted); found != classes.end()) return found->second;
    const LocalRef local(env, env->FindClass(Slashed(dotted).c_str()));
    if (local.Get() == nullptr) {
      throw JavaBridgeError("Java class '" + std::string(dotted) + "' not found (" + TakeException(env) +
                            ")");
    }
    // The local reference is deleted when this function returns, so the cache needs a global one,
    // which also holds on other threads.
    auto* global = static_cast<jclass>(env->NewGlobalRef(local.Get()));
    if (global == nullptr)
      throw JavaBridgeError("no global reference for Java class '" + std::string(dotted) + "'");
    classes.emplace(std::string(dotted), global);
    return global;
  }

  jmethodID StaticMethod(JNIEnv* env, jclass type, std::string_view className, std::string_view method,
                         const std::string& signature) {
    // JNI matches the signature exactly: an int argument finds a method taking int, but not one
    // taking long.
    const jmethodID id = env->GetStaticMethodID(type, std::string(method).c_str(), signature.c_str());
    if (id == nullptr) {
      throw JavaBridgeError("no static method " + std::string(method) + signature + " in Java class '" +
                            std::string(className) + "' (" + TakeException(env) + ")");
    }
    return id;
  }
};

JniJavaBridge::JniJavaBridge(const Options& options) : m_state(std::make_unique<State>()) {
  jsize count = 0;
  if (JNI_GetCreatedJavaVMs(&m_state->vm, 1, &count) != JNI_OK) throw JavaBridgeError("cannot query the JVM");
  if (count == 0) {
    // The options below point into these strings, so the list must not change once the pointers
    // are taken and must live until JNI_CreateJavaVM returns.
    std::vector<std::string> texts{"-Djava.class.path=" + options.classPath};
    texts.insert(texts.end(), options.jvmOptions.begin(), options.jvmOptions.end());
    std::vector<JavaVMOption> jvmOptions(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) jvmOptions[i].optionString = texts[i].data();
    JavaVMInitArgs init{};
    init.version = JNI_VERSION_1_8;
    init.nOptions = static_cast<jint>(jvmOptions.size());
    init.options = jvmOptions.data();
    // An option the JVM does not recognize makes the start fail, and so throws, instead of being
    // ignored.
    init.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&m_state->vm, reinterpret_cast<void**>(&env), &init) != JNI_OK) {
      throw JavaBridgeError("cannot start a JVM with class path '" + options.classPath + "'");
    }
  }

  JNIEnv* env = m_state->Env();
  const jclass messages = m_state->FindClass(env, options.messageClass);
  // Writable arrays, because JNI headers may declare these fields as plain char pointers.
  static char name[] = "sendMessage";
  static char signature[] = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
  const JNINativeMethod method{name, signature, reinterpret_cast<void*>(&SendMessage)};
  if (env->RegisterNatives(messages, &method, 1) != JNI_OK) {
    throw JavaBridgeError("cannot register " + options.messageClass + ".sendMessage (" + TakeException(env) +
                          ")");
  }
  // Done last, so a constructor that throws never leaves g_active pointing at a bridge that was
  // not finished.
  const std::lock_guard lock(g_activeLock);
  g_active = this;
}

JniJavaBridge::~JniJavaBridge() {
  {
    const std::lock_guard lock(g_activeLock);
    // A bridge made later may have taken over, and it must stay active.
    if (g_active == this) g_active = nullptr;
  }
  // Uses EnvOf because State::Env throws, which a destructor must not do.
  if (JNIEnv* env = EnvOf(m_state->vm)) {
    for (const auto& [name, type] : m_state->classes) env->DeleteGlobalRef(type);
  }
}

std::shared_ptr<JavaObject> JniJavaBridge::NewObject(std::string_view className) {
  JNIEnv* env = m_state->Env();
  const jclass type = m_state->FindClass(env, className);
  // JNI names every constructor "<init>" and gives it a void result.
  const jmethodID constructor = env->GetMethodID(type, "<init>", "()V");
  if (constructor == nullptr) {
    throw JavaBridgeError("Java class '" + std::string(className) + "' has no no-argument constructor (" +
                          TakeException(env) + ")");
  }
  const LocalRef object(env, env->NewObject(type, constructor));
  if (object.Get() == nullptr || env->ExceptionCheck()) {
    throw JavaBridgeError("the constructor of Java class '" + std::string(className) + "' failed (" +
                          TakeException(env) + ")");
  }
  // The local reference ends with this function; the global one keeps the object alive for as long
  // as the JniObject exists.
  const jobject global = env->NewGlobalRef(object.Get());
  if (global == nullptr) throw JavaBridgeError("no global reference for a '" + std::string(className) + "'");
  return std::make_shared<JniObject>(std::string(className), m_state->vm, global);
}

void JniJavaBridge::CallStatic(std::string_view className, std::string_view method, const JavaArgs& args) {
  JNIEnv* env = m_state->Env();
  const jclass type = m_state->FindClass(env, className);
  const CallArgs call = Convert(env, args, "V");
  const jmethodID id = m_state->StaticMethod(env, type, className, method, call.signature);
  env->CallStaticVoidMethodA(type, id, call.values.data());
  // A Java exception does not unwind C++ code; it only stays pending, so it has to be asked for
  // after the call.
  if (env->ExceptionCheck()) {
    throw JavaBridgeError(std::string(className) + "." + std::string(method) + " threw " +
                          TakeException(env));
  }
}

std::string JniJavaBridge::CallStaticString(std::string_view className, std::string_view method,
                                            const JavaArgs& args) {
  JNIEnv* env = m_state->Env();
  const jclass type = m_state->FindClass(env, className);
  const CallArgs call = Convert(env, args, "Ljava/lang/String;");
  const jmethodID id = m_state->StaticMethod(env, type, className, method, call.signature);
  const LocalRef result(env, env->CallStaticObjectMethodA(type, id, call.values.data()));
  // Checked before the result is read, since the result means nothing after an exception and
  // ToUtf8 may not run with one pending.
  if (env->ExceptionCheck()) {
    throw JavaBridgeError(std::string(className) + "." + std::string(method) + " threw " +
                          TakeException(env));
  }
  return ToUtf8(env, result.As<jstring>());
}

}  // namespace Brindle
