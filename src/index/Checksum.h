#pragma once
// A fast 64-bit checksum of bytes for the sections of the index file: four
// multiply-rotate lanes over 32-byte stripes, then a final mix. It finds
// accidental damage (bit flips, torn writes), not deliberate forgery.
// Cost: several GB/s; the same answer on every machine (words are read
// little-endian). Threads: pure function.

#include <cstdint>
#include <string_view>

namespace zelk {

uint64_t Checksum64(std::string_view Bytes);

}  // namespace zelk
