#include "platform/JavaBridge.h"

#include <utility>

#include "engine/core/Log.h"

namespace Brindle {

void JavaBridge::RegisterReceiver(std::string_view receiver, std::string_view operation,
                                  MessageHandler handler) {
  auto found = m_receivers.find(receiver);
  if (found == m_receivers.end())
    found = m_receivers.emplace(std::string(receiver), decltype(found->second){}).first;
  found->second.insert_or_assign(std::string(operation), std::move(handler));
}

void JavaBridge::UnregisterReceiver(std::string_view receiver) {
  const auto found = m_receivers.find(receiver);
  if (found != m_receivers.end()) m_receivers.erase(found);
}

void JavaBridge::Post(std::string_view receiver, std::string_view operation, std::string_view message) {
  Message queued{std::string(receiver), std::string(operation), std::string(message)};
  const std::lock_guard lock(m_queueLock);
  m_queue.push_back(std::move(queued));
}

std::size_t JavaBridge::QueuedCount() const {
  const std::lock_guard lock(m_queueLock);
  return m_queue.size();
}

std::size_t JavaBridge::Pump() {
  if (m_pumping) return 0;
  m_pumping = true;
  try {
    OnPump();
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Java bridge: preparing the pump failed: ") + error.what());
  } catch (...) {
    engine::Log::Error("Java bridge: preparing the pump failed with a non-standard exception");
  }

  std::vector<Message> due;
  {
    const std::lock_guard lock(m_queueLock);
    due.swap(m_queue);
  }

  std::size_t delivered = 0;
  for (const Message& message : due) {
    // Looked up per message: a handler may register or unregister receivers while it runs.
    const auto receiver = m_receivers.find(message.receiver);
    if (receiver == m_receivers.end()) {
      engine::Log::Warning("Java bridge: message for unknown receiver '" + message.receiver +
                           "' (operation '" + message.operation + "') dropped: " + message.text);
      continue;
    }
    const auto operation = receiver->second.find(message.operation);
    if (operation == receiver->second.end() || !operation->second) {
      engine::Log::Warning("Java bridge: receiver '" + message.receiver + "' has no operation '" +
                           message.operation + "'; message dropped: " + message.text);
      continue;
    }
    // A copy, so that a handler that unregisters its own receiver does not destroy itself mid-call.
    const MessageHandler handler = operation->second;
    try {
      handler(message.text);
      ++delivered;
    } catch (const std::exception& error) {
      // Nothing thrown by a receiver may end the frame or strand the messages behind it.
      engine::Log::Error("Java bridge: receiver '" + message.receiver + "' failed on '" + message.operation +
                         "': " + error.what());
    } catch (...) {
      // Anything else neither: it would also leave the pump marked as running for good.
      engine::Log::Error("Java bridge: receiver '" + message.receiver + "' failed on '" + message.operation +
                         "' with a non-standard exception");
    }
  }
  m_pumping = false;
  return delivered;
}

}  // namespace Brindle
