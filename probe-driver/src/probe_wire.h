// The probe server's wire protocol, shared by the library's client half and
// probe-server: request codes, message layouts, size limits and the byte order.
//
// One request, one reply, over one TCP connection. Every multi-byte field is
// a 32-bit little-endian word; the first byte of a request is its code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "probix/probe_usb_driver.h"

namespace probix_wire {

enum class Request : uint8_t {
  Reenumerate = 0,   // code, clear flag                   -> result
  DeviceCount = 1,   // code                               -> number of probes
  DeviceInfo = 2,    // code, index, 0, 0, size            -> status, TDeviceInfo2 of that size
  Open = 3,          // code, 0, 0, 0, probe id, flag, 0,0,0 -> status, server handle
  Close = 4,         // code, 0, 0, 0, server handle       -> status
  Command = 5,       // see the Command* offsets           -> status (+ data for reads)
  Version = 6,       // code, 1, 0, 0                      -> four words
  ClientCount = 7,   // code, 0, 0, 0, probe id            -> number of clients
};

constexpr uint8_t code(Request r) { return static_cast<uint8_t>(r); }

constexpr uint16_t kDefaultPort = 7184;
constexpr uint32_t kProtocolVersion = 1;

constexpr size_t kWordSize = 4;
// The client's buffers: every request fits the first, every reply the second.
constexpr size_t kMaxRequestSize = 2048;
constexpr size_t kMaxReplySize = 10240;

// Sizes of the requests that have a fixed size (all but Command).
constexpr size_t kReenumerateSize = 2;
constexpr size_t kDeviceCountSize = 1;
constexpr size_t kDeviceInfoSize = 8;
constexpr size_t kOpenSize = 12;
constexpr size_t kCloseSize = 8;
constexpr size_t kVersionSize = 4;
constexpr size_t kClientCountSize = 8;

// Field offsets. The word at offset 4 carries the probe id or server handle.
constexpr size_t kClearFlagAt = 1;    // Reenumerate
constexpr size_t kInfoIndexAt = 1;    // DeviceInfo
constexpr size_t kArgumentAt = 4;     // DeviceInfo size, Open/ClientCount probe id, Close/Command handle
constexpr size_t kOpenAccessAt = 8;   // Open: 1 asks for exclusive use
constexpr size_t kCommandCdbAt = 8;
constexpr size_t kCommandCdbSize = 16;
constexpr size_t kCommandAccessAt = 24;
constexpr size_t kCommandLengthAt = 28;
constexpr size_t kCommandHeaderSize = 32;  // write data follows the header

// Reply sizes: a status word, then what the request asked for.
constexpr size_t kStatusReplySize = kWordSize;
constexpr size_t kOpenReplySize = 2 * kWordSize;
constexpr size_t kVersionReplySize = 4 * kWordSize;

// A write carries at most this much data, a read asks for at most this much,
// so that neither message outgrows the buffers above.
constexpr uint32_t kMaxWriteData = 2015;
constexpr uint32_t kMaxReadData = kMaxReplySize - kWordSize;
constexpr uint32_t kMaxInfoSize = kMaxReplySize - kWordSize;
static_assert(kCommandHeaderSize + kMaxWriteData <= kMaxRequestSize, "a write fits the request buffer");

inline void put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

inline void append32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t w[kWordSize];
  put32(w, v);
  out.insert(out.end(), w, w + kWordSize);
}

inline uint32_t get32(const uint8_t* p) {
  return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Size of the request at the front of `p` (n bytes available): 0 while more
// bytes are needed to tell, -1 when it is not a valid request. The stream
// cannot be resynchronised after an invalid one.
inline long request_size(const uint8_t* p, size_t n) {
  if (n == 0) return 0;
  switch (static_cast<Request>(p[0])) {
    case Request::Reenumerate: return kReenumerateSize;
    case Request::DeviceCount: return kDeviceCountSize;
    case Request::DeviceInfo: return kDeviceInfoSize;
    case Request::Open: return kOpenSize;
    case Request::Close: return kCloseSize;
    case Request::Version: return kVersionSize;
    case Request::ClientCount: return kClientCountSize;
    case Request::Command: {
      if (n < kCommandHeaderSize) return 0;
      const uint32_t length = get32(p + kCommandLengthAt);
      if (p[kCommandAccessAt] == PROBIX_ACCESS_WRITE)
        return length > kMaxWriteData ? -1 : long(kCommandHeaderSize + length);
      return length > kMaxReadData ? -1 : long(kCommandHeaderSize);
    }
  }
  return -1;
}

}  // namespace probix_wire
