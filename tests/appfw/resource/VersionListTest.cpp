/*
 * Checks how a resource version list is written, signed, opened and parsed, how addresses are
 * formed from its entries, and how zlib data is inflated to a known length. Lists come from two
 * sources: TwoResources builds a valid one as an object for signing, writing and addressing, while
 * RawList assembles bytes directly to feed the reader. The failing calls return an empty result
 * and put a reason in the error string. The tests look for a fragment of that reason, so that a
 * refusal for some other cause does not pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appfw/resource/VersionList.h"
#include "appfw/resource/ZlibData.h"

namespace {

using appfw::VersionList;
using appfw::VersionListResource;

// A list body written byte by byte, so that tests can make the lists no writer would.
struct RawList {
  // A fresh RawList holds just these four bytes; Of() adds the other twelve of the header.
  std::string bytes = "BRVL";
  // Integers go in low byte first, whatever the machine's own order: a name length of 13 becomes
  // 0d 00.
  void U16(std::uint16_t v) {
    bytes += static_cast<char>(v & 0xff);
    bytes += static_cast<char>(v >> 8);
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xff);
  }
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xff);
  }
  // A record takes 82 bytes plus its name: 2 for the name's length, then 8 and 32 for length and
  // hash, and 8 and 32 for their zip counterparts. With "Project/A.txt" that makes 95. The name
  // goes in unchecked and the hashes are filler.
  void Resource(const std::string& name, std::uint64_t length = 3, std::uint64_t zipLength = 11) {
    U16(static_cast<std::uint16_t>(name.size()));
    bytes += name;
    U64(length);
    bytes += std::string(32, 'h');
    U64(zipLength);
    bytes += std::string(32, 'z');
  }
  // Writes the 16-byte header and no records. The count is merely what the header claims: the
  // caller adds that many records, or leaves them out to get a broken list.
  static RawList Of(std::uint32_t count, std::uint32_t format = 1) {
    RawList raw;
    raw.U32(format);
    raw.U32(7);
    raw.U32(count);
    return raw;
  }
};

// The names must stay in ascending order, because the reader refuses an unsorted list. The second
// resource starts as a copy of the first and differs from it in name and zipHash alone.
VersionList TwoResources() {
  VersionList list;
  list.internalResourceVersion = 12;
  VersionListResource a;
  a.name = "Project/A.txt";
  a.length = 5;
  a.hash.fill(1);
  a.zipLength = 9;
  a.zipHash.fill(2);
  VersionListResource b = a;
  b.name = "Project/UI/b c.png";
  b.zipHash.fill(0xab);
  list.resources = {a, b};
  return list;
}

TEST(VersionList, SignedListOpensOnlyWithItsKey) {
  appfw::SigningPublicKey key{}, otherKey{};
  appfw::SigningSecretKey secret{}, otherSecret{};
  std::string error;
  ASSERT_TRUE(appfw::UpdateCrypto::MakeKeyPair(key, secret, error)) << error;
  ASSERT_TRUE(appfw::UpdateCrypto::MakeKeyPair(otherKey, otherSecret, error)) << error;
  const std::optional<std::string> signedList = appfw::SignVersionList(TwoResources(), secret, error);
  ASSERT_TRUE(signedList) << error;

  const std::optional<VersionList> opened = appfw::OpenSignedVersionList(*signedList, key, error);
  ASSERT_TRUE(opened) << error;
  EXPECT_EQ(opened->internalResourceVersion, 12);
  ASSERT_EQ(opened->resources.size(), 2u);
  EXPECT_EQ(opened->resources[1].name, "Project/UI/b c.png");
  EXPECT_EQ(opened->Find("Project/A.txt")->zipLength, 9u);
  EXPECT_EQ(opened->Find("Project/B.txt"), nullptr);

  std::string changed = *signedList;
  // The header takes 16 bytes and the name's length 2, so the name starts at offset 18. Offset 20
  // is the 'o' of "Project", which becomes an 'n'.
  changed[20] ^= 1;  // inside the first resource's name
  // The signature is the last 64 bytes; cutting it off leaves the bare body.
  const std::string body = signedList->substr(0, signedList->size() - 64);
  // Another key, a changed byte, no signature at all.
  const std::vector<std::pair<std::string, const appfw::SigningPublicKey*>> refused = {
      {*signedList, &otherKey}, {changed, &key}, {body, &key}};
  // The changed name, "Prnject/A.txt", would also fail the reader's name check. Expecting the
  // signature message for it shows that the signature is checked before the body is parsed.
  for (const auto& [bytes, with] : refused) {
    error.clear();
    EXPECT_FALSE(appfw::OpenSignedVersionList(bytes, *with, error));
    EXPECT_NE(error.find("not signed by the update key"), std::string::npos) << error;
  }
}

// Names come from the network: each that could leave the read-write folder is refused, naming it.
TEST(VersionList, ReaderRefusesUnsafeNames) {
  // The explicit length 11 keeps the NUL and the 'b' after it. Built from the bare literal, the
  // string would end at "Project/a", which is a valid name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/etc/passwd", "absolute"},         {"C:/Windows/x", "absolute"},
      {"Project/../../x", "'..'"},         {"Project/a/..", "'..'"},
      {"Project\\x", "backslash"},         {std::string("Project/a\0b", 11), "NUL"},
      {"Project//x", "empty or '.' part"}, {"Project/./x", "empty or '.' part"},
      {"Other/x", "not under Project/"},   {"", "empty"},
  };
  for (const auto& [name, why] : cases) {
    // The header and the rest of the record are valid, so the name is the sole ground for refusal.
    // Messages count resources from 1.
    RawList raw = RawList::Of(1);
    raw.Resource(name);
    std::string error;
    EXPECT_FALSE(appfw::ReadVersionListBody(raw.bytes, error)) << name;
    EXPECT_NE(error.find(why), std::string::npos) << error;
    EXPECT_NE(error.find("resource 1"), std::string::npos) << error;
  }
  // A NUL shows as an escape, so that the log line names the resource readably.
  RawList raw = RawList::Of(1);
  raw.Resource(std::string("Project/a\0b", 11));
  std::string error;
  appfw::ReadVersionListBody(raw.bytes, error);
  EXPECT_NE(error.find("'Project/a\\x00b'"), std::string::npos) << error;
}

TEST(VersionList, ReaderRefusesBrokenStructure) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  RawList good = RawList::Of(2);
  good.Resource("Project/A.txt");
  good.Resource("Project/B.txt");
  RawList unsorted = RawList::Of(2);
  unsorted.Resource("Project/B.txt");
  unsorted.Resource("Project/A.txt");
  RawList repeated = RawList::Of(2);
  repeated.Resource("Project/A.txt");
  repeated.Resource("Project/A.txt");
  // The length field claims 2^40 bytes while the list itself stays small, so the limit has to be
  // applied to the number as read.
  RawList huge = RawList::Of(1);
  huge.Resource("Project/A.txt", std::uint64_t{1} << 40);
  // Most cases alter one thing in a valid list. The "count" case claims 4294967295 resources with
  // no bytes behind them, which must be refused by comparing the count with the bytes left.
  const std::vector<Case> cases = {
      {"magic", "XXXX" + good.bytes.substr(4), "not a version list"},
      {"format", RawList::Of(0, 2).bytes, "format version 2"},
      {"header", good.bytes.substr(0, 10), "header is cut off"},
      {"count", RawList::Of(0xffffffffu).bytes, "more than it can hold"},
      {"cut", good.bytes.substr(0, good.bytes.size() - 1), "resource 2 is cut off"},
      {"trailing", good.bytes + "x", "1 bytes after its last resource"},
      {"unsorted", unsorted.bytes, "out of order or repeated"},
      {"repeated", repeated.bytes, "out of order or repeated"},
      {"huge", huge.bytes, "larger than a resource may be"},
  };
  std::string error;
  // The cases cut from this list prove nothing unless the list itself can be read.
  ASSERT_TRUE(appfw::ReadVersionListBody(good.bytes, error)) << error;
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(appfw::ReadVersionListBody(c.bytes, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

TEST(VersionList, WriterRefusesWhatTheReaderWould) {
  VersionList list = TwoResources();
  list.resources[1].name = "Project/../b";
  std::string error;
  EXPECT_FALSE(appfw::WriteVersionListBody(list, error));
  EXPECT_NE(error.find("'Project/../b'"), std::string::npos) << error;
}

TEST(VersionList, ResourceAddressesAreEncodedAndCarryTheHash) {
  const VersionList list = TwoResources();
  // The space becomes %20 while the slashes stay. The hash part is the first 8 bytes of zipHash as
  // 16 hex digits, so a resource whose zipped content changes gets a new address.
  EXPECT_EQ(appfw::ResourceUri(list.resources[1]), "Project/UI/b%20c.png.abababababababab.z");
  EXPECT_EQ(appfw::ResourceUri(list.resources[0]), "Project/A.txt.0202020202020202.z");
  EXPECT_EQ(appfw::VersionListUri(0x0a0b0c0du), "VersionList.0a0b0c0d.z");
}

// Inflating stops at the announced length, so a small hostile stream cannot fill the memory.
TEST(VersionList, InflateHoldsToTheAnnouncedLength) {
  const std::string data(100000, 'x');
  const std::string zipped = appfw::Deflate(data);
  std::string error;
  EXPECT_EQ(appfw::Inflate(zipped, data.size(), error), data);
  struct Case {
    std::string zipped;
    std::uint64_t length;
    const char* error;
  };
  // The announced length must match exactly, from either side: 10 is too little and 100001 is one
  // too many for 100000 bytes. A stream cut in half and one with bytes left over are refused too.
  for (const Case& c : {Case{zipped, 10, "more than 10 bytes"},
                        Case{zipped, data.size() + 1, "inflates to 100000 bytes, not 100001"},
                        Case{zipped.substr(0, zipped.size() / 2), data.size(), "not a complete zlib stream"},
                        Case{zipped + "tail", data.size(), "4 bytes after its zlib stream"},
                        Case{"not zlib", 5, "not a complete zlib stream"}}) {
    error.clear();
    EXPECT_FALSE(appfw::Inflate(c.zipped, c.length, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
