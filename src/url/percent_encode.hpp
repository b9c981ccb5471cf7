#pragma once
// Byte-level percent-encoding for the parser. Internal to the URL library.

#include <string>

#include "url/url.hpp"

namespace corvella_shell::url::detail {

// Whether the byte belongs to `set`. Bytes of multi-byte UTF-8 sequences (0x80
// and above) belong to every set, so encoding valid UTF-8 byte by byte is the
// same as UTF-8 percent-encoding its code points.
bool in_encode_set(unsigned char byte, PercentEncodeSet set);

// Appends `byte`, percent-encoded when it is in `set`.
void append_percent_encoded(std::string& out, unsigned char byte, PercentEncodeSet set);

}  // namespace corvella_shell::url::detail
