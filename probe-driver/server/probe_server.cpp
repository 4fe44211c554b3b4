// probe-server: owns this machine's Probix probes (interface kinds 0 and 1 of
// probe-usb-driver) and serves them to several local clients at once over the
// probe server protocol, on loopback.
//
// Only the user who runs the server, and root, are served: the kernel tells
// which user is behind each loopback connection, and other users' connections
// are closed at once (unless --allow-any-user). The probes' udev rules give
// them to the user at the seat; a server open to every local account would
// hand them to anyone.
//
// One thread, one epoll loop over every connection: the driver is not
// thread-safe, and each request is short. Each user has a bounded number of
// connections, and the server keeps descriptors in reserve for the probes:
// when either limit is reached, the connection idle longest that holds no
// probe makes room for the new one. A connection whose request stays
// incomplete too long is dropped, a client that leaves its replies unread is
// not read from until it catches up, and each client has one request handled
// per turn, so no client can starve the others or make the server grow.
//
// Probe identifiers are stable for the life of the server: a probe that
// is seen again (same kind, IDs and serial) keeps its identifier. The
// identifier is reported in the first word of each TDeviceInfo2 reply.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "peer_uid.h"
#include "probe_wire.h"
#include "probix/probe_usb_driver.h"

namespace {

using namespace probix_wire;
using SteadyClock = std::chrono::steady_clock;

constexpr uint8_t kVersionMajor = 1;
constexpr uint8_t kVersionMinor = 2;
constexpr uint8_t kVersionPatch = 0;

// A connection whose request stays incomplete this long is dropped; a new
// connection counts as waiting for its first request. Real clients send each
// request whole, at once, so a few seconds is ample even on a loaded machine.
constexpr long kDefaultRequestTimeoutMs = 5000;
// While this much of a client's replies is unread, its requests are not read:
// what one client can make the server hold stays bounded.
constexpr size_t kMaxQueuedReply = 64 * 1024;
constexpr size_t kReadChunk = 16 * 1024;
// Out of descriptors: let the pending connections wait this long in the
// backlog instead of spinning on a listening socket that stays readable.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
constexpr int kMaxWaitMs = 1000;
constexpr long kDefaultConnectionsPerUser = 64;
// Descriptors kept for the probes (libusb holds one per open device, and a
// few of its own) and for telling who is behind a new connection: clients
// may take the rest.
constexpr rlim_t kMaxReservedDescriptors = 64;
// The user of a connection whose user could not be told (--allow-any-user).
constexpr uid_t kUnknownUser = uid_t(-1);

volatile sig_atomic_t g_stop = 0;

struct Probe {
  uint32_t id = 0;
  TEnumProbixInterface kind = 0;
  uint8_t index = 0;
  bool listed = false;
  TDeviceInfo info{};
  TProbixHandle libHandle = PROBIX_NO_HANDLE;
  std::set<int> openers;  // client connection ids
  int exclusiveOwner = 0;
};

struct Client {
  int id = 0;
  int fd = -1;
  uid_t uid = kUnknownUser;
  std::map<uint32_t, uint32_t> handles;  // server handle -> probe id
  std::vector<uint8_t> in;               // received; handled up to inAt
  size_t inAt = 0;
  std::vector<uint8_t> out;              // replies not yet sent
  bool served = false;                   // has sent a complete request
  bool ready = false;                    // a complete request waits for its turn
  uint32_t interest = 0;                 // the epoll events asked for
  uint64_t turn = 0;                     // the loop turn it was last served in
  SteadyClock::time_point lastActive;    // connected, or last received from
  // Set while the server waits for the rest of a request (or the first one).
  std::optional<SteadyClock::time_point> waitingSince;
};

struct Settings {
  uint32_t usbTimeoutMs = 800;
  long requestTimeoutMs = kDefaultRequestTimeoutMs;
  size_t connectionsPerUser = kDefaultConnectionsPerUser;
  bool anyUser = false;
};

class Server {
 public:
  explicit Server(const Settings& settings)
      : usbTimeoutMs_(settings.usbTimeoutMs),
        requestTimeout_(std::chrono::milliseconds(settings.requestTimeoutMs)),
        connectionsPerUser_(settings.connectionsPerUser),
        anyUser_(settings.anyUser),
        // Stalled connections are looked for a few times per timeout.
        sweepEvery_(std::clamp<SteadyClock::duration>(requestTimeout_ / 10, std::chrono::milliseconds(10),
                                                      std::chrono::milliseconds(250))) {}

