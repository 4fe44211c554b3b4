// Which local user is behind a loopback TCP connection. A TCP socket carries
// no credentials of its peer, but on Linux the kernel knows who created every
// socket: its socket diagnostics answer for one connection over netlink, and
// /proc/net/tcp lists every connection with the uid of its owner.
#pragma once
#include <netinet/in.h>
#include <sys/types.h>

#include <optional>
#include <string_view>

namespace peer_uid {

// One end of an IPv4 TCP connection: address and port in network byte order,
// as getsockname and getpeername give them.
struct Endpoint {
  in_addr_t addr = 0;
  in_port_t port = 0;
};

// The owner of the connected socket whose own end is `local` and whose other
// end is `remote`, from the kernel's socket diagnostics; none when the kernel
// does not answer or has no such connection.
std::optional<uid_t> by_sock_diag(Endpoint local, Endpoint remote);

// The same, looked up in the text of /proc/net/tcp.
std::optional<uid_t> in_proc_net_tcp(std::string_view table, Endpoint local, Endpoint remote);

// The user behind the accepted connection `fd`: the owner of the socket at
// its other end (socket diagnostics, else /proc/net/tcp).
std::optional<uid_t> of_connection(int fd);

// Whether a server run by `owner` serves a connection whose user is `peer`:
// its owner and root, or anyone when anyUser is set. A connection whose user
// cannot be told is refused.
bool admitted(std::optional<uid_t> peer, uid_t owner, bool anyUser);

}  // namespace peer_uid
