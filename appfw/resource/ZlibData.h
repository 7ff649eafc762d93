#pragma once

// Whole-buffer zlib compression for the resource update: resources and version lists travel
// compressed, and each side knows the exact length the data must inflate to.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace appfw {

// The zlib stream (RFC 1950) of `data` at the best compression.
std::string Deflate(std::string_view data);
// The data of the zlib stream `zipped`, which must inflate to exactly `expectedLength` bytes and
// end there; nothing with `error` otherwise. Never inflates more than `expectedLength` + 1 bytes,
// so a hostile stream cannot make it allocate more than it was told to expect.
std::optional<std::string> Inflate(std::string_view zipped, std::uint64_t expectedLength, std::string& error);
// The CRC-32 of `data`, as the version information's hash codes carry it.
std::uint32_t Crc32(std::string_view data);

}  // namespace appfw
