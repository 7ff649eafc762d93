/*
 * Reads a timeline of pointer events from JSON and injects each one when its frame or time
 * arrives. Load passes the file's bytes to Parse, which checks every entry strictly and throws at
 * the first mistake, so a script is either complete or not created. During replay InjectDue gets
 * the frame index and time from its caller and marks what it has fired, and Rewind clears those
 * marks.
 */
#include "engine/input/InputScript.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/JsonParse.h"
#include "engine/platform/StoredFile.h"

namespace engine {
namespace {

// Never returns, so the callers can use an iterator or optional right after checking it. An empty
// `where` stands for the whole source; otherwise the message reads like "file: events[3]: reason".
[[noreturn]] void Fail(std::string_view source, std::string_view where, std::string_view what) {
  std::string message(source);
  message += ": ";
  if (!where.empty()) {
    message += where;
    message += ": ";
  }
  message += what;
  throw InputScriptError(message);
}

bool IsComment(const std::string& key) {
  return !key.empty() && key[0] == '_';
}

float Coordinate(const nlohmann::json& entry, const char* key, std::string_view source,
                 const std::string& where) {
  const auto it = entry.find(key);
  if (it == entry.end()) Fail(source, where, std::string("\"") + key + "\" is missing");
  if (!it->is_number()) Fail(source, where, std::string("\"") + key + "\" must be a number");
  const double value = it->get<double>();
  // Checked as a double before narrowing. Within this limit a float holds every whole number
  // exactly, so whole pixel positions come through unchanged.
  if (!std::isfinite(value) || std::fabs(value) > 1.0e7) {
    Fail(source, where, std::string("\"") + key + "\" is out of range");
  }
  return static_cast<float>(value);
}

InputScript::Event ParseEvent(const nlohmann::json& entry, std::string_view source,
                              const std::string& where) {
  if (!entry.is_object()) Fail(source, where, "an event must be an object");
  InputScript::Event event;
  const bool hasFrame = entry.contains("frame");
  const bool hasTime = entry.contains("time");
  // Equal flags mean both keys or neither, and one test rejects the two cases.
  if (hasFrame == hasTime) Fail(source, where, "an event needs exactly one of \"frame\" and \"time\"");
  if (hasFrame) {
    const nlohmann::json& frame = entry["frame"];
    if (!frame.is_number_integer()) Fail(source, where, "\"frame\" must be a whole number");
    // The JSON library keeps non-negative integers as unsigned, so a value may exceed the signed
    // range; without this check the cast could turn it negative.
    if (frame.is_number_unsigned()) {
      if (frame.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        Fail(source, where, "\"frame\" is out of range");
      }
      event.frame = static_cast<std::int64_t>(frame.get<std::uint64_t>());
    } else {
      event.frame = frame.get<std::int64_t>();
    }
    // Only the signed branch can bring a negative value here.
    if (event.frame < 0) Fail(source, where, "\"frame\" must not be negative");
  } else {
    const nlohmann::json& time = entry["time"];
    if (!time.is_number()) Fail(source, where, "\"time\" must be a number of seconds");
    event.byTime = true;
    event.seconds = time.get<double>();
    if (!std::isfinite(event.seconds) || event.seconds < 0.0) {
      Fail(source, where, "\"time\" must be a finite number of seconds, not negative");
    }
  }
  const auto kind = entry.find("event");
  if (kind == entry.end()) Fail(source, where, "\"event\" is missing");
  if (!kind->is_string()) Fail(source, where, "\"event\" must be \"down\", \"move\" or \"up\"");
  const std::string& name = kind->get_ref<const std::string&>();
  if (name == "down") {
    event.kind = PointerEventKind::Down;
  } else if (name == "move") {
    event.kind = PointerEventKind::Move;
  } else if (name == "up") {
    event.kind = PointerEventKind::Up;
  } else {
    Fail(source, where, "unknown event \"" + name + "\" (expected \"down\", \"move\" or \"up\")");
  }
  // Braces evaluate left to right, so when both coordinates are bad the error names "x".
  event.position = {Coordinate(entry, "x", source, where), Coordinate(entry, "y", source, where)};
  // Unknown keys are errors so that a misspelt one is not silently ignored; "_note" passes as a
  // comment.
  for (const auto& [key, value] : entry.items()) {
    if (key == "frame" || key == "time" || key == "event" || key == "x" || key == "y" || IsComment(key))
      continue;
    Fail(source, where, "unknown key \"" + key + "\"");
  }
  return event;
}

}  // namespace

InputScript InputScript::Load(const std::filesystem::path& file) {
  const StoredFileRead read = ReadStoredFile(file);
  if (read.status == StoredFileStatus::Missing) Fail(file.string(), "", "cannot be read (no such file)");
  if (read.status == StoredFileStatus::Unreadable)
    Fail(file.string(), "", "cannot be read (" + read.problem + ")");
  // The path goes along as the source name, so parse errors name the file too.
  return Parse(read.bytes, file.string());
}

InputScript InputScript::Parse(std::string_view json, std::string_view sourceName) {
  std::string error;
  std::optional<nlohmann::json> parsed = ParseJson(json, error);
  if (!parsed) Fail(sourceName, "", error);
  const nlohmann::json& document = *parsed;
  // Points into the parsed document instead of copying it, and moves to the "events" member when
  // the top level is an object; `parsed` must outlive it.
  const nlohmann::json* events = &document;
  if (document.is_object()) {
    for (const auto& [key, value] : document.items()) {
      if (key != "events" && !IsComment(key)) Fail(sourceName, "", "unknown key \"" + key + "\"");
    }
    const auto it = document.find("events");
    if (it == document.end()) Fail(sourceName, "", "\"events\" is missing");
    events = &*it;
  }
  if (!events->is_array()) Fail(sourceName, "", "\"events\" must be a list of events");

  InputScript script;
  script.m_events.reserve(events->size());
  for (std::size_t i = 0; i < events->size(); ++i) {
    script.m_events.push_back(ParseEvent((*events)[i], sourceName, "events[" + std::to_string(i) + "]"));
  }
  // Needed after the list is filled: m_pending starts at 0, so without this the script would count
  // as finished and inject nothing.
  script.Rewind();
  return script;
}

void InputScript::Rewind() {
  // Keeps one mark per event, which InjectDue relies on when it indexes both vectors with the same
  // i.
  m_fired.assign(m_events.size(), 0);
  m_pending = m_events.size();
}

void InputScript::InjectDue(std::int64_t frameIndex, double secondsSinceStart) {
  if (m_pending == 0) return;
  // Frame times add up in floating point; a time written as 0.5 must fire on the frame that is
  // meant to be 0.5 s in, not one later.
  constexpr double Slack = 1.0e-6;
  // Scans the whole list because events may be unsorted; stopping at the first one not yet due
  // could hold back a later entry that is.
  for (std::size_t i = 0; i < m_events.size(); ++i) {
    if (m_fired[i] != 0) continue;
    const Event& e = m_events[i];
    // Compares with <= and not equality, so an event whose moment was passed over fires late
    // instead of never. With the slack, 0.5 is due at 0.4999995 s.
    const bool due = e.byTime ? e.seconds <= secondsSinceStart + Slack : e.frame <= frameIndex;
    if (!due) continue;
    m_fired[i] = 1;
    --m_pending;
    switch (e.kind) {
      case PointerEventKind::Down:
        // No source is given, so scripted events count as the mouse: their moves are sampled even
        // while nothing is held, and they are ignored while a finger holds the pointer.
        Input::InjectPointerDown(e.position);
        break;
      case PointerEventKind::Move:
        Input::InjectPointerMove(e.position);
        break;
      case PointerEventKind::Up:
        Input::InjectPointerUp(e.position);
        break;
    }
  }
}

}  // namespace engine
