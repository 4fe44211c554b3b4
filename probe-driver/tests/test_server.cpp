// probe-server under load: many idle, stalled or non-reading connections,
// requests split or run together on the wire, and malformed ones; the users
// it serves and the connections it keeps at its limits. The server runs in a
// child process over probe models on the USB testbed; raw sockets play the
// hostile clients, forked processes using the library the well-behaved ones.
#include <fcntl.h>
#include <grp.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "check.h"
#include "peer_uid.h"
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

// Opens the first listed probe on a raw connection (not exclusively); its
// server handle, or 0.
uint32_t open_first_probe(int fd) {
  Bytes info = cat(Bytes{code(Request::DeviceInfo), 0, 0, 0}, word(sizeof(TDeviceInfo2)));
  if (!send_all(fd, info)) return 0;
  Bytes infoReply = read_n(fd, 4 + sizeof(TDeviceInfo2), 5000);
  if (infoReply.size() != 4 + sizeof(TDeviceInfo2) || get32(infoReply.data()) != PROBE_OK) return 0;
  const Bytes open = cat(cat(Bytes{code(Request::Open), 0, 0, 0}, word(get32(infoReply.data() + 4))), Bytes{0, 0, 0, 0});
  if (!send_all(fd, open)) return 0;
  Bytes openReply = read_n(fd, 8, 5000);
  return openReply.size() == 8 && get32(openReply.data()) == PROBE_OK ? get32(openReply.data() + 4) : 0;
}

