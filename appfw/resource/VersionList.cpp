/*
 * Defines the binary form of a version list, its signature and the addresses its files are served
 * under. Writing goes from WriteVersionListBody to SignVersionList, which appends the signature;
 * reading goes the other way, with OpenSignedVersionList checking the signature before
 * ReadVersionListBody parses a byte. Both directions apply CheckResourceName and demand strictly
 * ascending names, which VersionList::Find relies on. A change to the layout has to be made in the
 * writer and the reader together.
 */
#include "appfw/resource/VersionList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace appfw {

namespace {

// Four fields of 4 bytes each: magic, format version, resource version and resource count.
constexpr std::size_t HeaderSize = 16;
// Must stay below 65536, because a name's length is stored in 16 bits.
constexpr std::size_t MaxNameLength = 1024;
constexpr std::size_t SignatureSize = 64;

void PutU16(std::string& out, std::uint16_t value) {
  // Low byte first, whatever the byte order of the machine: 0x0102 is written as 02 01.
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>(value >> 8);
}

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

void PutU64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Reads little-endian values off the front of a buffer; every read checks what is left.
class Reader {
 public:
  // The reader keeps a view, not a copy, so the buffer must outlive it and the views Bytes hands
  // out.
  explicit Reader(std::string_view data) : m_data(data) {}
  std::size_t Left() const { return m_data.size(); }
  bool Bytes(std::size_t count, std::string_view& out) {
    // A failed read consumes nothing and leaves out as it was.
    if (m_data.size() < count) return false;
    out = m_data.substr(0, count);
    m_data.remove_prefix(count);
    return true;
  }
  template <class T>
  bool Int(T& out) {
    std::string_view bytes;
    if (!Bytes(sizeof(T), bytes)) return false;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the
      // higher ones. The bytes 2c 01 00 00 give 0x2c + (0x01 << 8) = 300, and four ff bytes read
      // into an int32 give -1.
      value |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
    out = static_cast<T>(value);
    return true;
  }
  bool Digest(Sha256Digest& out) {
    std::string_view bytes;
    if (!Bytes(out.size(), bytes)) return false;
    std::memcpy(out.data(), bytes.data(), out.size());
    return true;
  }

 private:
  std::string_view m_data;
};

}  // namespace

std::string QuotedForLog(std::string_view name) {
  // Text from the network: control bytes show as escapes, so that a log line stays one line.
  std::string text = "'";
  // At most 200 bytes of the name are shown, so that a long one cannot flood the log; substr copes
  // with shorter names.
  for (const char c : name.substr(0, 200)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      // An escape takes four characters and the terminator, such as \x0a for a newline.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    } else {
      text += c;
    }
  }
  if (name.size() > 200) text += "...";
  return text + "'";
}

const VersionListResource* VersionList::Find(std::string_view name) const {
  // A binary search, correct only while resources is sorted by name. lower_bound gives the first
  // name not less than the wanted one, which may be a different name or the end, hence the check
  // below.
  const auto it =
      std::lower_bound(resources.begin(), resources.end(), name,
                       [](const VersionListResource& r, std::string_view n) { return r.name < n; });
  return it != resources.end() && it->name == name ? &*it : nullptr;
}

// Returns the reason for refusal, or an empty string when the name is acceptable. The rules keep a
// name relative and inside Project/.
std::string CheckResourceName(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > MaxNameLength) return "the name is longer than 1024 bytes";
  if (name.find('\0') != std::string_view::npos) return "the name holds a NUL";
  if (name.find('\\') != std::string_view::npos) return "the name holds a backslash";
  // A colon in second place is refused as a drive letter, as in "C:/x".
  if (name.front() == '/' || (name.size() > 1 && name[1] == ':')) return "the name is absolute";
  std::size_t start = 0;
  // The <= lets a trailing slash be caught: for "Project/" (8 bytes) the second round starts at 8,
  // finds an empty part and refuses it. Without a trailing slash, start ends up at size + 1 and
  // the loop stops.
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, slash - start);
    if (part == "..") return "the name holds '..'";
    if (part.empty() || part == ".") return "the name has an empty or '.' part";
    start = slash + 1;
  }
  if (!name.starts_with("Project/")) return "the name is not under Project/";
  return {};
}

std::optional<std::string> WriteVersionListBody(const VersionList& list, std::string& error) {
  if (list.resources.size() > VersionList::MaxResources) {
    error = "the list has more than " + std::to_string(VersionList::MaxResources) + " resources";
    return std::nullopt;
  }
  std::string out(VersionList::Magic);
  PutU32(out, VersionList::FormatVersion);
  PutU32(out, static_cast<std::uint32_t>(list.internalResourceVersion));
  PutU32(out, static_cast<std::uint32_t>(list.resources.size()));
  for (std::size_t i = 0; i < list.resources.size(); ++i) {
    const VersionListResource& resource = list.resources[i];
    if (const std::string bad = CheckResourceName(resource.name); !bad.empty()) {
      error = "resource " + QuotedForLog(resource.name) + ": " + bad;
      return std::nullopt;
    }
    // Strictly less, so a repeated name fails as well as a misplaced one. The comparison is by
    // bytes: "Project/Z" comes before "Project/a".
    if (i > 0 && !(list.resources[i - 1].name < resource.name)) {
      error = "resource " + QuotedForLog(resource.name) + " is out of order or repeated";
      return std::nullopt;
    }
    // The cast loses nothing, since CheckResourceName has already limited the name to 1024 bytes.
    PutU16(out, static_cast<std::uint16_t>(resource.name.size()));
    out += resource.name;
    PutU64(out, resource.length);
    out.append(reinterpret_cast<const char*>(resource.hash.data()), resource.hash.size());
    PutU64(out, resource.zipLength);
    out.append(reinterpret_cast<const char*>(resource.zipHash.data()), resource.zipHash.size());
  }
  return out;
}