  int listen_on(uint16_t port) {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (epollFd_ < 0 || listenFd_ < 0) return -1;
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listenFd_, SOMAXCONN) != 0)
      return -1;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kListenKey;
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev) != 0) return -1;
    socklen_t len = sizeof a;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    clientCap_ = client_cap();
    return ntohs(a.sin_port);
  }

  // One thread, one level-triggered epoll loop over every connection, so
  // that a turn costs what the active connections cost, however many idle
  // ones there are. A client that is slow, silent or hostile never holds up
  // the others.
  void run() {
    rescan(false);
    std::vector<epoll_event> events(256);
    std::vector<std::pair<int, uint32_t>> work;
    while (!g_stop) {
      auto now = SteadyClock::now();
      if (acceptPaused_ && now >= acceptPausedUntil_) set_accepting(true);
      int n = epoll_wait(epollFd_, events.data(), int(events.size()), ready_.empty() ? wait_ms(now) : 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      ++turn_;
      work.clear();
      for (int i = 0; i < n; ++i) {
        if (events[size_t(i)].data.u64 == kListenKey) {
          accept_clients();
        } else {
          const uint32_t happened = events[size_t(i)].events;
          work.emplace_back(int(events[size_t(i)].data.u64), happened);
        }
      }
      // Clients with a complete request waiting take their turn too.
      for (int id : ready_) work.emplace_back(id, 0);
      ready_.clear();
      for (auto [id, ev] : work) {
        auto it = clients_.find(id);
        if (it == clients_.end() || it->second.turn == turn_) continue;
        Client& c = it->second;
        c.turn = turn_;
        if (!serve(c, ev)) {
          drop_client(id);
          continue;
        }
        if (c.ready) ready_.push_back(id);
        update_interest(c);
      }
      // After this turn's reads, so that a request that arrived while the
      // loop was busy is not held against its client.
      now = SteadyClock::now();
      if (now >= nextSweep_) {
        drop_stalled(now);
        nextSweep_ = now + sweepEvery_;
      }
    }
    for (auto& [id, c] : clients_) close(c.fd);
    clients_.clear();
    Probix_FreeLibrary();
    close(listenFd_);
    close(epollFd_);
  }

 private:
  static constexpr uint64_t kListenKey = 0;  // client ids start at 1

  static bool reading(const Client& c) { return c.out.size() < kMaxQueuedReply; }

  // A client is read only while it has neither a request waiting nor too
  // much of its replies unread.
  void update_interest(Client& c) {
    uint32_t want = (reading(c) && !c.ready ? uint32_t(EPOLLIN) : 0u) | (c.out.empty() ? 0u : uint32_t(EPOLLOUT));
    if (want == c.interest) return;
    epoll_event ev{};
    ev.events = want;
    ev.data.u64 = uint64_t(c.id);
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd, &ev);
    c.interest = want;
  }

  void set_accepting(bool on) {
    epoll_event ev{};
    ev.events = on ? uint32_t(EPOLLIN) : 0u;
    ev.data.u64 = kListenKey;
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &ev);
    acceptPaused_ = !on;
  }

  int wait_ms(SteadyClock::time_point now) const {
    auto until = now + std::chrono::milliseconds(kMaxWaitMs);
    if (acceptPaused_) until = std::min(until, acceptPausedUntil_);
    if (!clients_.empty()) until = std::min(until, nextSweep_);
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    return int(std::max<decltype(left)>(left, 0));
  }

  void drop_stalled(SteadyClock::time_point now) {
    std::vector<int> stalled;
    for (auto& [id, c] : clients_)
      if (c.waitingSince && now - *c.waitingSince >= requestTimeout_) stalled.push_back(id);
    for (int id : stalled) drop_client(id);
  }

  // How many clients the descriptor limit leaves room for, after those open
  // now and a reserve for the probes.
  static size_t client_cap() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    rlim_t open = 0;
    for (int fd = 0; rlim_t(fd) < files.rlim_cur && fd < 4096; ++fd) open += fcntl(fd, F_GETFD) != -1;
    const rlim_t reserve = std::min(kMaxReservedDescriptors, files.rlim_cur / 4);
    return files.rlim_cur > open + reserve ? size_t(files.rlim_cur - open - reserve) : 1;
  }

  void accept_clients() {
    for (;;) {
      // At the limit, a connection idle long makes room, or the new ones
      // wait in the backlog until a client leaves.
      if (clients_.size() >= clientCap_) {
        pollfd pending{listenFd_, POLLIN, 0};
        if (poll(&pending, 1, 0) != 1) return;
        if (!make_room(std::nullopt)) {
          pause_accepting();
          return;
        }
      }
      int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED) continue;
        // Out of our own descriptors (the reserve went to the probes): an
        // idle client makes room. Out of the system's: wait, dropping nobody.
        if (error == EMFILE && make_room(std::nullopt)) continue;
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) pause_accepting();
        return;
      }
      const std::optional<uid_t> uid = peer_uid::of_connection(fd);
      if (!peer_uid::admitted(uid, owner_, anyUser_)) {
        note_once(refusedUsers_, uid.value_or(kUnknownUser),
                  "refused a connection of another user; run with --allow-any-user to serve everyone");
        close(fd);
        continue;
      }
      const uid_t user = uid.value_or(kUnknownUser);
      if (perUser_[user] >= connectionsPerUser_ && !make_room(user)) {
        note_once(fullUsers_, user, "refused a connection: this user's connections all hold probes or are busy");
        close(fd);
        continue;
      }
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      Client c;
      c.id = nextClientId_++;
      c.fd = fd;
      c.uid = user;
      c.interest = EPOLLIN;
      c.waitingSince = c.lastActive = SteadyClock::now();
      epoll_event ev{};
      ev.events = c.interest;
      ev.data.u64 = uint64_t(c.id);
      if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        close(fd);
        continue;
      }
      ++perUser_[user];
      clients_.emplace(c.id, std::move(c));
    }
  }

  void pause_accepting() {
    acceptPausedUntil_ = SteadyClock::now() + kAcceptPause;
    set_accepting(false);
  }

  // Drops the connection of `user` (of anyone, without one) idle longest
  // among those that hold no probe and have no request or reply waiting.
  // A client that just connected is the last to go. False when there is none.
  bool make_room(std::optional<uid_t> user) {
    const Client* victim = nullptr;
    for (const auto& [id, c] : clients_) {
      if ((user && c.uid != *user) || !c.handles.empty() || c.ready || !c.out.empty()) continue;
      if (!victim || c.lastActive < victim->lastActive) victim = &c;
    }
    if (!victim) return false;
    drop_client(victim->id);
    return true;
  }

  // One line on stderr the first time something happens to a user.
  static void note_once(std::set<uid_t>& noted, uid_t user, const char* what) {
    if (!noted.insert(user).second) return;
    if (user == kUnknownUser)
      std::fprintf(stderr, "probe-server: %s (user unknown)\n", what);
    else
      std::fprintf(stderr, "probe-server: %s (uid %u)\n", what, unsigned(user));
  }

  // Handles what epoll reported (nothing, for a turn of a waiting request);
  // false ends the connection.
  bool serve(Client& c, uint32_t ev) {
    if (ev & EPOLLERR) return false;
    if (ev & EPOLLIN) {
      // One read per wake-up: epoll is level-triggered here, so whatever is
      // left wakes us again.
      uint8_t buf[kReadChunk];
      ssize_t n = recv(c.fd, buf, sizeof buf, 0);
      if (n == 0) return false;
      if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
      c.lastActive = SteadyClock::now();
      c.in.erase(c.in.begin(), c.in.begin() + long(c.inAt));
      c.inAt = 0;
      c.in.insert(c.in.end(), buf, buf + n);
    } else if (ev & EPOLLHUP) {
      return false;  // gone, and nothing of it left to read
    }
    // Sending makes room, and room lets a request that waited for it run.
    if (!flush_client(c) || !handle_request(c)) return false;
    release_idle_buffers(c);
    return true;
  }

  // Handles the next complete request, if there is room for its reply. The
  // client's further requests wait for its next turn, so that a client that
  // runs many together (each maybe a slow USB command) takes turns with the
  // others. A malformed request ends the connection, since the stream
  // cannot be resynchronised.
  bool handle_request(Client& c) {
    bool handled = false;
    long need = request_size(c.in.data() + c.inAt, c.in.size() - c.inAt);
    if (need < 0) return false;
    if (reading(c) && need > 0 && c.in.size() - c.inAt >= size_t(need)) {
      handle(c, c.in.data() + c.inAt);
      c.inAt += size_t(need);
      handled = c.served = true;
      if (!flush_client(c)) return false;
      need = request_size(c.in.data() + c.inAt, c.in.size() - c.inAt);
    }
    const bool complete = need < 0 || (need > 0 && c.in.size() - c.inAt >= size_t(need));
    c.ready = reading(c) && complete;
    // Only a request the server is waiting to receive runs the clock: not
    // one it has yet to handle, nor one it is not reading while the client
    // leaves its replies unread.
    const bool waiting = reading(c) && !complete && (c.inAt < c.in.size() || !c.served);
    if (!waiting) {
      c.waitingSince.reset();
    } else if (handled || !c.waitingSince) {
      c.waitingSince = SteadyClock::now();
    }
    return true;
  }

  // A connection that sits idle keeps no more than a small buffer.
  static void release_idle_buffers(Client& c) {
    if (c.out.empty() && c.out.capacity() > kReadChunk) std::vector<uint8_t>().swap(c.out);
    if (c.inAt == c.in.size()) {
      c.in.clear();
      c.inAt = 0;
      if (c.in.capacity() > kReadChunk) std::vector<uint8_t>().swap(c.in);
    }
  }

  bool flush_client(Client& c) {
    size_t sent = 0;
    while (sent < c.out.size()) {
      ssize_t n = send(c.fd, c.out.data() + sent, c.out.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += size_t(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return false;
    }
    c.out.erase(c.out.begin(), c.out.begin() + long(sent));
    return true;
  }

  void drop_client(int id) {
    auto it = clients_.find(id);
    if (it == clients_.end()) return;
    Client& c = it->second;
    for (auto& [handle, probeId] : c.handles) release(c.id, probeId);
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, c.fd, nullptr);
    close(c.fd);
    if (--perUser_[c.uid] == 0) perUser_.erase(c.uid);
    clients_.erase(it);
  }

  Probe* probe_by_id(uint32_t id) {
    for (auto& p : probes_)
      if (p->id == id && p->listed) return p.get();
    return nullptr;
  }

  std::vector<Probe*> listed() {
    std::vector<Probe*> out;
    for (auto& p : probes_)
      if (p->listed) out.push_back(p.get());
    return out;
  }

  bool any_open() const {
    for (auto& p : probes_)
      if (!p->openers.empty()) return true;
    return false;
  }

  // Re-enumerates both USB kinds and maps the tables onto stable identifiers.
  // A clearing request is only honoured while no client has a probe open,
  // so that one client cannot pull a probe from under another.
  uint32_t rescan(bool clear) {
    const bool doClear = clear && !any_open();
    uint32_t result = PROBE_OK;
    for (auto& p : probes_) p->listed = false;
    for (TEnumProbixInterface kind = 0; kind <= 1; ++kind) {
      uint32_t s = Probix_Reenumerate(kind, doClear ? 1 : 0);
      if (s != PROBE_OK && result == PROBE_OK) result = s;
      std::map<std::string, int> seen;
      uint32_t n = Probix_GetNbDevices(kind);
      for (uint32_t i = 0; i < n && i < 256; ++i) {
        TDeviceInfo info;
        if (Probix_GetDeviceInfo(kind, uint8_t(i), &info, sizeof info) != PROBE_OK) continue;
        char key[96];
        std::snprintf(key, sizeof key, "%u/%04x/%04x/%.32s", kind, info.vendorId, info.productId, info.enumUniqueId);
        int occurrence = seen[key]++;
        Probe* p = match(key, occurrence);
        if (!p) {
          probes_.push_back(std::make_unique<Probe>());
          p = probes_.back().get();
          p->id = nextProbeId_++;
          keys_[p->id] = std::string(key) + "#" + std::to_string(occurrence);
        }
        p->kind = kind;
        p->index = uint8_t(i);
        p->info = info;
        p->listed = true;
        if (!p->openers.empty()) {
          // Still open in the driver: the same handle comes back. Replugged:
          // the driver dropped it, and this opens it afresh for the clients.
          TProbixHandle h = PROBIX_NO_HANDLE;
          p->libHandle = Probix_OpenDevice(kind, p->index, 0, &h) == PROBE_OK ? h : PROBIX_NO_HANDLE;
        }
      }
    }
    // Probes that left: their clients keep their handles, which now fail.
    for (auto& p : probes_)
      if (!p->listed) p->libHandle = PROBIX_NO_HANDLE;
    return result;
  }

  Probe* match(const std::string& key, int occurrence) {
    std::string full = key + "#" + std::to_string(occurrence);
    for (auto& p : probes_)
      if (keys_[p->id] == full) return p.get();
    return nullptr;
  }

  void release(int clientId, uint32_t probeId) {
    for (auto& p : probes_) {
      if (p->id != probeId) continue;
      p->openers.erase(clientId);
      if (p->exclusiveOwner == clientId) p->exclusiveOwner = 0;
      if (p->openers.empty() && p->libHandle != PROBIX_NO_HANDLE) {
        Probix_CloseDevice(p->libHandle);
        p->libHandle = PROBIX_NO_HANDLE;
      }
    }
  }

  // Appends the reply to one complete request (its size checked by request_size).
  void handle(Client& c, const uint8_t* rq) {
    std::vector<uint8_t>& out = c.out;
    switch (static_cast<Request>(rq[0])) {
      case Request::Reenumerate:
        append32(out, rescan(rq[kClearFlagAt] != 0));
        break;
      case Request::DeviceCount:
        append32(out, uint32_t(listed().size()));
        break;
      case Request::DeviceInfo: {
        uint32_t size = get32(rq + kArgumentAt);
        if (size > kMaxInfoSize) size = 0;  // cannot be framed; the client refuses these itself
        auto all = listed();
        const uint8_t index = rq[kInfoIndexAt];
        TDeviceInfo2 info{};
        uint32_t status = PROBE_BAD_PARAMETER;
        if (index < all.size()) {
          Probe* p = all[index];
          info.reserved = p->id;
          std::memcpy(info.enumUniqueId, p->info.enumUniqueId, sizeof info.enumUniqueId);
          info.vendorId = p->info.vendorId;
          info.productId = p->info.productId;
          bool usedElsewhere = false;
          for (int opener : p->openers) usedElsewhere |= opener != c.id;
          info.deviceUsed = usedElsewhere ? 1 : 0;
          status = size < sizeof(TDeviceInfo2) + 1 ? PROBE_OK : PROBE_RECORD_TOO_LARGE;
        }
        append32(out, status);
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&info);
        const size_t copied = std::min<size_t>(size, sizeof info);
        out.insert(out.end(), raw, raw + copied);
        out.resize(out.size() + (size - copied), 0);
        break;
      }
      case Request::Open: {
        const uint32_t id = get32(rq + kArgumentAt);
        const uint8_t exclusive = rq[kOpenAccessAt];
        uint32_t status = PROBE_OK;
        uint32_t handle = 0;
        Probe* p = probe_by_id(id);
        if (!p) {
          status = PROBE_BAD_PARAMETER;
        } else {
          for (auto& [h, pid] : c.handles)
            if (pid == id) handle = h;
          bool others = !p->openers.empty() && !(p->openers.size() == 1 && p->openers.count(c.id));
          if (handle) {
            // Opening again from the same client gives back its handle.
          } else if ((p->exclusiveOwner && p->exclusiveOwner != c.id) || (exclusive && others)) {
            status = PROBE_ACCESS_DENIED;
          } else {
            if (p->libHandle == PROBIX_NO_HANDLE) {
              TProbixHandle h = PROBIX_NO_HANDLE;
              status = Probix_OpenDevice(p->kind, p->index, exclusive, &h);
              if (status == PROBE_OK) p->libHandle = h;
            }
            if (status == PROBE_OK) {
              handle = nextHandle_++;
              if (nextHandle_ == 0) nextHandle_ = 1;
              c.handles[handle] = id;
              p->openers.insert(c.id);
              if (exclusive) p->exclusiveOwner = c.id;
            }
          }
        }
        append32(out, status);
        append32(out, status == PROBE_OK ? handle : 0);
        break;
      }
      case Request::Close: {
        auto it = c.handles.find(get32(rq + kArgumentAt));
        if (it == c.handles.end()) {
          append32(out, PROBE_BAD_PARAMETER);
          break;
        }
        uint32_t probeId = it->second;
        c.handles.erase(it);
        bool stillHeld = false;
        for (auto& [h, pid] : c.handles) stillHeld |= pid == probeId;
        if (!stillHeld) release(c.id, probeId);
        append32(out, PROBE_OK);
        break;
      }
      case Request::Command: {
        const uint8_t accessType = rq[kCommandAccessAt];
        const uint32_t length = get32(rq + kCommandLengthAt);
        const bool write = accessType == PROBIX_ACCESS_WRITE;
        // A read lands straight in the reply, after its status word.
        const size_t statusAt = out.size();
        append32(out, PROBE_BAD_PARAMETER);
        uint8_t* data = nullptr;
        if (write) {
          data = const_cast<uint8_t*>(rq + kCommandHeaderSize);  // the driver only reads it
        } else {
          out.resize(out.size() + length, 0);
          data = out.data() + statusAt + kWordSize;
        }
        uint32_t status = PROBE_BAD_PARAMETER;
        auto it = c.handles.find(get32(rq + kArgumentAt));
        Probe* p = it == c.handles.end() ? nullptr : probe_by_id(it->second);
        if (p && p->libHandle != PROBIX_NO_HANDLE) {
          TDeviceRequest request{};
          request.cdbLength = kCommandCdbSize;
          std::memcpy(request.cdb, rq + kCommandCdbAt, kCommandCdbSize);
          request.accessType = accessType;
          request.buffer = length ? data : nullptr;
          request.bufferLength = length;
          status = Probix_SendCommand(p->libHandle, &request, usbTimeoutMs_);
        } else if (p) {
          status = PROBE_USB_ERROR;  // the probe left the bus
        }
        put32(out.data() + statusAt, status);
        if (!write && status != PROBE_OK) std::fill(out.begin() + long(statusAt + kWordSize), out.end(), 0);
        break;
      }
      case Request::Version:
        // Four values: protocol version, server version major, minor, patch.
        for (uint32_t v : {kProtocolVersion, uint32_t(kVersionMajor), uint32_t(kVersionMinor), uint32_t(kVersionPatch)})
          append32(out, v);
        break;
      case Request::ClientCount: {
        Probe* p = probe_by_id(get32(rq + kArgumentAt));
        append32(out, p ? uint32_t(p->openers.size()) : 0);
        break;
      }
    }
  }

  uint32_t usbTimeoutMs_;
  SteadyClock::duration requestTimeout_;
  size_t connectionsPerUser_;
  bool anyUser_;
  const uid_t owner_ = geteuid();
  size_t clientCap_ = SIZE_MAX;
  std::map<uid_t, size_t> perUser_;  // open connections per user
  std::set<uid_t> refusedUsers_, fullUsers_;
  SteadyClock::duration sweepEvery_;
  SteadyClock::time_point nextSweep_{};
  SteadyClock::time_point acceptPausedUntil_{};
  bool acceptPaused_ = false;
  uint64_t turn_ = 0;
  std::vector<int> ready_;  // clients with a complete request not yet handled
  int epollFd_ = -1;
  int listenFd_ = -1;
  int nextClientId_ = 1;
  uint32_t nextProbeId_ = 1;
  uint32_t nextHandle_ = 1;
  std::unordered_map<int, Client> clients_;
  std::vector<std::unique_ptr<Probe>> probes_;
  std::map<uint32_t, std::string> keys_;
};

