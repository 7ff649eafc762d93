/*
 * Runs TestFields through the JSON reader and writer by way of its Reflect method, which serves
 * both directions. The Read helper fills a target from a JSON object and returns the errors, and
 * most tests assert on that list and on the target's values. A parameterised table feeds in one
 * mistake at a time and checks the path and message reported. The last test closes the loop by
 * writing, reading back and writing again.
 */
#include <gtest/gtest.h>

#include "engine/scene/JsonFields.h"
#include "tests/engine/scene/TestKinds.h"

namespace {

using nlohmann::json;
using testkinds::TestFields;

// Changes target in place, so values set before the call act as defaults for absent keys.
// CheckUnknownKeys has to follow Reflect, because it is Reflect that tells the reader which names
// the target knows. An empty result means the whole object was accepted.
std::vector<engine::FieldError> Read(TestFields& target, const json& fields,
                                     const std::string& prefix = "Level.prefab: Obj/Child/TestFields") {
  std::vector<engine::FieldError> errors;
  engine::JsonFieldReader reader(fields, errors, prefix);
  target.Reflect(reader);
  reader.CheckUnknownKeys();
  return errors;
}

TEST(JsonFieldReader, ReadsEveryKindOfField) {
  TestFields t;
  const auto errors = Read(t, json::parse(R"({
    "flag": true, "count": -7, "speed": 2.5, "label": "hello", "offset": [1, 2, 3],
    "tint": "#FF000080", "mode": 2,
    "curve": [ {"time": 1, "value": 4, "in": 0.5, "out": -0.5}, {"time": 0, "value": 2} ],
    "stats": { "big": 9007199254740993, "ratio": 0.25, "size": [3, 4], "turn": [0, 90, 0] },
    "list": [ {"big": 1}, {"turn": [0, 0, 0, 2]} ],
    "steps": [0.5, 1, 1.5],
    "_note": "comments are ignored"
  })"));
  // The streamed text is evaluated only when the assertion fails, so errors.front() is not called
  // on an empty list.
  ASSERT_TRUE(errors.empty()) << engine::FormatFieldError(errors.front());
  EXPECT_TRUE(t.flag);
  EXPECT_EQ(t.count, -7);
  EXPECT_FLOAT_EQ(t.speed, 2.5f);
  EXPECT_EQ(t.label, "hello");
  EXPECT_EQ(t.offset, (engine::Vec3{1, 2, 3}));
  EXPECT_FLOAT_EQ(t.tint.r, 1.0f);
  EXPECT_FLOAT_EQ(t.tint.g, 0.0f);
  // The last two digits, 80, are hex for 128, so alpha is about 0.502 and not exactly one half.
  EXPECT_NEAR(t.tint.a, 128.0f / 255.0f, 1e-6);
  EXPECT_EQ(t.mode, testkinds::Mode::Fly);
  // The input lists time 1 before time 0. After sorting, key 0 is the one with value 2 and key 1
  // the one with the tangents. The size is asserted first because the next lines index into the
  // list.
  ASSERT_EQ(t.curve.Keys().size(), 2u);  // sorted by time
  EXPECT_FLOAT_EQ(t.curve.Keys()[0].value, 2.0f);
  EXPECT_FLOAT_EQ(t.curve.Keys()[1].inTangent, 0.5f);
  EXPECT_FLOAT_EQ(t.curve.Keys()[1].outTangent, -0.5f);
  // The value is 2^53 + 1; a detour through a double would turn it into 9007199254740992.
  EXPECT_EQ(t.stats.big, 9007199254740993LL);  // beyond a double's exact integers
  EXPECT_DOUBLE_EQ(t.stats.ratio, 0.25);
  EXPECT_EQ(t.stats.size, (engine::Vec2{3, 4}));
  // Three numbers for a rotation are read as Euler angles, while the four in list[1] are taken as
  // the quaternion's own components.
  const engine::Quat yaw = engine::Quat::FromEuler({0, 90, 0});
  EXPECT_FLOAT_EQ(t.stats.turn.y, yaw.y);
  EXPECT_FLOAT_EQ(t.stats.turn.w, yaw.w);
  ASSERT_EQ(t.list.size(), 2u);
  EXPECT_EQ(t.list[0].big, 1);
  // The input [0, 0, 0, 2] has length 2, so dividing by it leaves w = 1.
  EXPECT_EQ(t.list[1].turn, (engine::Quat{0, 0, 0, 1}));  // a quaternion is normalised
  EXPECT_EQ(t.steps, (std::vector<float>{0.5f, 1.0f, 1.5f}));
}

TEST(JsonFieldReader, AbsentKeysKeepValuesAndTextAndListColoursWork) {
  TestFields t;
  t.count = 5;
  // The JSON has no "list" key, so all three elements have to survive. The empty "curve" list is
  // different: the key is present, so it counts as a value and the curve ends up without keys.
  t.list.resize(3);
  t.list[2].big = 42;
  const auto errors = Read(t, json::parse(R"({ "tint": [0.5, 0.25, 1], "count": 3.0, "curve": [] })"));
  ASSERT_TRUE(errors.empty()) << engine::FormatFieldError(errors.front());
  EXPECT_EQ(t.count, 3);  // an integer may be written as 3.0
  // Three numbers leave out alpha, which then becomes 1.
  EXPECT_EQ(t.tint, (engine::Color{0.5f, 0.25f, 1.0f, 1.0f}));
  EXPECT_TRUE(t.curve.Keys().empty());
  EXPECT_EQ(t.label, "none");
  ASSERT_EQ(t.list.size(), 3u);
  EXPECT_EQ(t.list[2].big, 42);
}

// One JSON object with a single mistake, and the one error it must produce. The path is compared
// whole, the message only by substring, so wording around the fragment may change.
struct BadField {
  const char* json;
  const char* path;
  const char* message;  // a fragment
};

class JsonFieldReaderErrors : public testing::TestWithParam<BadField> {};

TEST_P(JsonFieldReaderErrors, NameTheFieldAndWhatWasWrong) {
  TestFields t;
  // A second default-constructed object, giving the values that the fields must still have after
  // the failed read.
  const TestFields untouched;
  const auto errors = Read(t, json::parse(GetParam().json));
  // Joins all errors so that a wrong count shows what was reported.
  std::string all;
  for (const auto& e : errors) all += engine::FormatFieldError(e) + "\n";
  // Exactly one error: a key with a bad value must not be reported a second time as unknown.
  ASSERT_EQ(errors.size(), 1u) << all;
  EXPECT_EQ(errors[0].path, GetParam().path);
  EXPECT_NE(errors[0].message.find(GetParam().message), std::string::npos) << errors[0].message;
  // A bad value never replaces the current one.
  EXPECT_EQ(t.count, untouched.count);
  EXPECT_EQ(t.label, untouched.label);
  EXPECT_EQ(t.offset, untouched.offset);
}

// The same text as Read's default prefix, for the test that builds its reader by hand.
constexpr const char* P = "Level.prefab: Obj/Child/TestFields";

// Paths lead to the innermost culprit: a dot before a field name, an index in brackets for a list
// element, as in list[2].size. The integer limits are -2147483648 and 2147483647, so -2147483649
// is one too low and 3000000000 too high. 1e300 fits a double but not a float, whose largest value
// is about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonFieldReaderErrors,
    testing::Values(
        BadField{R"({"flag": 1})", "Level.prefab: Obj/Child/TestFields.flag",
                 "expected true or false, found the number 1"},
        BadField{R"({"count": 3000000000})", "Level.prefab: Obj/Child/TestFields.count",
                 "out of range for a 32-bit"},
        BadField{R"({"count": -2147483649})", "Level.prefab: Obj/Child/TestFields.count", "out of range"},
        BadField{R"({"count": 2.5})", "Level.prefab: Obj/Child/TestFields.count",
                 "expected an integer, found the number 2.5"},
        BadField{R"({"count": "3"})", "Level.prefab: Obj/Child/TestFields.count",
                 "expected an integer, found the text \"3\""},
        BadField{R"({"speed": "fast"})", "Level.prefab: Obj/Child/TestFields.speed", "expected a number"},
        BadField{R"({"speed": 1e300})", "Level.prefab: Obj/Child/TestFields.speed",
                 "out of range for a float"},
        BadField{R"({"label": 5})", "Level.prefab: Obj/Child/TestFields.label", "expected a text"},
        BadField{R"({"offset": [1, 2]})", "Level.prefab: Obj/Child/TestFields.offset",
                 "expected a list of 3 numbers [x, y, z], found a list of 2"},
        BadField{R"({"offset": [1, "y", 3]})", "Level.prefab: Obj/Child/TestFields.offset[1]",
                 "expected a number"},
        BadField{R"({"tint": "red"})", "Level.prefab: Obj/Child/TestFields.tint", "expected an HTML colour"},
        BadField{R"({"tint": {"r": 1}})", "Level.prefab: Obj/Child/TestFields.tint", "found an object"},
        BadField{R"({"curve": 1})", "Level.prefab: Obj/Child/TestFields.curve", "a list of keys"},
        BadField{R"({"curve": [{"time": 0}, {"time": "late"}]})",
                 "Level.prefab: Obj/Child/TestFields.curve[1].time", "expected a number"},
        BadField{R"({"curve": [{"time": 0, "slope": 1}]})",
                 "Level.prefab: Obj/Child/TestFields.curve[0].slope", "unknown part of a curve key"},
        BadField{R"({"stats": []})", "Level.prefab: Obj/Child/TestFields.stats", "expected an object"},
        BadField{R"({"stats": {"bigg": 1}})", "Level.prefab: Obj/Child/TestFields.stats.bigg",
                 "unknown field"},
        BadField{R"({"list": [{}, {}, {"size": [1, 2, 3]}]})",
                 "Level.prefab: Obj/Child/TestFields.list[2].size", "2 numbers"},
        BadField{R"({"list": [{}, {"ratio": true}]})", "Level.prefab: Obj/Child/TestFields.list[1].ratio",
                 "expected a number, found true"},
        BadField{R"({"steps": {"a": 1}})", "Level.prefab: Obj/Child/TestFields.steps", "expected a list"},
        BadField{R"({"steps": [1, null]})", "Level.prefab: Obj/Child/TestFields.steps[1]", "found null"},
        BadField{R"({"sped": 3})", "Level.prefab: Obj/Child/TestFields.sped", "unknown field"}));

