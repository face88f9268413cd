// CRC-32 (the polynomial of zip and Ethernet), with which a run knows a kept copy again before
// it puts it back: a copy that has changed by a single byte since it was made is not put back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace torva::installation {

namespace crc32_detail {
constexpr std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();
} // namespace crc32_detail

// Goes on from `crc` (0 for the first block) over `count` more bytes.
inline std::uint32_t crc32(std::uint32_t crc, const void *bytes, std::size_t count) {
    const auto *p = static_cast<const unsigned char *>(bytes);
    crc = ~crc;
    for (std::size_t i = 0; i < count; ++i)
        crc = crc32_detail::table[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

} // namespace torva::installation