void on_signal(int) { g_stop = 1; }

void usage(FILE* to) {
  std::fprintf(to,
      "Usage: probe-server [OPTION]...\n"
      "Shares this machine's Probix debug probes with the local tools of the user\n"
      "who runs it, over TCP on 127.0.0.1, through probe-usb-driver.\n"
      "\n"
      "Only that user and root are served: the kernel tells which user is behind\n"
      "each connection, and other users' connections are closed at once.\n"
      "\n"
      "Options:\n"
      "  --port N              TCP port (default %u; 0 picks a free one and prints it)\n"
      "  --usb-timeout MS      timeout of each USB transfer (default 800)\n"
      "  --request-timeout MS  drop a connection whose request stays incomplete\n"
      "                        this long, or that sends none at all (default %ld)\n"
      "  --max-connections-per-user N\n"
      "                        connections one user may hold (default %ld); past it,\n"
      "                        the one idle longest that holds no probe is dropped\n"
      "  --allow-any-user      serve every local user, as older versions did\n"
      "  --help                print this help and exit\n"
      "  --version             print the version and exit\n"
      "\n"
      "It runs until SIGINT or SIGTERM.\n",
      unsigned(kDefaultPort), kDefaultRequestTimeoutMs, kDefaultConnectionsPerUser);
}

}  // namespace

