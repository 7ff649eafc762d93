/*
 * Writes and reads a package that holds many files behind a checked index. Open loads the header
 * and index and leaves the contents on disk; Read then fetches one entry by its offset and checks
 * its CRC. Build makes the same layout in memory, and PackAssetsFolder feeds it from disk, so a
 * change to the field order in Build needs the same change in ReadHeader and ReadEntries.
 * PackAssetSource sits on top and sends each path either to the package or to the loose files. The
 * const methods leave the entry table as Open filled it, which lets several threads share one
 * package.
 */
#include "appfw/resource/PackFile.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <system_error>
#include <utility>

#include "engine/platform/FileReplace.h"

namespace appfw {

namespace fs = std::filesystem;

namespace {

// An entry's size without its path: path length, offset, size and CRC, 22 bytes. With a 9-byte
// path an entry takes 31.
constexpr std::size_t EntryFixedSize = 2 + 8 + 8 + 4;

std::uint32_t Crc32(std::string_view data) {
  // With a null buffer zlib returns its starting value, so empty data ends with a CRC of 0.
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes the length as a 32-bit count; feed large data in pieces.
  while (!data.empty()) {
    const std::size_t piece = std::min<std::size_t>(data.size(), 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(piece));
    data.remove_prefix(piece);
  }
  return static_cast<std::uint32_t>(crc);
}

void PutUint(std::string& out, std::uint64_t value, int bytes) {
  // Lowest byte first whatever the machine's own order: 0x0102 in two bytes is written as 02, 01.
  // Higher bytes that do not fit are dropped silently, so callers must check the range first.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
}

// Reads little-endian integers from a bounded buffer; every read checks the bound first.
class Cursor {
 public:
  explicit Cursor(std::string_view data) : m_data(data) {}
  bool Uint(std::uint64_t& value, int bytes) {
    // m_pos never passes the end, so this subtraction cannot wrap. A failed read leaves the value
    // and the position as they were.
    if (m_data.size() - m_pos < static_cast<std::size_t>(bytes)) return false;
    value = 0;
    for (int i = 0; i < bytes; ++i) {
      // The unsigned char cast keeps bytes from 0x80 up from being sign-extended, and the widening
      // to 64 bits comes before the shift, which can reach 56.
      value |= std::uint64_t{static_cast<unsigned char>(m_data[m_pos + static_cast<std::size_t>(i)])}
               << (8 * i);
    }
    m_pos += static_cast<std::size_t>(bytes);
    return true;
  }
  bool Text(std::string& value, std::size_t length) {
    // substr would quietly shorten a length that runs past the end, so it has to be refused here.
    if (m_data.size() - m_pos < length) return false;
    value.assign(m_data.substr(m_pos, length));
    m_pos += length;
    return true;
  }
  std::size_t Position() const { return m_pos; }

 private:
  std::string_view m_data;
  std::size_t m_pos = 0;
};

bool ReadExactly(std::ifstream& in, std::uint64_t offset, std::string& out, std::uint64_t size) {
  if (size > std::numeric_limits<std::size_t>::max()) return false;
  in.seekg(static_cast<std::streamoff>(offset));
  if (!in) return false;
  out.resize(static_cast<std::size_t>(size));
  if (size == 0) return true;
  in.read(out.data(), static_cast<std::streamsize>(size));
  // Fewer bytes than asked for, as when the file was cut short after it was opened, count as a
  // failure.
  return in.gcount() == static_cast<std::streamsize>(size);
}

}  // namespace

std::string PackFile::CheckEntryPath(std::string_view path) {
  if (path.empty()) return "the path is empty";
  if (path.size() > 0xffffu) return "the path is longer than 65535 bytes";
  if (path.front() == '/') return "the path is absolute";
  if (path.find('\\') != std::string_view::npos) return "the path holds a backslash";
  std::size_t start = 0;
  // The loop also runs with start equal to the size, to catch a trailing slash: "Project/" leaves
  // an empty part at position 8 and is refused. With no slash left, the part runs to the end and
  // start moves past it, which ends the loop.
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return "the path has an empty, '.' or '..' part";
    start = slash + 1;
  }
  return {};
}

