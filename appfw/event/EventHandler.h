#pragma once

// A handler on the event bus: a comparable callable, so that the handler that subscribed is the
// one that can unsubscribe. Binding a member function or a plain function allocates nothing.

#include <any>
#include <functional>
#include <memory>

namespace appfw {

class GameEventArgs;

using EventSender = std::any;

class EventHandler {
 public:
  using Function = void (*)(const EventSender& sender, GameEventArgs& args);
  using Callable = std::function<void(const EventSender& sender, GameEventArgs& args)>;

  EventHandler() = default;

  // `Method` of `target`: EventHandler::Bind<&MainView::CoinGet>(this). Equal to every other
  // binding of the same method to the same object.
  template <auto Method, class T>
  static EventHandler Bind(T* target) {
    EventHandler handler;
    handler.m_target = target;
    handler.m_thunk = [](void* object, const EventSender& sender, GameEventArgs& args) {
      (static_cast<T*>(object)->*Method)(sender, args);
    };
    return handler;
  }

  // A plain function; equal to every other handler made from the same function.
  static EventHandler Of(Function function) {
    EventHandler handler;
    handler.m_function = function;
    return handler;
  }

  // Any callable (a lambda with captures); equal only to copies of this handler.
  static EventHandler Of(Callable callable) {
    EventHandler handler;
    handler.m_callable = std::make_shared<const Callable>(std::move(callable));
    return handler;
  }

  void operator()(const EventSender& sender, GameEventArgs& args) const {
    if (m_thunk != nullptr) {
      m_thunk(m_target, sender, args);
    } else if (m_function != nullptr) {
      m_function(sender, args);
    } else if (m_callable) {
      // Held for the call: the callable may unsubscribe the very handler that holds it.
      const std::shared_ptr<const Callable> callable = m_callable;
      (*callable)(sender, args);
    }
  }

  explicit operator bool() const {
    return m_thunk != nullptr || m_function != nullptr || m_callable != nullptr;
  }

  bool operator==(const EventHandler& other) const {
    return m_target == other.m_target && m_thunk == other.m_thunk && m_function == other.m_function &&
           m_callable == other.m_callable;
  }

 private:
  using Thunk = void (*)(void* object, const EventSender& sender, GameEventArgs& args);
  void* m_target = nullptr;
  Thunk m_thunk = nullptr;
  Function m_function = nullptr;
  std::shared_ptr<const Callable> m_callable;
};

}  // namespace appfw