int main(int argc, char** argv) {
  long port = kDefaultPort;
  long usbTimeout = 800;
  long requestTimeout = kDefaultRequestTimeoutMs;
  long perUser = kDefaultConnectionsPerUser;
  bool anyUser = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto number = [&](long lo, long hi, long* v) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      errno = 0;
      *v = std::strtol(argv[++i], &end, 10);
      return *end == '\0' && errno == 0 && *v >= lo && *v <= hi;
    };
    if (a == "--port" && number(0, 65535, &port)) continue;
    if (a == "--usb-timeout" && number(1, 60000, &usbTimeout)) continue;
    if (a == "--request-timeout" && number(1, 3600000, &requestTimeout)) continue;
    if (a == "--max-connections-per-user" && number(1, 1000000, &perUser)) continue;
    if (a == "--allow-any-user") {
      anyUser = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("probe-server %u.%u.%u\n", kVersionMajor, kVersionMinor, kVersionPatch);
      return 0;
    }
    usage(stderr);
    return 2;
  }
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // Every connection is a descriptor: take all the system allows us.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  Settings settings;
  settings.usbTimeoutMs = uint32_t(usbTimeout);
  settings.requestTimeoutMs = requestTimeout;
  settings.connectionsPerUser = size_t(perUser);
  settings.anyUser = anyUser;
  Server server{settings};
  int bound = server.listen_on(uint16_t(port));
  if (bound < 0) {
    std::fprintf(stderr, "probe-server: cannot listen on 127.0.0.1:%ld: %s\n", port, std::strerror(errno));
    return 1;
  }
  std::printf("probe-server: listening on 127.0.0.1:%d\n", bound);
  std::fflush(stdout);
  server.run();
  return 0;
}
