// probe-server under load: many idle, stalled or non-reading connections,
// requests split or run together on the wire, and malformed ones. The server
// runs in a child process over probe models on the USB testbed; raw sockets play the
// hostile clients, forked processes using the library the well-behaved ones.
#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "check.h"
#include "probe_ids.h"
#include "probe_request.h"
#include "probe_wire.h"
#include "probix/probe_usb_driver.h"
#include "tcp_helpers.h"

using namespace tcptest;
using probix_wire::code;
using probix_wire::Request;

namespace {

const Bytes kCountRequest{code(Request::DeviceCount)};

// A read of `length` bytes through server handle `handle`.
Bytes read_request(uint32_t handle, uint8_t op, uint32_t length) {
  Bytes rq(probix_wire::kCommandHeaderSize, 0);
  rq[0] = code(Request::Command);
  probix_wire::put32(rq.data() + probix_wire::kArgumentAt, handle);
  rq[probix_wire::kCommandCdbAt] = op;
  rq[probix_wire::kCommandAccessAt] = PROBIX_ACCESS_READ;
  probix_wire::put32(rq.data() + probix_wire::kCommandLengthAt, length);
  return rq;
}

bool send_all(int fd, const Bytes& b) { return send(fd, b.data(), b.size(), MSG_NOSIGNAL) == ssize_t(b.size()); }

// One round trip of the probe count on a raw connection; true when the
// server answered with the testbed's three entries.
bool count_round_trip(int fd) {
  if (!send_all(fd, kCountRequest)) return false;
  Bytes r = read_n(fd, 4, 10000);
  return r.size() == 4 && get32(r.data()) == 3;
}

// True once the server has closed `fd` (end of stream or reset).
bool closed_by_peer(int fd) {
  uint8_t scratch[64];
  ssize_t n = recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// What a tool does through the library: connect, list, open, a few reads
// checked against the simulated firmware's pattern, close.
bool library_session(int port, uint8_t op) {
  if (Probix_ReenumerateTcp(2, 0, (":" + std::to_string(port)).c_str(), 0) != PROBE_OK) return false;
  if (Probix_GetNbDevices(2) != 3) return false;
  TDeviceInfo2 info{};
  if (Probix_GetDeviceInfo2(2, 0, &info, sizeof info) != PROBE_OK) return false;
  if (Probix_OpenDeviceTcp(2, info.reserved, 0) != PROBE_OK) return false;
  for (int i = 0; i < 5; ++i) {
    uint8_t data[256] = {};
    TDeviceRequest rq = request(PROBIX_ACCESS_READ, op, data, sizeof data);
    if (Probix_SendCommandTcp(info.reserved, &rq, 0) != PROBE_OK) return false;
    for (int k = 0; k < 256; ++k)
      if (data[k] != uint8_t(op ^ k)) return false;
  }
  return Probix_CloseDeviceTcp(info.reserved, 0) == PROBE_OK;
}

// Runs `n` library sessions at once, each in its own process (the library
// holds one connection per process); returns how many succeeded.
int concurrent_sessions(int port, int n) {
  std::vector<pid_t> children;
  for (int i = 0; i < n; ++i) {
    pid_t pid = fork();
    if (pid == 0) _exit(library_session(port, uint8_t(0x30 + i)) ? 0 : 1);
    children.push_back(pid);
  }
  int ok = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (pid_t pid : children) {
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ok += WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

}  // namespace

TEST(idle_and_stalled_connections_do_not_starve_clients) {
  ServerProcess server(sim_devices());
  CHECK(server.port() > 0);
  // Three hundred connections that send nothing, or the first byte of a
  // command and then nothing, are all still open while the tools work.
  std::vector<int> idle;
  for (int i = 0; i < 300; ++i) {
    int fd = connect_loopback(server.port());
    if (!CHECK(fd >= 0)) break;
    if (i % 2) send_all(fd, Bytes{code(Request::Command)});
    idle.push_back(fd);
  }
  int raw = connect_loopback(server.port());
  CHECK(count_round_trip(raw));
  CHECK_EQ(concurrent_sessions(server.port(), 5), 5);
  CHECK(count_round_trip(raw));
  close(raw);
  for (int fd : idle) close(fd);
}

TEST(stalled_requests_are_dropped_and_held_connections_kept) {
  // A short timeout, and few enough descriptors that most connections wait
  // in the backlog until stalled ones are dropped.
  ServerProcess server(sim_devices(), {"--request-timeout", "300"}, 64);
  CHECK(server.port() > 0);
  // A connection held open between complete requests, as the library holds it.
  int held = connect_loopback(server.port());
  CHECK(count_round_trip(held));

  // One client trickles a command byte by byte, far slower than the timeout.
  int trickle = connect_loopback(server.port());
  std::vector<int> stalled;
  for (int i = 0; i < 200; ++i) {
    int fd = connect_loopback(server.port());
    if (!CHECK(fd >= 0)) break;
    if (i % 2) send_all(fd, Bytes{code(Request::DeviceInfo)});  // needs 8 bytes
    stalled.push_back(fd);
  }
  const Bytes command = read_request(1, 0x42, 4);
  size_t trickled = 0;
  bool trickleDropped = false;
  auto nextByte = std::chrono::steady_clock::now();
  std::vector<bool> dropped(stalled.size(), false);
  size_t droppedCount = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while ((droppedCount < stalled.size() || !trickleDropped) && std::chrono::steady_clock::now() < deadline) {
    std::vector<pollfd> fds;
    for (size_t i = 0; i < stalled.size(); ++i)
      if (!dropped[i]) fds.push_back({stalled[i], POLLIN, 0});
    poll(fds.data(), fds.size(), 50);
    for (size_t i = 0; i < stalled.size(); ++i)
      if (!dropped[i] && closed_by_peer(stalled[i])) {
        dropped[i] = true;
        ++droppedCount;
      }
    if (!trickleDropped) {
      trickleDropped = closed_by_peer(trickle);
      // The last byte is never sent: only the server's clock can end this.
      if (!trickleDropped && trickled + 1 < command.size() && std::chrono::steady_clock::now() >= nextByte) {
        send(trickle, &command[trickled++], 1, MSG_NOSIGNAL);
        nextByte += std::chrono::milliseconds(100);
      }
    }
  }
  CHECK_EQ(droppedCount, stalled.size());
  CHECK(trickleDropped);
  // Timed from the request's first byte, not its latest one.
  CHECK(trickled + 1 < command.size());

  // The held connection outlived them all, and new clients get in.
  CHECK(!closed_by_peer(held));
  CHECK(count_round_trip(held));
  CHECK_EQ(concurrent_sessions(server.port(), 3), 3);
  close(held);
  close(trickle);
  for (int fd : stalled) close(fd);
}

TEST(unread_replies_do_not_grow_the_server) {
  ServerProcess server(sim_devices());
  CHECK(server.port() > 0);
  int other = connect_loopback(server.port());
  CHECK(count_round_trip(other));
  const long before = server.rss_kb();
  CHECK(before > 0);

  // Ten thousand of the largest reads (through a handle it never opened, so
  // each answers a status and 10236 zero bytes), sent as fast as the server
  // takes them, and no reply read.
  constexpr int kRequests = 10000;
  constexpr uint32_t kLength = probix_wire::kMaxReadData;
  const Bytes one = read_request(77, 0x10, kLength);
  Bytes all;
  for (int i = 0; i < kRequests; ++i) all.insert(all.end(), one.begin(), one.end());
  int hostile = connect_loopback(server.port());
  fcntl(hostile, F_SETFL, fcntl(hostile, F_GETFL) | O_NONBLOCK);
  size_t sent = 0;
  while (sent < all.size()) {
    ssize_t n = send(hostile, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += size_t(n);
      continue;
    }
    pollfd p{hostile, POLLOUT, 0};
    if (poll(&p, 1, 1000) <= 0) break;  // the server stopped taking them
  }
  CHECK(sent >= 100 * one.size());

  // Each round trip of another client takes at least one turn of the
  // server's loop, and each turn would handle at least one of the hostile
  // requests were the server still reading them: as many round trips as
  // requests give it every chance to queue all their replies.
  int served = 0;
  for (int i = 0; i < kRequests; ++i) served += count_round_trip(other);
  CHECK_EQ(served, kRequests);
  const long after = server.rss_kb();
  std::printf("  server VmRSS %ld kB before, %ld kB after %zu unread read requests\n", before, after,
              sent / one.size());
  CHECK(after - before < 16 * 1024);

  // Nothing was lost: reading now gets one whole reply per request sent
  // (a request cut off by the full buffers is finished first).
  const size_t requests = (sent + one.size() - 1) / one.size();
  const size_t replySize = probix_wire::kStatusReplySize + kLength;
  const size_t expected = requests * replySize;
  size_t got = 0;
  bool wellFormed = true;
  std::vector<uint8_t> reply(replySize);
  size_t inReply = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (got < expected && std::chrono::steady_clock::now() < deadline) {
    if (sent < requests * one.size()) {
      ssize_t n = send(hostile, all.data() + sent, requests * one.size() - sent, MSG_NOSIGNAL);
      if (n > 0) sent += size_t(n);
    }
    pollfd p{hostile, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    ssize_t n = recv(hostile, reply.data() + inReply, replySize - inReply, 0);
    if (n <= 0) break;
    got += size_t(n);
    inReply += size_t(n);
    if (inReply == replySize) {
      wellFormed &= get32(reply.data()) == PROBE_BAD_PARAMETER &&
                    std::all_of(reply.begin() + 4, reply.end(), [](uint8_t b) { return b == 0; });
      inReply = 0;
    }
  }
  CHECK_EQ(got, expected);
  CHECK(wellFormed);
  close(hostile);
  close(other);
}

TEST(requests_split_or_run_together_are_all_answered) {
  ServerProcess server(sim_devices());
  int fd = connect_loopback(server.port());
  // Open the plain probe, then a read, a count and a version request, sent
  // one byte at a time and then all in one piece.
  Bytes info{code(Request::DeviceInfo), 0, 0, 0};
  info = cat(info, word(sizeof(TDeviceInfo2)));
  send_all(fd, info);
  Bytes infoReply = read_n(fd, 4 + sizeof(TDeviceInfo2), 5000);
  if (!CHECK_EQ(infoReply.size(), size_t(4 + sizeof(TDeviceInfo2)))) return;
  const uint32_t probeId = get32(infoReply.data() + 4);
  Bytes open{code(Request::Open), 0, 0, 0};
  open = cat(cat(open, word(probeId)), Bytes{0, 0, 0, 0});
  send_all(fd, open);
  Bytes openReply = read_n(fd, 8, 5000);
  if (!CHECK_EQ(openReply.size(), size_t(8))) return;
  const uint32_t handle = get32(openReply.data() + 4);

  const Bytes batch = cat(cat(read_request(handle, 0x21, 40), kCountRequest), Bytes{code(Request::Version), 1, 0, 0});
  Bytes expected = word(PROBE_OK);
  for (int k = 0; k < 40; ++k) expected.push_back(uint8_t(0x21 ^ k));
  expected = cat(cat(expected, word(3)), word(probix_wire::kProtocolVersion));
  for (bool bytewise : {true, false}) {
    if (bytewise) {
      for (uint8_t b : batch) send_all(fd, Bytes{b});
    } else {
      send_all(fd, batch);
    }
    Bytes got = read_n(fd, expected.size() + 12, 5000);  // the version's other three words
    CHECK(got.size() == expected.size() + 12 && std::equal(expected.begin(), expected.end(), got.begin()));
  }
  close(fd);

  // A request that cannot be framed ends its connection, and only that one.
  Bytes tooLongWrite = read_request(1, 0, probix_wire::kMaxWriteData + 1);
  tooLongWrite[probix_wire::kCommandAccessAt] = PROBIX_ACCESS_WRITE;
  const Bytes cases[] = {Bytes{9}, Bytes{0xFF, 0, 0, 0},  // no such code
                         tooLongWrite, read_request(1, 0, probix_wire::kMaxReadData + 1)};
  int bystander = connect_loopback(server.port());
  for (const Bytes& rq : cases) {
    int c = connect_loopback(server.port());
    send_all(c, rq);
    CHECK(read_n(c, 1, 5000).empty());
    CHECK(closed_by_peer(c));
    close(c);
  }
  CHECK(count_round_trip(bystander));
  close(bystander);
}

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  return check::run(argc, argv);
}
