/*
 * Wraps zlib for buffers that are wholly in memory: one call compresses, one decompresses against
 * a length known beforehand, and one computes a checksum. The two stream functions each set up
 * their own z_stream, run it to the end in a single step and release it, so no state is shared
 * between calls.
 */
#include "appfw/resource/ZlibData.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace appfw {

namespace {

// zlib declares its input pointer without const by default; it only reads through it, so casting
// the const away changes nothing in `data`.
Bytef* In(std::string_view data) {
  return reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
}

}  // namespace

std::string Deflate(std::string_view data) {
  z_stream stream{};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = In(data);
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // A single Z_FINISH call is enough because deflateBound sized the output for the worst case;
  // total_out then gives the real length to cut to.
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::optional<std::string> Inflate(std::string_view zipped, std::uint64_t expectedLength,
                                   std::string& error) {
  // Strictly below the uInt maximum, so that expectedLength + 1 still fits avail_out.
  if (expectedLength >= std::numeric_limits<uInt>::max() ||
      zipped.size() >= std::numeric_limits<uInt>::max()) {
    error = "the data is too large to inflate";
    return std::nullopt;
  }
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    error = "the inflater could not be set up";
    return std::nullopt;
  }
  // One byte more than expected, so that a longer stream shows as longer instead of as cut off.
  std::string out(static_cast<std::size_t>(expectedLength) + 1, '\0');
  stream.next_in = In(zipped);
  stream.avail_in = static_cast<uInt>(zipped.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  const uLong produced = stream.total_out;
  const uInt unread = stream.avail_in;
  inflateEnd(&stream);
  if (status != Z_STREAM_END) {
    // With 10 bytes expected the buffer holds 11: a stream of 12 or more fills it without reaching
    // its end and lands here, while one of exactly 11 ends properly and is caught by the length
    // check below.
    if (produced > expectedLength) {
      error = "the data inflates to more than " + std::to_string(expectedLength) + " bytes";
    } else {
      error = "the data is not a complete zlib stream";
    }
    return std::nullopt;
  }
  if (produced != expectedLength) {
    error =
        "the data inflates to " + std::to_string(produced) + " bytes, not " + std::to_string(expectedLength);
    return std::nullopt;
  }
  if (unread != 0) {
    error = "the data has " + std::to_string(unread) + " bytes after its zlib stream";
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(expectedLength));
  return out;
}

std::uint32_t Crc32(std::string_view data) {
  // The starting value for zlib's running checksum; empty data skips the loop and returns it
  // unchanged.
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt; feed a larger buffer in pieces.
  while (!data.empty()) {
    const std::size_t piece = std::min<std::size_t>(data.size(), std::numeric_limits<uInt>::max());
    crc = crc32(crc, In(data), static_cast<uInt>(piece));
    data.remove_prefix(piece);
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace appfw
