#include "peer_uid.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace peer_uid {
namespace {

// Only a connection that is still up has a user worth asking about: a socket
// closed meanwhile lingers as TIME_WAIT, which the kernel reports as root's.
constexpr unsigned kEstablished = TCP_ESTABLISHED;

std::optional<unsigned long> hex(std::string_view text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  const std::string s(text);
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 16);
  if (*end != '\0') return std::nullopt;
  return v;
}

// "0100007F:1C10": the address as the kernel holds it (network byte order
// read as a host word) and the port in host byte order.
bool same_endpoint(std::string_view text, Endpoint e) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const auto addr = hex(text.substr(0, colon));
  const auto port = hex(text.substr(colon + 1));
  return addr && port && *addr == e.addr && *port == ntohs(e.port);
}

}  // namespace

std::optional<uid_t> by_sock_diag(Endpoint local, Endpoint remote) {
  const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return std::nullopt;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;  // one connection, not a dump
  message.request.sdiag_family = AF_INET;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = 1u << kEstablished;
  message.request.id.idiag_sport = local.port;
  message.request.id.idiag_dport = remote.port;
  message.request.id.idiag_src[0] = local.addr;
  message.request.id.idiag_dst[0] = remote.addr;
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  std::optional<uid_t> uid;
  if (sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
      ssize_t(sizeof message)) {
    // The kernel answers within the send; never wait for it.
    alignas(nlmsghdr) char reply[4096];
    const ssize_t n = recv(fd, reply, sizeof reply, MSG_DONTWAIT);
    const auto* h = reinterpret_cast<const nlmsghdr*>(reply);
    // One message: the connection's description, or an error (none such).
    if (n >= ssize_t(NLMSG_LENGTH(sizeof(inet_diag_msg))) && h->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg)) && h->nlmsg_len <= size_t(n)) {
      const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
      if (found->idiag_family == AF_INET && found->idiag_state == kEstablished &&
          found->id.idiag_sport == local.port && found->id.idiag_dport == remote.port &&
          found->id.idiag_src[0] == local.addr && found->id.idiag_dst[0] == remote.addr)
        uid = found->idiag_uid;
    }
  }
  close(fd);
  return uid;
}

std::optional<uid_t> in_proc_net_tcp(std::string_view table, Endpoint local, Endpoint remote) {
  // Columns: sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
  // The first line names them.
  size_t at = table.find('\n');
  while (at != std::string_view::npos && at + 1 < table.size()) {
    const size_t end = table.find('\n', at + 1);
    const std::string_view line =
        table.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
    at = end;
    std::string_view column[8];
    size_t count = 0, pos = 0;
    while (count < 8) {
      pos = line.find_first_not_of(' ', pos);
      if (pos == std::string_view::npos) break;
      const size_t stop = line.find(' ', pos);
      column[count++] = line.substr(pos, stop == std::string_view::npos ? std::string_view::npos : stop - pos);
      pos = stop;
    }
    if (count < 8 || !same_endpoint(column[1], local) || !same_endpoint(column[2], remote)) continue;
    const auto state = hex(column[3]);
    if (!state || *state != kEstablished) continue;
    const std::string uid(column[7]);
    char* stop = nullptr;
    const unsigned long v = std::strtoul(uid.c_str(), &stop, 10);
    if (uid.empty() || *stop != '\0' || v > 0xFFFFFFFFul) return std::nullopt;
    return uid_t(v);
  }
  return std::nullopt;
}

std::optional<uid_t> of_connection(int fd) {
  sockaddr_in ours{}, theirs{};
  socklen_t oursLen = sizeof ours, theirsLen = sizeof theirs;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &oursLen) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&theirs), &theirsLen) != 0 || ours.sin_family != AF_INET ||
      theirs.sin_family != AF_INET)
    return std::nullopt;
  // The socket at the other end has their address as its own.
  const Endpoint local{theirs.sin_addr.s_addr, theirs.sin_port};
  const Endpoint remote{ours.sin_addr.s_addr, ours.sin_port};
  if (auto uid = by_sock_diag(local, remote)) return uid;
  // Without socket diagnostics (a kernel built without them): the table.
  const int table = open("/proc/net/tcp", O_RDONLY | O_CLOEXEC);
  if (table < 0) return std::nullopt;
  std::string text;
  char buf[16384];
  for (ssize_t n; (n = read(table, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(table);
  return in_proc_net_tcp(text, local, remote);
}

bool admitted(std::optional<uid_t> peer, uid_t owner, bool anyUser) {
  if (anyUser) return true;
  return peer && (*peer == owner || *peer == 0);
}

}  // namespace peer_uid