std::optional<VersionList> ReadVersionListBody(std::string_view body, std::string& error) {
  if (body.size() > VersionList::MaxPlainLength) {
    error = "the list is larger than " + std::to_string(VersionList::MaxPlainLength) + " bytes";
    return std::nullopt;
  }
  Reader reader(body);
  std::string_view magic;
  std::uint32_t format = 0;
  std::uint32_t count = 0;
  VersionList list;
  if (!reader.Bytes(4, magic) || magic != VersionList::Magic || !reader.Int(format)) {
    error = "not a version list";
    return std::nullopt;
  }
  // Checked before the other fields are read, since their layout depends on the format.
  if (format != VersionList::FormatVersion) {
    error = "the list has format version " + std::to_string(format) + ", this game reads " +
            std::to_string(VersionList::FormatVersion);
    return std::nullopt;
  }
  if (!reader.Int(list.internalResourceVersion) || !reader.Int(count)) {
    error = "the list's header is cut off";
    return std::nullopt;
  }
  // Each resource takes at least 2 + 8 + 32 + 8 + 32 bytes, so a count the rest cannot hold
  // is refused before anything is reserved for it.
  if (count > VersionList::MaxResources || count > reader.Left() / 82) {
    error = "the list claims " + std::to_string(count) + " resources, more than it can hold";
    return std::nullopt;
  }
  list.resources.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string where = "resource " + std::to_string(i + 1);
    std::uint16_t nameLength = 0;
    std::string_view name;
    VersionListResource resource;
    // The order of these reads is the file's layout and must match the writes in
    // WriteVersionListBody. The || chain stops at the first field that does not fit.
    if (!reader.Int(nameLength) || !reader.Bytes(nameLength, name) || !reader.Int(resource.length) ||
        !reader.Digest(resource.hash) || !reader.Int(resource.zipLength) ||
        !reader.Digest(resource.zipHash)) {
      error = where + " is cut off";
      return std::nullopt;
    }
    if (const std::string bad = CheckResourceName(name); !bad.empty()) {
      error = where + " (" + QuotedForLog(name) + ") is refused: " + bad;
      return std::nullopt;
    }
    // The limit covers the compressed length as well, so that neither the download nor the
    // inflated data can be announced with an arbitrary size.
    if (resource.length > VersionList::MaxResourceLength ||
        resource.zipLength > VersionList::MaxResourceLength) {
      error = where + " (" + QuotedForLog(name) + ") is larger than a resource may be";
      return std::nullopt;
    }
    // The same strict order as in the writer, checked again so that Find works on whatever list is
    // accepted here.
    if (!list.resources.empty() && !(list.resources.back().name < name)) {
      error = where + " (" + QuotedForLog(name) + ") is out of order or repeated";
      return std::nullopt;
    }
    // Until here name is a view into body; the list gets its own copy and can outlive the buffer.
    resource.name.assign(name);
    list.resources.push_back(std::move(resource));
  }
  // Leftover bytes mean that the count and the contents disagree, so the list is refused rather
  // than read in part.
  if (reader.Left() != 0) {
    error = "the list has " + std::to_string(reader.Left()) + " bytes after its last resource";
    return std::nullopt;
  }
  return list;
}

std::optional<std::string> SignVersionList(const VersionList& list, const SigningSecretKey& key,
                                           std::string& error) {
  std::optional<std::string> body = WriteVersionListBody(list, error);
  if (!body) return std::nullopt;
  const std::optional<Signature> signature = UpdateCrypto::Sign(*body, key, error);
  if (!signature) return std::nullopt;
  // The signature covers the whole body, header included, so changing the resource version or the
  // count invalidates it too.
  body->append(reinterpret_cast<const char*>(signature->data()), signature->size());
  return body;
}

std::optional<VersionList> OpenSignedVersionList(std::string_view plain, const SigningPublicKey& key,
                                                 std::string& error) {
  // At least 16 + 64 = 80 bytes. This also keeps the subtraction below from wrapping around.
  if (plain.size() < HeaderSize + SignatureSize) {
    error = "the list is too short to be signed";
    return std::nullopt;
  }
  const std::string_view body = plain.substr(0, plain.size() - SignatureSize);
  Signature signature{};
  std::memcpy(signature.data(), plain.data() + body.size(), SignatureSize);
  std::string why;
  if (!UpdateCrypto::Verify(body, signature, key, why)) {
    error = "the list is not signed by the update key (" + why + ")";
    return std::nullopt;
  }
  return ReadVersionListBody(body, error);
}

std::string ResourceUri(const VersionListResource& resource) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string uri;
  for (const char c : resource.name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes outside this set are percent-encoded one by one, so a UTF-8 character becomes several
    // escapes. The slash stays, which keeps the folder structure in the address.
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                       c == '/';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += Digits[byte >> 4];
      uri += Digits[byte & 0xf];
    }
  }
  // The first 8 bytes of the compressed digest add 16 hexadecimal digits: "Project/a b.txt"
  // becomes "Project/a%20b.txt.<16 digits>.z". Changed contents thus get a new address and do not
  // replace the file an older list refers to.
  return uri + "." + ToHex(resource.zipHash.data(), 8) + ".z";
}

std::string VersionListUri(std::uint32_t zipHashCode) {
  char name[32];
  // Padded to eight digits, so 0x1a2b gives "VersionList.00001a2b.z": 22 characters, which fit the
  // buffer with the terminator.
  std::snprintf(name, sizeof name, "VersionList.%08x.z", zipHashCode);
  return name;
}

}  // namespace appfw