// A prefix ending in a colon is joined to the field name by a space, giving "GlobalSettings.json:
// count", where a prefix ending in an object path is joined by a dot.
TEST(JsonFieldReader, FilePrefixIsFollowedBySpaceAndNonObjectIsRejected) {
  TestFields t;
  auto errors = Read(t, json::parse(R"({"count": true})"), "GlobalSettings.json:");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].path, "GlobalSettings.json: count");

  // With no object to look into, the error carries the bare prefix as its path, and neither the
  // missing fields nor the unknown-key check adds another.
  errors = Read(t, json::parse("[1, 2]"), "GlobalSettings.json:");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].path, "GlobalSettings.json:");
  EXPECT_NE(errors[0].message.find("expected an object"), std::string::npos);
}

TEST(JsonFieldReader, ReferenceOutsideADocumentIsAnError) {
  testkinds::TestLink link;
  std::vector<engine::FieldError> errors;
  const json fields = json::parse(R"({"target": {"ref": "A/B"}, "fields": null})");
  // Built directly because Read only takes TestFields. This reader is given no document in which
  // "A/B" could be looked up. The null under "fields" adds no error, so "target" is the only one
  // reported.
  engine::JsonFieldReader reader(fields, errors, P);
  link.Reflect(reader);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].path, std::string(P) + ".target");
  EXPECT_NE(errors[0].message.find("inside a scene or template document"), std::string::npos);
}

