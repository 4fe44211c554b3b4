// usb-testbed-run: runs a program with device models on the USB testbed, for
// tests whose USB side runs in another process than the test (probe-server
// started by a test, a Java virtual machine loading probe-usb-driver), and to
// try dosedesk-cli fw-update without an instrument. The models live here, the
// program gets the testbed's devices through umockdev (LD_PRELOAD and
// UMOCKDEV_DIR, set here for it).
//
//   usb-testbed-run [--probes "BUS:ADDR:VID:PID:SERIAL[:2];..."]
//                   [--bootloader VID:PID:SERIAL] -- PROGRAM [ARGS...]
//
// Entries are separated by ';' or ','.
//
// VID and PID are hex; flag 2 gives the probe its second interface and a
// second IN endpoint on each. Exits with the program's exit status (128 +
// signal when a signal ended it).
#include "stand-ins/usb-testbed/dfubootloadermodel.h"
#include "stand-ins/usb-testbed/probemodel.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

pid_t g_child = -1;

void forward(int signal)
{
    if (g_child > 0)
        kill(g_child, signal);
}

bool parseProbes(const std::string &text, std::vector<ProbeModel::Settings> &probes, std::vector<int> &buses,
                 std::vector<int> &addresses)
{
    std::string list = text;
    for (char &c : list)
        c = c == ',' ? ';' : c;
    std::stringstream all(list);
    std::string entry;
    while (std::getline(all, entry, ';')) {
        if (entry.empty())
            continue;
        std::vector<std::string> f;
        std::stringstream fields(entry);
        std::string field;
        while (std::getline(fields, field, ':'))
            f.push_back(field);
        if (f.size() < 5 || f.size() > 6 || (f.size() == 6 && f[5] != "2" && !f[5].empty()))
            return false;
        ProbeModel::Settings s;
        s.vendorId = uint16_t(std::strtoul(f[2].c_str(), nullptr, 16));
        s.productId = uint16_t(std::strtoul(f[3].c_str(), nullptr, 16));
        s.serial = f[4];
        s.secondInterface = s.secondIn = f.size() == 6 && f[5] == "2";
        const int bus = std::atoi(f[0].c_str()), address = std::atoi(f[1].c_str());
        if (bus < 1 || bus > 127 || address < 1 || address > 127)
            return false;
        if (probes.size() >= 80)
            return false;
        probes.push_back(s);
        buses.push_back(bus);
        addresses.push_back(address);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::string spec, bootloader;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--probes") == 0 && i + 1 < argc) {
            spec = argv[++i];
        } else if (std::strcmp(argv[i], "--bootloader") == 0 && i + 1 < argc) {
            bootloader = argv[++i];
        } else {
            std::fprintf(stderr, "usage: usb-testbed-run [--probes SPEC] [--bootloader VID:PID:SERIAL] -- PROGRAM [ARGS...]\n");
            return 125;
        }
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usb-testbed-run: no program given\n");
        return 125;
    }
    std::vector<ProbeModel::Settings> settings;
    std::vector<int> buses, addresses;
    if (!parseProbes(spec, settings, buses, addresses)) {
        std::fprintf(stderr, "usb-testbed-run: bad probe list \"%s\"\n", spec.c_str());
        return 125;
    }
    usbtestbed::Testbed bed;  // sets UMOCKDEV_DIR for the program
    std::vector<std::unique_ptr<ProbeModel>> models;
    // Ports count down: libusb, starting, takes the devices in the order of
    // their sysfs paths and lists the last one found first, so the program
    // lists the probes in the order given.
    for (size_t k = 0; k < settings.size(); ++k) {
        models.push_back(std::make_unique<ProbeModel>(settings[k]));
        bed.addDevice(buses[k], std::to_string(90 - k), addresses[k], models.back()->description(),
                      models.back().get());
    }
    // The instrument's boot loader, its flash holding an old firmware.
    std::unique_ptr<DfuBootloaderModel> loader;
    if (!bootloader.empty()) {
        const size_t a = bootloader.find(':'), b = bootloader.find(':', a == std::string::npos ? a : a + 1);
        if (a == std::string::npos || b == std::string::npos) {
            std::fprintf(stderr, "usb-testbed-run: --bootloader takes VID:PID:SERIAL\n");
            return 125;
        }
        DfuBootloaderModel::Settings s;
        s.serialNumber = bootloader.substr(b + 1);
        s.erasePollMs = 5;
        loader = std::make_unique<DfuBootloaderModel>(s);
        std::fill(loader->flash().begin(), loader->flash().end(), 0x00);
        bed.addDevice(1, "1", 1,
                      loader->description(uint16_t(std::strtoul(bootloader.substr(0, a).c_str(), nullptr, 16)),
                                          uint16_t(std::strtoul(bootloader.substr(a + 1, b - a - 1).c_str(), nullptr, 16))),
                      loader.get());
    }
    const char *preload = std::getenv("LD_PRELOAD");
    const std::string withMock = std::string("libumockdev-preload.so.0") + (preload ? ":" + std::string(preload) : "");

    std::signal(SIGTERM, forward);
    std::signal(SIGINT, forward);
    g_child = fork();
    if (g_child < 0) {
        std::perror("usb-testbed-run: fork");
        return 125;
    }
    if (g_child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the models
        setenv("LD_PRELOAD", withMock.c_str(), 1);
        execvp(argv[i + 1], argv + i + 1);
        std::fprintf(stderr, "usb-testbed-run: cannot run %s: %s\n", argv[i + 1], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    while (waitpid(g_child, &status, 0) < 0 && errno == EINTR) {
    }
    if (loader)
        std::fprintf(stderr, "usb-testbed-run: the boot loader model %s DFU mode%s\n",
                     loader->leftDfu() ? "left" : "is still in", loader->leftDfu() ? " to start the new firmware" : "");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
