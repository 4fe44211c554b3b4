// Benchmark (prints figures, asserts nothing):
//  1. round trip of Probix_SendCommandTcp (16-byte command, 64-byte read)
//     through probe-server on loopback, against a plain TCP echo round trip
//     with the same request and reply sizes, measured in the same run; and
//     again while the server holds 500 other, idle connections;
//  2. the same command to a probe model on the USB testbed, in process,
//     through the real libusb (the program runs itself under
//     umockdev-wrapper), and from it the server's own share of the round
//     trip: the probes behind the server are models on the testbed too, whose
//     every USB request crosses umockdev's socket.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "probe_ids.h"
#include "probe_request.h"
#include "probix/probe_usb_driver.h"
#include "stand-ins/usb-testbed/probemodel.h"
#include "tcp_helpers.h"

using Clock = std::chrono::steady_clock;
using namespace tcptest;

namespace {

struct Stats {
  double median_us, mean_us, p99_us;
};

Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  return {v[v.size() / 2], sum / double(v.size()), v[v.size() * 99 / 100]};
}

// An echo peer in its own process, as the server is: reads a 32-byte
// request, answers with 68 bytes.
pid_t start_echo(int* port) {
  int lfd = listen_loopback(port);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = accept(lfd, nullptr, nullptr);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    uint8_t in[32], out[68] = {};
    for (;;) {
      size_t got = 0;
      while (got < sizeof in) {
        ssize_t n = recv(fd, in + got, sizeof in - got, 0);
        if (n <= 0) _exit(0);
        got += size_t(n);
      }
      if (send(fd, out, sizeof out, MSG_NOSIGNAL) != ssize_t(sizeof out)) _exit(0);
    }
  }
  close(lfd);
  return pid;
}

// Round trips of Probix_SendCommandTcp through a fresh probe-server that also
// holds `idle` other connections, each served once and then left open.
bool server_round_trips(const char* devices, int rounds, int idle, std::vector<double>* out) {
  // Past the default bound on one user's connections, the idle ones would
  // be dropped: the bench wants them all open.
  ServerProcess server(devices, {"--max-connections-per-user", std::to_string(idle + 8)});
  if (server.port() <= 0) {
    std::printf("probe-server did not start\n");
    return false;
  }
  std::vector<int> held;
  for (int i = 0; i < idle; ++i) {
    int fd = connect_loopback(server.port());
    uint8_t count = probix_wire::code(probix_wire::Request::DeviceCount);
    if (fd < 0 || send(fd, &count, 1, MSG_NOSIGNAL) != 1 || read_n(fd, 4, 5000).size() != 4) return false;
    held.push_back(fd);
  }
  std::string address = ":" + std::to_string(server.port());
  if (Probix_ReenumerateTcp(2, 0, address.c_str(), 0) != PROBE_OK) return false;
  TDeviceInfo2 info{};
  Probix_GetDeviceInfo2(2, 0, &info, sizeof info);
  if (Probix_OpenDeviceTcp(2, info.reserved, 0) != PROBE_OK) return false;
  uint8_t data[64];
  TDeviceRequest rq = request(PROBIX_ACCESS_READ, 0x20, data, sizeof data);
  for (int i = 0; i < rounds / 10; ++i) Probix_SendCommandTcp(info.reserved, &rq, 0);  // warm up
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    if (Probix_SendCommandTcp(info.reserved, &rq, 0) != PROBE_OK) return false;
    out->push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Probix_CloseDeviceTcp(info.reserved, 0);  // the last entry: disconnects
  for (int fd : held) close(fd);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!usbtestbed::Testbed::enterMockEnvironment(argc, argv)) return 1;
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5000;
  char devices[128];
  std::snprintf(devices, sizeof devices, "1:4:%x:%x:BENCH-PROBE-SERIAL-0000001", probix_ids::kVendorId, plain_model());
  setenv("PROBE_SERVER_BIN", PROBE_SERVER, 0);
  setenv("PROBE_TESTBED_RUN", PROBE_TESTBED_RUN, 0);

  // 1a. through probe-server; 1c. the same beside 500 idle connections
  std::vector<double> server_us, crowded_us;
  if (!server_round_trips(devices, rounds, 0, &server_us)) return 1;
  if (!server_round_trips(devices, rounds, 500, &crowded_us)) return 1;

  // 1b. plain TCP echo with the same sizes
  std::vector<double> echo_us;
  {
    int port = 0;
    pid_t echo = start_echo(&port);
    int fd = connect_loopback(port);
    uint8_t rq[32] = {5}, reply[68];
    auto once = [&] {
      send(fd, rq, sizeof rq, MSG_NOSIGNAL);
      size_t got = 0;
      while (got < sizeof reply) {
        ssize_t n = recv(fd, reply + got, sizeof reply - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
      }
      return true;
    };
    for (int i = 0; i < rounds / 10; ++i) once();
    for (int i = 0; i < rounds; ++i) {
      auto t0 = Clock::now();
      if (!once()) return 1;
      echo_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    close(fd);
    waitpid(echo, nullptr, 0);
  }

  Stats s = stats(server_us), e = stats(echo_us), c = stats(crowded_us);
  std::printf("round trip, %d commands (16-byte command, 64-byte read):\n", rounds);
  std::printf("  Probix_SendCommandTcp via probe-server: median %.1f us, mean %.1f us, p99 %.1f us\n", s.median_us,
              s.mean_us, s.p99_us);
  std::printf("  plain TCP echo (32 -> 68 bytes):        median %.1f us, mean %.1f us, p99 %.1f us\n", e.median_us,
              e.mean_us, e.p99_us);
  std::printf("  ratio: median %.2fx, mean %.2fx   (the testbed's USB cost included)\n", s.median_us / e.median_us,
              s.mean_us / e.mean_us);
  std::printf("  via probe-server with 500 idle connections: median %.1f us, mean %.1f us, p99 %.1f us\n",
              c.median_us, c.mean_us, c.p99_us);

  // 2. a probe model on the testbed, in process
  ProbeModel::Settings spec;
  spec.vendorId = probix_ids::kVendorId;
  spec.productId = plain_model();
  spec.serial = "BENCH-PROBE-SERIAL-00001";
  ProbeModel model(spec);
  usbtestbed::Testbed bed;
  bed.addDevice(1, "4", 4, model.description(), &model);
  Probix_Reenumerate(0, 1);
  TProbixHandle h = PROBIX_NO_HANDLE;
  if (Probix_OpenDevice(0, 0, 0, &h) != PROBE_OK) return 1;
  uint8_t data[64];
  TDeviceRequest rq = request(PROBIX_ACCESS_READ, 0x20, data, sizeof data);
  std::vector<double> local_us;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    if (Probix_SendCommand(h, &rq, 100) != PROBE_OK) return 1;
    local_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (i % 1000 == 999) model.clearTransfers();
  }
  Stats l = stats(local_us);
  std::printf("the same command in process (real libusb, testbed): median %.1f us, mean %.1f us, p99 %.1f us "
              "(%.0f commands/s)\n", l.median_us, l.mean_us, l.p99_us, 1e6 / l.mean_us);
  // With a probe that answered at once, the round trip through the server
  // would be the echo plus the server's own share; the testbed's USB cost is
  // taken out here.
  const double share = s.median_us - l.median_us;
  std::printf("  probe-server's own share: median %.1f us = %.2fx the echo   (target: under 1x, i.e. a round trip "
              "under 2x the echo with a probe that answers at once)\n", share, share / e.median_us);
  Probix_FreeLibrary();
  return 0;
}
