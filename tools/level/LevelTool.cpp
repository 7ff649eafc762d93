/*
 * Turns a line-based level description into a level prefab in JSON, or several descriptions into
 * the Level table. Run picks the mode and reads the files; a Description collects the lines, then
 * writes the prefab or its table row. Checks on a single line happen while reading, and those that
 * need the whole description wait for the writing. A failure is thrown as an exception and ends in
 * Run as a message and exit code 1. The output is replaced only once the whole document exists, so
 * a bad description leaves the old file as it was.
 */
#include "tools/level/LevelTool.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/platform/FileReplace.h"

namespace Brindle {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* Usage =
    "usage: brindle-level build IN.level OUT.prefab\n"
    "       brindle-level table OUT.txt IN.level...\n";
// The column order must match the order in which Description::TableRow joins its fields.
constexpr const char* TableHeader = "#Id\tPath\tGrassGradual\tTrackGradual\tDistance\tTreeColor\n";
// Applies to the grass and track colours; the tree takes a single one.
constexpr std::size_t MaxColourStops = 8;
constexpr const char* PrefabFolder = "Assets/Project/Prefabs/";
// Half the length of a score block's slab plus a gap: the first block starts just past the line.
constexpr double FirstBlockOffset = 7.6;
constexpr std::size_t MaxCoinsPerRun = 100;

// Where an item of the description came from, for its errors.
struct Where {
  // A view, not a copy: the caller's source string must outlive the Description and its items.
  std::string_view source;
  int line = 0;
};

[[noreturn]] void Fail(const Where& where, const std::string& what) {
  // Line 0 stands for the description as a whole.
  const std::string line = where.line > 0 ? ":" + std::to_string(where.line) : "";
  throw std::runtime_error(std::string(where.source) + line + ": " + what);
}

// A finite number that is the whole word.
double Number(std::string_view word, const Where& where, std::string_view what) {
  // strtod needs a terminated string, which a view into the middle of a line is not.
  const std::string text(word);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The end check refuses words with a tail, such as "12m". The finite check refuses "inf" and
  // "nan", which strtod reads as numbers, and values too large for a double.
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) {
    Fail(where, std::string(what) + " \"" + text + "\" is not a number");
  }
  return value;
}

// Whole numbers are written without a fraction, as a hand-made template would say them.
Json Num(double value) {
  // 12.0 is written as 12, while 2.5 stays as it is. The bound keeps the cast within the integer's
  // range and the value exact.
  if (std::floor(value) == value && std::abs(value) < 1e15) return Json(static_cast<std::int64_t>(value));
  return Json(value);
}

Json Position(double x, double y, double z) {
  return Json::array({Num(x), Num(y), Num(z)});
}

