// The two refusals of libusb that the USB testbed cannot make the real one
// give: an open refused for lack of access (the testbed's device nodes are
// files, and root, as CI runs, may open any file) and a libusb that fails to
// initialise. The test programs link with -Wl,--wrap=libusb_open
// -Wl,--wrap=libusb_init, so the library's calls pass through here; every
// other call, and these unless a refusal is set, reach the real libusb.
#pragma once
#include <cstdint>

namespace libusb_refusals {
void deny_access(uint8_t bus, uint8_t address);  // libusb_open gives LIBUSB_ERROR_ACCESS
void fail_init(bool fail);                        // libusb_init gives LIBUSB_ERROR_OTHER
void reset();
}  // namespace libusb_refusals
