/*
 * Makes libusb_open and libusb_init fail on demand: deny_access and fail_init record refusals as a
 * set of (bus, address) pairs and a flag, the wrappers check them before calling the real
 * functions, and reset clears both.
 */
#include "libusb_refusals.h"

#include <libusb.h>

#include <set>
#include <utility>

// Under the linker's --wrap option, these names resolve to the real libusb functions.
extern "C" int __real_libusb_open(libusb_device* dev, libusb_device_handle** handle);
extern "C" int __real_libusb_init(libusb_context** context);

namespace {
std::set<std::pair<uint8_t, uint8_t>>& denied() {
  static std::set<std::pair<uint8_t, uint8_t>> d;
  return d;
}
bool g_failInit = false;
}  // namespace

namespace libusb_refusals {
void deny_access(uint8_t bus, uint8_t address) { denied().insert({bus, address}); }
void fail_init(bool fail) { g_failInit = fail; }
void reset() {
  denied().clear();
  g_failInit = false;
}
}  // namespace libusb_refusals

extern "C" int __wrap_libusb_open(libusb_device* dev, libusb_device_handle** handle) {
  // A denied device returns before the real open runs, so *handle is never written.
  if (denied().count({libusb_get_bus_number(dev), libusb_get_device_address(dev)})) return LIBUSB_ERROR_ACCESS;
  return __real_libusb_open(dev, handle);
}

extern "C" int __wrap_libusb_init(libusb_context** context) {
  if (g_failInit) return LIBUSB_ERROR_OTHER;
  return __real_libusb_init(context);
}