// The words are views into the given line, so they may be used only while its text lives. A
// carriage return counts as a blank, so files with either kind of line ending read the same.
std::vector<std::string_view> Words(std::string_view line) {
  // A '#' starts a comment even inside a word, so no name can contain one. A line that is only a
  // comment gives no words.
  if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Blanks at the end of the line leave nothing after them, and that must not become an empty
    // word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// An entity placed from a template, kept with its line until the length is known.
struct Item {
  // Lets a position past the finish, found only in Write, still be reported at the line that
  // placed it.
  Where where;
  std::string kind;  // "Human", "Wall", ...
  // A path below PrefabFolder, without the ".prefab" ending.
  std::string templateName;
  double x = 0.0;
  double z = 0.0;
  bool facePlayer = false;
};

// One description, filled by Read and then turned into text by Write or TableRow. Both of these
// check for missing lines first, because the lines may come in any order.
class Description {
 public:
  explicit Description(std::string_view source) : m_source(source) {}

  void Read(std::string_view text) {
    int number = 0;
    std::size_t start = 0;
    // The comparison includes the end so that a last line without a newline is handled like the
    // others. In "a\nb" the second line runs from 2 to 3, then start becomes 4 and the loop ends.
    // A text that ends in a newline gives one more, empty line, which ReadLine ignores.
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      ++number;
      ReadLine(Words(text.substr(start, end - start)), Where{m_source, number});
      start = end + 1;
    }
  }

  // The Level table row of the description: id, path, grass and track stops, distance, trees.
  std::string TableRow(int id) const {
    const Where end{m_source, 0};
    CheckComplete(end);
    // One "theme" line sets all three colour fields and Colours refuses an empty word, so testing
    // the grass is enough.
    if (m_grass.empty()) Fail(end, "no \"theme\" line");
    // Only the table asks for this; Write accepts a length with a fraction.
    if (std::floor(*m_length) != *m_length)
      Fail(end, "the length must be a whole number for the Level table");
    return std::to_string(id) + "\t" + m_name + "\t" + m_grass + "\t" + m_track + "\t" +
           Num(*m_length).dump() + "\t" + m_tree + "\n";
  }

  // Lays out the outer object by hand and dumps each child compactly, so every entity takes one
  // line of the prefab. Strings go through Json, which quotes and escapes them.
  std::string Write() const {
    CheckComplete(Where{m_source, 0});
    // This cannot be checked while reading, as the "length" line may follow the items. The finish
    // itself is excluded: with length 100, z 99.5 passes and z 100 fails.
    for (const Item& item : m_items) {
      if (item.z < 0.0 || item.z >= *m_length) {
        Fail(item.where, item.kind + " at z " + Num(item.z).dump() + " is not on the track (0 to " +
                             Num(*m_length).dump() + ", the finish)");
      }
    }
    std::map<std::string, int> counts;
    std::string out = "{\n  \"name\": " + Json(m_name).dump() + ",\n";
    // Only the file name goes in, so the result does not depend on the folder the tool was given.
    out += "  \"_\": " +
           Json("Built by brindle-level from " + std::filesystem::path(m_source).filename().string() +
                "; edit the description and build again.")
               .dump() +
           ",\n";
    out += "  \"components\": [{\"kind\": \"LevelController\"}],\n  \"children\": [\n";
    for (const Item& item : m_items) {
      Json child;
      // Each kind counts from 1 in the order of the description: wall, coin, wall become Wall_1,
      // Coin_1, Wall_2. Inserting an item therefore renames the later ones of its kind.
      child["name"] = item.kind + "_" + std::to_string(++counts[item.kind]);
      child["template"] = std::string(PrefabFolder) + item.templateName + ".prefab";
      child["position"] = Position(item.x, 0.0, item.z);
      // Humans face the player while they wait, so their faces show; they turn to run.
      if (item.facePlayer) child["euler"] = Position(0.0, 180.0, 0.0);
      // The comma is right even after the last item, because the finish and the score blocks
      // follow in every prefab.
      out += "    " + child.dump() + ",\n";
    }
    Json finish;
    finish["name"] = "Finish";
    finish["template"] = std::string(PrefabFolder) + "Entity/Finish.prefab";
    finish["position"] = Position(0.0, 0.0, *m_length);
    out += "    " + finish.dump() + ",\n";
    out += "    " + ScoreBlocks().dump() + "\n  ]\n}\n";
    return out;
  }

 private:
  void CheckComplete(const Where& end) const {
    if (m_name.empty()) Fail(end, "no \"name\" line");
    if (!m_length) Fail(end, "no \"length\" line");
  }

  // "rrggbb[,rrggbb...]": the colour stops of a plane, as the Level table writes them.
  static std::string Colours(std::string_view word, const Where& where, std::string_view what,
                             std::size_t most) {
    std::size_t stops = 0;
    std::size_t start = 0;
    // Including the end makes an empty word or a trailing comma give an empty stop, which the
    // length test then refuses. So "00ff00," fails, while "00ff00,112233" counts two stops.
    while (start <= word.size()) {
      const std::size_t end = std::min(word.find(',', start), word.size());
      const std::string_view stop = word.substr(start, end - start);
      const bool hex =
          stop.size() == 6 && stop.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
      if (!hex)
        Fail(where,
             std::string(what) + " colour \"" + std::string(stop) + "\" is not six hexadecimal digits");
      ++stops;
      start = end + 1;
    }
    if (stops > most)
      Fail(where, std::string(what) + " has more than " + std::to_string(most) + " colour stops");
    return std::string(word);
  }

  // The builder of the numbered blocks: block k stands at the anchor + k × spacing, so the anchor
  // sits one spacing before the first block.
  Json ScoreBlocks() const {
    Json builder;
    builder["kind"] = "GenerateEndScore";
    // This path and the next are made of the names given to the parent and its two children below;
    // rename them together.
    builder["go"] = Json{{"ref", "EndScore/EvenBlock"}};
    builder["go1"] = Json{{"ref", "EndScore/OddBlock"}};
    builder["PosInterval"] = Position(0.0, 0.0, m_blockSpacing);
    Json even;
    even["name"] = "EvenBlock";
    even["template"] = std::string(PrefabFolder) + "EndScoreBlock_B.prefab";
    even["active"] = false;
    // Relative to the parent, which stands at the finish. With a spacing of 5 the anchor is at
    // 2.6, so block 1 stands at 2.6 + 5 = 7.6.
    even["position"] = Position(0.0, 0.0, FirstBlockOffset - m_blockSpacing);
    Json odd;
    odd["name"] = "OddBlock";
    odd["template"] = std::string(PrefabFolder) + "EndScoreBlock_A.prefab";
    odd["active"] = false;
    Json blocks;
    blocks["name"] = "EndScore";
    // Just above the track plane, so the slabs' tops do not fight with it.
    blocks["position"] = Position(0.0, 0.02, *m_length);
    blocks["components"] = Json::array({builder});
    blocks["children"] = Json::array({even, odd});
    return blocks;
  }

  // Reads an x and refuses one off the track. The limit itself is allowed on both sides.
  double X(std::string_view word, const Where& where) const {
    const double x = Number(word, where, "x");
    if (std::abs(x) > LevelTool::TrackHalfWidth) {
      Fail(where, "x " + std::string(word) + " is off the track (at most " +
                      Num(LevelTool::TrackHalfWidth).dump() + " either side)");
    }
    return x;
  }

  // The counts include the keyword, so "name NAME" needs exactly 2 words.
  void Needs(const std::vector<std::string_view>& words, std::size_t least, std::size_t most,
             const Where& where, std::string_view form) const {
    if (words.size() < least || words.size() > most) Fail(where, "expected \"" + std::string(form) + "\"");
  }

  // One entity per x after the z: "humans Z X [X ...]".
  void Row(const std::vector<std::string_view>& words, const Where& where, const char* kind,
           const char* templateName, bool facePlayer) {
    // The least is the keyword, the z and one x; there is no upper limit.
    Needs(words, 3, SIZE_MAX, where, std::string(words[0]) + " Z X [X ...]");
    const double z = Number(words[1], where, "z");
    for (std::size_t i = 2; i < words.size(); ++i) {
      // The line "humans 20 -1 1" adds two humans at z 20, one at x -1 and one at x 1.
      m_items.push_back(Item{where, kind, templateName, X(words[i], where), z, facePlayer});
    }
  }

  // Takes one line by its keyword, either setting a field or adding items. An unknown keyword is
  // an error, so a misspelt item cannot quietly vanish from the level.
  void ReadLine(const std::vector<std::string_view>& words, const Where& where) {
    if (words.empty()) return;
    const std::string_view key = words[0];
    if (key == "name") {
      Needs(words, 2, 2, where, "name NAME");
      // A word is never empty, so a filled m_name means that the line was already seen.
      if (!m_name.empty()) Fail(where, "a second \"name\" line");
      m_name = std::string(words[1]);
    } else if (key == "length") {
      Needs(words, 2, 2, where, "length Z");
      if (m_length) Fail(where, "a second \"length\" line");
      m_length = Number(words[1], where, "length");
      if (*m_length <= 0.0) Fail(where, "the length must be above 0");
    } else if (key == "blocks") {
      Needs(words, 2, 2, where, "blocks SPACING");
      m_blockSpacing = Number(words[1], where, "spacing");
      if (m_blockSpacing <= 0.0) Fail(where, "the block spacing must be above 0");
    } else if (key == "theme") {
      Needs(words, 4, 4, where, "theme GRASS TRACK TREE");
      if (!m_grass.empty()) Fail(where, "a second \"theme\" line");
      m_grass = Colours(words[1], where, "grass", MaxColourStops);
      m_track = Colours(words[2], where, "track", MaxColourStops);
      m_tree = Colours(words[3], where, "tree", 1);
    } else if (key == "humans") {
      Row(words, where, "Human", "Entity/SausageHuman", true);
    } else if (key == "purse") {
      Row(words, where, "Purse", "Entity/Purse", false);
    } else if (key == "firering") {
      Row(words, where, "FireRing", "Entity/FireRing", false);
    } else if (key == "rocket") {
      Row(words, where, "Rocket", "Entity/Rocket", false);
    } else if (key == "wall") {
      Needs(words, 2, 3, where, "wall Z [X]");
      // Without an x the wall stands in the middle of the track.
      const double x = words.size() == 3 ? X(words[2], where) : 0.0;
      m_items.push_back(Item{where, "Wall", "Entity/Wall", x, Number(words[1], where, "z"), false});
    } else if (key == "coins") {
      Needs(words, 3, 5, where, "coins Z X [COUNT [STEP]]");
      const double z = Number(words[1], where, "z");
      const double x = X(words[2], where);
      const double count = words.size() > 3 ? Number(words[3], where, "count") : 1.0;
      const double step = words.size() > 4 ? Number(words[4], where, "step") : 2.0;
      // Tested while still a double, so the cast to int below only sees 1 to MaxCoinsPerRun.
      if (count < 1.0 || count > static_cast<double>(MaxCoinsPerRun) || std::floor(count) != count) {
        Fail(where, "the coin count must be a whole number from 1 to " + std::to_string(MaxCoinsPerRun));
      }
      if (step <= 0.0) Fail(where, "the coin step must be above 0");
      for (int i = 0; i < static_cast<int>(count); ++i) {
        // With the default step of 2, "coins 10 0 3" puts coins at z 10, 12 and 14. Write checks
        // each of them against the finish, so a run that reaches past it is refused.
        m_items.push_back(Item{where, "Coin", "Entity/Coin", x, z + step * i, false});
      }
    } else {
      Fail(where, "unknown item \"" + std::string(key) + "\"");
    }
  }

  std::string_view m_source;
  std::string m_name;
  // Empty until a "length" line is read; CheckComplete must pass before it is dereferenced.
  std::optional<double> m_length;
  double m_blockSpacing = LevelTool::DefaultBlockSpacing;
  std::vector<Item> m_items;
  std::string m_grass;  // the theme's colour stops, as the Level table writes them
  std::string m_track;
  std::string m_tree;
};

