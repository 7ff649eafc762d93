/*
 * Collects sampled pointer changes as script events and prints them in the JSON form that
 * InputScript::Parse reads. Record appends in call order, and ToJson and Write only read that
 * list, so the script can be written at any point and recording can go on afterwards.
 */
#include "engine/input/InputRecorder.h"

#include <nlohmann/json.hpp>

#include "engine/platform/FileReplace.h"

namespace engine {

void InputRecorder::Record(std::int64_t frameIndex, std::span<const PointerSample> samples) {
  for (const PointerSample& sample : samples) {
    // byTime keeps its default of false, so the replay goes by frame number and not by the clock.
    InputScript::Event event;
    event.frame = frameIndex;
    event.kind = sample.kind;
    event.position = sample.position;
    m_events.push_back(event);
  }
}

std::string InputRecorder::ToJson() const {
  std::string text = "{ \"events\": [";
  for (std::size_t i = 0; i < m_events.size(); ++i) {
    const InputScript::Event& e = m_events[i];
    nlohmann::json entry;
    entry["frame"] = e.frame;
    entry["event"] = e.kind == PointerEventKind::Down ? "down"
                     : e.kind == PointerEventKind::Up ? "up"
                                                      : "move";
    // Widened to double, a float prints with enough digits to read back as the same float.
    entry["x"] = static_cast<double>(e.position.x);
    entry["y"] = static_cast<double>(e.position.y);
    // The separator goes before each entry, which leaves no trailing comma; with no events the
    // text is still a valid script with an empty list.
    text += i == 0 ? "\n  " : ",\n  ";
    text += entry.dump();
  }
  text += "\n] }\n";
  return text;
}

bool InputRecorder::Write(const std::filesystem::path& file, std::string& error) const {
  const FileReplaceResult result = ReplaceFile(file, ToJson());
  if (result) return true;
  // The error text is set only on failure; after a success the caller's string is unchanged.
  error = "cannot record the input into " + file.string() + ": " + result.what;
  return false;
}

}  // namespace engine