TEST(JsonFieldWriter, WritesWhatTheReaderReadsBack) {
  // The values are picked to be hard to carry through text: a quote that needs escaping, fractions
  // with no exact binary form, and 2^40, which does not fit in 32 bits.
  TestFields source;
  source.flag = true;
  source.count = -3;
  source.speed = 0.1f;
  source.label = "x\"y";
  source.offset = {1.5f, -2, 0.3f};
  source.tint = {0.2f, 0.4f, 0.6f, 0.8f};
  source.curve = engine::Curve::Linear(0, 1, 2, 5);
  source.mode = testkinds::Mode::Run;
  source.stats = {1LL << 40, 1.0 / 3.0, {7, 8}, engine::Quat::FromEuler({10, 20, 30})};
  source.list = {source.stats, {}};
  source.steps = {0.7f};

  engine::JsonFieldWriter writer;
  source.Reflect(writer);
  const json written = writer.Result();
  // Widened to a double, 0.1f would come out as 0.10000000149011612.
  EXPECT_EQ(written.at("speed").dump(), "0.1");  // the float's shortest form, not its double

  TestFields copy;
  const auto errors = Read(copy, written);
  ASSERT_TRUE(errors.empty()) << engine::FormatFieldError(errors.front());
  // Comparing a second write with the first covers all the written fields at once, without a check
  // for each. Only values that the writer itself changed could slip through, hence the direct
  // comparisons with source below.
  engine::JsonFieldWriter again;
  copy.Reflect(again);
  EXPECT_EQ(again.Result(), written);
  EXPECT_EQ(copy.stats.turn, source.stats.turn);
  EXPECT_EQ(copy.speed, source.speed);
}

}  // namespace