namespace {

// What the header says: the format version checked, the index's size checked against the file.
struct PackHeader {
  std::uint64_t count = 0;
  std::uint64_t indexSize = 0;
};

bool ReadHeader(std::ifstream& in, std::uint64_t fileSize, const std::string& name, PackHeader& header,
                std::string& error) {
  std::string bytes;
  // The size test also keeps the subtraction of HeaderSize from fileSize further down from
  // wrapping.
  if (fileSize < PackFile::HeaderSize || !ReadExactly(in, 0, bytes, PackFile::HeaderSize)) {
    error = name + ": too short for a package header";
    return false;
  }
  if (std::string_view(bytes).substr(0, PackFile::Magic.size()) != PackFile::Magic) {
    error = name + ": not a resource package (bad magic)";
    return false;
  }
  Cursor head(std::string_view(bytes).substr(PackFile::Magic.size()));
  std::uint64_t version = 0;
  // The results can be ignored: the 16 bytes read above hold the 4 of the magic and exactly these
  // three fields.
  head.Uint(version, 4);
  head.Uint(header.count, 4);
  head.Uint(header.indexSize, 4);
  if (version != PackFile::FormatVersion) {
    error = name + ": package format version " + std::to_string(version) + ", expected " +
            std::to_string(PackFile::FormatVersion);
    return false;
  }
  if (header.indexSize > fileSize - PackFile::HeaderSize) {
    error =
        name + ": the index (" + std::to_string(header.indexSize) + " bytes) runs past the end of the file";
    return false;
  }
  // Bounds the count before ReadEntries reserves memory for it. An index of 100 bytes has room for
  // at most 100 / 22 = 4 entries, so a count of 5 is refused.
  if (header.count > header.indexSize / EntryFixedSize) {
    error = name + ": " + std::to_string(header.count) + " entries cannot fit an index of " +
            std::to_string(header.indexSize) + " bytes";
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<PackFile> PackFile::Open(const fs::path& file, std::string& error) {
  const std::string name = file.string();
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = "no package file at " + name;
    return nullptr;
  }
  const std::uintmax_t fileSize = fs::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  // ec holds the outcome of file_size, which returns the largest possible value on failure. Used
  // as a size, that value would make the later bounds checks meaningless.
  if (ec || !in) {
    error = name + ": cannot be read";
    return nullptr;
  }
  PackHeader header;
  if (!ReadHeader(in, fileSize, name, header, error)) return nullptr;
  std::string index;
  if (!ReadExactly(in, HeaderSize, index, header.indexSize)) {
    error = name + ": the index cannot be read";
    return nullptr;
  }
  auto pack = std::shared_ptr<PackFile>(new PackFile());
  // Set before ReadEntries, which takes the name in its messages from m_file.
  pack->m_file = file;
  if (!pack->ReadEntries(index, header.count, HeaderSize + header.indexSize, fileSize, error)) return nullptr;
  return pack;
}

bool PackFile::ReadEntries(std::string_view index, std::uint64_t count, std::uint64_t dataStart,
                           std::uint64_t fileSize, std::string& error) {
  const std::string name = m_file.string();
  m_entries.reserve(static_cast<std::size_t>(count));
  Cursor cursor(index);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::string where = name + ": index entry " + std::to_string(i);
    PackEntry entry;
    std::uint64_t pathLength = 0;
    std::uint64_t crc = 0;
    // The reads stop at the first that fails, and their order is the order in which Build writes
    // the fields.
    if (!cursor.Uint(pathLength, 2) || !cursor.Text(entry.path, static_cast<std::size_t>(pathLength)) ||
        !cursor.Uint(entry.offset, 8) || !cursor.Uint(entry.size, 8) || !cursor.Uint(crc, 4)) {
      error = where + " is truncated";
      return false;
    }
    entry.crc = static_cast<std::uint32_t>(crc);
    if (const std::string bad = CheckEntryPath(entry.path); !bad.empty()) {
      error = where + " ('" + entry.path + "'): " + bad;
      return false;
    }
    // Comparing size with what is left after offset avoids a sum that could wrap; the test before
    // it makes the subtraction valid. In a file of 1000 bytes, offset 900 allows a size of up to
    // 100. An empty entry may start right at the end.
    if (entry.offset < dataStart || entry.offset > fileSize || entry.size > fileSize - entry.offset) {
      error = where + " ('" + entry.path + "') lies outside the file's data";
      return false;
    }
    // The map stores the position that the push_back below will fill, so this must come first,
    // while entry still holds its path.
    if (!m_byPath.emplace(entry.path, m_entries.size()).second) {
      error = where + " ('" + entry.path + "') repeats an earlier entry";
      return false;
    }
    m_entries.push_back(std::move(entry));
  }
  // Bytes left over mean that the count and the index size disagree, so the index is refused as a
  // whole.
  if (cursor.Position() != index.size()) {
    error = name + ": the index has " + std::to_string(index.size() - cursor.Position()) +
            " bytes past its last entry";
    return false;
  }
  return true;
}

bool PackFile::Contains(std::string_view entryPath) const {
  return m_byPath.find(entryPath) != m_byPath.end();
}

std::optional<std::string> PackFile::Read(std::string_view entryPath, std::string& error) const {
  const auto it = m_byPath.find(entryPath);
  if (it == m_byPath.end()) {
    error = "no entry '" + std::string(entryPath) + "' in " + m_file.string();
    return std::nullopt;
  }
  const PackEntry& entry = m_entries[it->second];
  // A stream per read: readers on several threads never share a file position.
  std::ifstream in(m_file, std::ios::binary);
  std::string data;
  if (!in || !ReadExactly(in, entry.offset, data, entry.size)) {
    error = "entry '" + entry.path + "' of " + m_file.string() + " cannot be read";
    return std::nullopt;
  }
  // Open does not look at the contents, so damage to them first shows here.
  if (Crc32(data) != entry.crc) {
    error = "entry '" + entry.path + "' of " + m_file.string() + " is damaged (CRC mismatch)";
    return std::nullopt;
  }
  return data;
}

std::optional<std::string> PackFile::Build(const std::vector<PackInput>& inputs, std::string& error) {
  // The views point into the paths of inputs, which stay unchanged for the whole call.
  std::set<std::string_view> seen;
  std::uint64_t indexSize = 0;
  for (const PackInput& input : inputs) {
    if (const std::string bad = CheckEntryPath(input.path); !bad.empty()) {
      error = "cannot pack '" + input.path + "': " + bad;
      return std::nullopt;
    }
    if (!seen.insert(input.path).second) {
      error = "cannot pack '" + input.path + "' twice";
      return std::nullopt;
    }
    // The index size must be known before anything is written, because the contents start after
    // the index and their offsets are stored in it.
    indexSize += EntryFixedSize + input.path.size();
  }
  // Both numbers are stored in four bytes, and PutUint would cut off a larger one.
  if (inputs.size() > 0xffffffffu || indexSize > 0xffffffffu) {
    error = "too many files for one package";
    return std::nullopt;
  }
  std::string out(Magic);
  PutUint(out, FormatVersion, 4);
  PutUint(out, inputs.size(), 4);
  PutUint(out, indexSize, 4);
  // Two files with 9-byte paths make an index of 62 bytes, so the first contents start at 16 + 62
  // = 78. If they are 5 bytes long, the second start at 83.
  std::uint64_t offset = HeaderSize + indexSize;
  for (const PackInput& input : inputs) {
    PutUint(out, input.path.size(), 2);
    out += input.path;
    PutUint(out, offset, 8);
    PutUint(out, input.data.size(), 8);
    PutUint(out, Crc32(input.data), 4);
    offset += input.data.size();
  }
  // Must follow the same order as the loop above, or the stored offsets point at the wrong
  // contents.
  for (const PackInput& input : inputs) out += input.data;
  return out;
}

std::optional<std::size_t> PackAssetsFolder(const fs::path& assetsDir, const fs::path& outFile,
                                            std::string& error) {
  const fs::path project = assetsDir / "Project";
  std::error_code ec;
  if (!fs::is_directory(project, ec)) {
    error = "no folder " + project.string() + " to pack";
    return std::nullopt;
  }
  std::vector<fs::path> files;
  // Passing ec makes listing errors end the loop instead of throwing. The loop ends the same way
  // when the listing is complete, so ec is checked after it.
  for (fs::recursive_directory_iterator it(project, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) {
    error = "cannot list " + project.string() + ": " + ec.message();
    return std::nullopt;
  }
  std::vector<PackInput> inputs;
  inputs.reserve(files.size());
  for (const fs::path& file : files) {
    std::string readError;
    std::optional<std::string> data = engine::ReadLooseFile(file, readError);
    if (!data) {
      error = "cannot pack " + file.string() + ": " + readError;
      return std::nullopt;
    }
    // Relative to the assets folder, so the path keeps its "Project/" prefix. generic_string gives
    // '/' separators on Windows too, where CheckEntryPath would refuse backslashes.
    inputs.push_back({file.lexically_relative(assetsDir).generic_string(), std::move(*data)});
  }
  // The same folder always gives the same bytes, whatever order the file system lists it in.
  std::sort(inputs.begin(), inputs.end(),
            [](const PackInput& a, const PackInput& b) { return a.path < b.path; });
  std::string buildError;
  std::optional<std::string> bytes = PackFile::Build(inputs, buildError);
  if (!bytes) {
    error = project.string() + ": " + buildError;
    return std::nullopt;
  }
  // Nothing is written until listing, reading and building have all succeeded; until then the
  // whole package is held in memory.
  if (const engine::FileReplaceResult written = engine::ReplaceFile(outFile, *bytes); !written) {
    error = written.what + ": " + written.error.message();
    return std::nullopt;
  }
  return inputs.size();
}

// The pack must not be null: Read, Exists and Pack use it without a check. The root is resolved in
// the same way as the files in ProjectEntryOf, since the two are compared as text.
PackAssetSource::PackAssetSource(const fs::path& assetsDir, std::shared_ptr<const PackFile> pack)
    : m_pack(std::move(pack)) {
  std::error_code ec;
  m_root = fs::weakly_canonical(assetsDir, ec);
  if (ec) m_root = assetsDir.lexically_normal();
}

std::optional<std::string> ProjectEntryOf(const fs::path& root, const fs::path& file) {
  std::error_code ec;
  // The weak form accepts a path that does not exist on disk, which is normal for a file that is
  // only in the package.
  fs::path full = fs::weakly_canonical(file, ec);
  if (ec) full = file.lexically_normal();
  const std::string relative = full.lexically_relative(root).generic_string();
  // With root /game/assets, /game/assets/Project/a.txt gives "Project/a.txt", while /game/save/x
  // gives "../save/x" and is turned down. The slash in the prefix keeps out a sibling such as
  // "ProjectOld" and the folder itself.
  if (!relative.starts_with("Project/")) return std::nullopt;
  return relative;
}

std::optional<std::string> PackAssetSource::Read(const fs::path& file, std::string& error) {
  const std::optional<std::string> entry = ProjectEntryOf(m_root, file);
  if (!entry) return engine::ReadLooseFile(file, error);
  // PackFile::Read would refuse a missing entry too; checking first lets the error name the path
  // that the caller asked for.
  if (!m_pack->Contains(*entry)) {
    error = "no such file (" + file.string() + ", not in " + m_pack->File().filename().string() + ")";
    return std::nullopt;
  }
  return m_pack->Read(*entry, error);
}

// Chooses between package and loose files just as Read does, and the two must stay in step. Only
// the index is consulted, so an entry with damaged contents still exists here and fails in Read.
bool PackAssetSource::Exists(const fs::path& file) {
  const std::optional<std::string> entry = ProjectEntryOf(m_root, file);
  if (!entry) return engine::LooseFileExists(file);
  return m_pack->Contains(*entry);
}

}  // namespace appfw