// A read through `handle` answered with the simulated firmware's pattern.
bool probe_read(int fd, uint32_t handle, uint8_t op) {
  if (!send_all(fd, read_request(handle, op, 16))) return false;
  Bytes r = read_n(fd, 4 + 16, 5000);
  if (r.size() != 4 + 16 || get32(r.data()) != PROBE_OK) return false;
  for (int k = 0; k < 16; ++k)
    if (r[4 + size_t(k)] != uint8_t(op ^ k)) return false;
  return true;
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
  // Room for all of them, so that they stay connected.
  ServerProcess server(sim_devices(), {"--max-connections-per-user", "1000"});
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
  // A short timeout, and room for every connection: only the clock drops them.
  ServerProcess server(sim_devices(), {"--request-timeout", "300", "--max-connections-per-user", "1000"});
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
  const uint32_t handle = open_first_probe(fd);
  if (!CHECK(handle != 0)) return;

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

TEST(descriptor_limit_drops_idle_connections_first) {
  // 64 descriptors and no bound per user: the descriptors are the limit.
  ServerProcess server(sim_devices(), {"--max-connections-per-user", "100000"}, 64);
  CHECK(server.port() > 0);
  // A tool that holds a probe, then far more connections than descriptors,
  // each served once and left open, as by tools that never disconnect.
  int holder = connect_loopback(server.port());
  const uint32_t handle = open_first_probe(holder);
  CHECK(handle != 0);
  std::vector<int> idle;
  int served = 0;
  for (int i = 0; i < 150; ++i) {
    int fd = connect_loopback(server.port());
    if (!CHECK(fd >= 0)) break;
    idle.push_back(fd);
    if (!count_round_trip(fd)) break;  // waited 10 s in the backlog
    ++served;
  }
  CHECK_EQ(served, 150);
  // The ones idle longest made room; the newest are still connected, and
  // the tool keeps its probe.
  const auto closed = std::count_if(idle.begin(), idle.end(), closed_by_peer);
  CHECK(closed >= 150 - 64);
  CHECK(closed_by_peer(idle.front()));
  CHECK(!closed_by_peer(idle.back()));
  CHECK(!closed_by_peer(holder));
  CHECK(probe_read(holder, handle, 0x5A));
  CHECK_EQ(concurrent_sessions(server.port(), 3), 3);
  close(holder);
  for (int fd : idle) close(fd);
}

TEST(connections_per_user_are_bounded) {
  struct Case {
    std::vector<std::string> options;
    size_t bound;
    bool holdProbes;
  };
  const Case cases[] = {
      {{}, 64, false},                                // the default; the one idle longest goes
      {{"--max-connections-per-user", "4"}, 4, true},  // all hold a probe: the new one is refused
  };
  for (const Case& c : cases) {
    ServerProcess server(sim_devices(), c.options);
    std::vector<int> fds;
    for (size_t i = 0; i < c.bound; ++i) {
      fds.push_back(connect_loopback(server.port()));
      CHECK(c.holdProbes ? open_first_probe(fds.back()) != 0 : count_round_trip(fds.back()));
    }
    int extra = connect_loopback(server.port());
    if (c.holdProbes) {
      CHECK(!count_round_trip(extra));
      CHECK(closed_by_peer(extra));
      for (int fd : fds) CHECK(count_round_trip(fd));
    } else {
      CHECK(count_round_trip(extra));
      CHECK(closed_by_peer(fds.front()));
      CHECK(std::none_of(fds.begin() + 1, fds.end(), closed_by_peer));
    }
    close(extra);
    for (int fd : fds) close(fd);
  }
}

// ---- who is served ---------------------------------------------------------

constexpr int kSkipped = 77;
constexpr uid_t kOwner = 61010, kOther = 61011;

// Runs `fn` in a child process as `user` (a test run by root); true when it
// returned true.
bool as_user(uid_t user, const std::function<bool()>& fn) {
  pid_t pid = fork();
  if (pid == 0) {
    if (user != geteuid() &&
        (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0))
      _exit(126);
    _exit(fn() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string read_text(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The two ends of a connected socket, as peer_uid takes them.
std::pair<peer_uid::Endpoint, peer_uid::Endpoint> ends(int fd) {
  sockaddr_in own{}, other{};
  socklen_t a = sizeof own, b = sizeof other;
  getsockname(fd, reinterpret_cast<sockaddr*>(&own), &a);
  getpeername(fd, reinterpret_cast<sockaddr*>(&other), &b);
  return {{own.sin_addr.s_addr, own.sin_port}, {other.sin_addr.s_addr, other.sin_port}};
}

TEST(peer_user_decisions_and_the_connection_table) {
  struct Decision {
    std::optional<uid_t> peer;
    uid_t owner;
    bool anyUser;
    bool admitted;
  };
  const Decision decisions[] = {
      {1000, 1000, false, true},  {0, 1000, false, true},          {1001, 1000, false, false},
      {std::nullopt, 1000, false, false}, {1001, 1000, true, true}, {std::nullopt, 1000, true, true},
      {1000, 0, false, false},    {0, 0, false, true},
  };
  for (const Decision& d : decisions) CHECK_EQ(peer_uid::admitted(d.peer, d.owner, d.anyUser), d.admitted);

  // /proc/net/tcp as the kernel writes it: addresses as the stored word in
  // hexadecimal, ports in host order.
  auto at = [](const char* addr, uint16_t port) { return peer_uid::Endpoint{inet_addr(addr), htons(port)}; };
  auto text = [](peer_uid::Endpoint e) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X:%04X", unsigned(e.addr), unsigned(ntohs(e.port)));
    return std::string(b);
  };
  const peer_uid::Endpoint server = at("127.0.0.1", 7184), client = at("127.0.0.1", 40000),
                           closing = at("127.0.0.1", 40001), other = at("127.0.0.2", 40002),
                           cut = at("127.0.0.1", 40003), any = at("0.0.0.0", 0);
  auto row = [&](peer_uid::Endpoint l, peer_uid::Endpoint r, const char* state, const char* uid) {
    return "   0: " + text(l) + " " + text(r) + " " + state + " 00000000:00000000 00:00000000 00000000 " + uid +
           "        0 12345 1 0000000000000000 100 0 0 10 0\n";
  };
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n" +
      row(server, any, "0A", "    0") + row(client, server, "01", " 1000") + row(server, client, "01", " 2000") +
      row(closing, server, "06", "    0") + row(other, server, "01", " 1001") + "   5: " + text(cut) + " " +
      text(server) + " 01 00000000:00000000\n";
  struct Lookup {
    peer_uid::Endpoint local, remote;
    std::optional<uid_t> uid;
  };
  const Lookup lookups[] = {
      {client, server, 1000},                      // the client's socket
      {server, client, 2000},                      // the server's end of it
      {closing, server, std::nullopt},             // closed: TIME_WAIT shows root
      {other, server, 1001},                       // another loopback address
      {at("127.0.0.1", 40002), server, std::nullopt},  // same port, other address
      {cut, server, std::nullopt},                 // a line cut short
      {server, any, std::nullopt},                 // listening, not connected
  };
  for (const Lookup& l : lookups) CHECK(peer_uid::in_proc_net_tcp(table, l.local, l.remote) == l.uid);
  CHECK(!peer_uid::in_proc_net_tcp("", client, server));
}

// Both ways of asking the kernel, on real connections of this process and,
// as root, of another user.
TEST(peer_user_of_real_connections) {
  int port = 0;
  const int listener = listen_loopback(&port);
  // Accepts the next connection and asks who made its other end.
  auto check_user = [&](uid_t expected) {
    const int accepted = accept(listener, nullptr, nullptr);
    const auto [ours, theirs] = ends(accepted);
    CHECK(peer_uid::of_connection(accepted) == expected);
    CHECK(peer_uid::by_sock_diag(theirs, ours) == expected);
    CHECK(peer_uid::in_proc_net_tcp(read_text("/proc/net/tcp"), theirs, ours) == expected);
    CHECK(!peer_uid::by_sock_diag(theirs, peer_uid::Endpoint{ours.addr, htons(uint16_t(ntohs(ours.port) + 1))}));
    close(accepted);
  };
  const int own = connect_loopback(port);
  check_user(geteuid());
  close(own);
  if (geteuid() == 0) {
    // Another user's connection, kept open until the parent has looked.
    int hold[2];
    CHECK(pipe(hold) == 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(hold[1]);
      if (setgroups(0, nullptr) != 0 || setresgid(kOther, kOther, kOther) != 0 ||
          setresuid(kOther, kOther, kOther) != 0 || connect_loopback(port) < 0)
        _exit(1);
      char c;
      _exit(read(hold[0], &c, 1) == 0 ? 0 : 1);
    }
    close(hold[0]);
    check_user(kOther);
    close(hold[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  } else {
    std::printf("  (not root: no connection of another user tried)\n");
  }
  close(listener);
}

// A second local account cannot talk to another user's probe-server.
TEST(only_the_owner_and_root_are_served) {
  if (geteuid() != 0) {
    std::printf("SKIP: running clients and the server as other users needs root\n");
    std::exit(kSkipped);
  }
  struct Case {
    std::vector<std::string> options;
    uid_t client;
    bool served;
  };
  const Case cases[] = {
      {{}, kOwner, true},
      {{}, 0, true},
      {{}, kOther, false},
      {{"--allow-any-user"}, kOther, true},
  };
  for (const Case& c : cases) {
    ServerProcess server(sim_devices(), c.options, 0, kOwner);
    if (!CHECK(server.port() > 0)) continue;
    const std::string address = ":" + std::to_string(server.port());
    auto through_library = [&] {
      return Probix_ReenumerateTcp(2, 0, address.c_str(), 0) == PROBE_OK && Probix_GetNbDevices(2) == 3;
    };
    if (!CHECK_EQ(as_user(c.client, through_library), c.served))
      std::printf("    uid %u\n", unsigned(c.client));
    // A refused user disturbs nobody.
    CHECK(as_user(kOwner, through_library));
  }
}

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  return check::run(argc, argv);
}