// Reads the bytes unchanged. Failure is thrown, not returned as an empty text, which would look
// like a description without a name.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The source is not opened here. It serves the error messages and the note in the prefab.
std::string LevelTool::Build(std::string_view text, std::string_view source) {
  Description description(source);
  description.Read(text);
  return description.Write();
}

std::string LevelTool::TableRow(std::string_view text, std::string_view source, int id) {
  Description description(source);
  description.Read(text);
  return description.TableRow(id);
}

// Ids count from 1 in the order of the files, so changing that order renumbers the levels. One bad
// description stops the whole table.
std::string LevelTool::Table(const std::vector<std::string>& descriptionFiles) {
  std::string table = TableHeader;
  int id = 0;
  for (const std::string& file : descriptionFiles) table += TableRow(ReadFile(file), file, ++id);
  return table;
}

// Returns 0 when the output was written, 1 when reading, building or writing failed, and 2 for a
// bad command line.
int LevelTool::Run(const std::vector<std::string>& args, std::ostream& /*out*/, std::ostream& err) {
  const bool build = args.size() == 3 && args[0] == "build";
  const bool table = args.size() >= 3 && args[0] == "table";
  if (!build && !table) {
    err << Usage;
    return 2;
  }
  try {
    const std::string document = build ? Build(ReadFile(args[1]), args[1])
                                       : Table(std::vector<std::string>(args.begin() + 2, args.end()));
    // The two commands place the output differently: last for "build", but first for "table",
    // where any number of inputs follows.
    const std::string& output = build ? args[2] : args[1];
    if (const engine::FileReplaceResult result = engine::ReplaceFile(output, document); !result) {
      err << "brindle-level: " << result.what << "\n";
      return 1;
    }
    return 0;
  } catch (const std::exception& error) {
    // Errors in a description and unreadable input files both arrive here, already naming the
    // file.
    err << "brindle-level: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace Brindle
