// The USB side of probe-usb-driver with the real libusb against models of
// the probes on the USB testbed (app/stand-ins/usb-testbed). Run under
// umockdev-wrapper.
#include <libusb.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "check.h"
#include "libusb_refusals.h"
#include "probe_request.h"
#include "probe_ids.h"
#include "probix/probe_usb_driver.h"
#include "stand-ins/usb-testbed/probemodel.h"

using probix_ids::kOldModelId;
using probix_ids::kProductIds;
using probix_ids::kSecondInterfaceId;
using probix_ids::kVendorId;
using Fault = ProbeModel::Fault;

namespace {

// Picks the first product id in kProductIds that is neither the old model nor the two-interface
// model. This gives tests a one-interface probe that opens normally. It returns 0 if the table
// holds no such id.
uint16_t plain_model() {
  for (uint16_t pid : kProductIds)
    if (pid != kOldModelId && pid != kSecondInterfaceId) return pid;
  return 0;
}

// Describes one probe to plug in: the model's settings, plus its bus and address on the testbed
// and which refusals to apply to it.
struct Spec {
  ProbeModel::Settings settings;
  uint8_t bus = 1;
  uint8_t address = 1;
  bool openRefused = false;  // libusb_open fails with an I/O-like error
  // When set, libusb_refusals::deny_access is applied to this bus and address, so opening the
  // probe reports PROBE_ACCESS_DENIED.
  bool accessDenied = false;
};

// For the two-interface product id, both secondInterface and secondIn are turned on. A test that
// wants the model without that interface clears secondInterface afterwards.
Spec probe(uint8_t address, std::string serial, uint16_t pid = plain_model(), uint8_t bus = 1) {
  Spec s;
  s.bus = bus;
  s.address = address;
  s.settings.vendorId = kVendorId;
  s.settings.productId = pid;
  s.settings.serial = std::move(serial);
  if (pid == kSecondInterfaceId) s.settings.secondInterface = s.settings.secondIn = true;
  return s;
}

// The probes on the testbed, each with its model.
struct Bus {
  usbtestbed::Testbed bed;
  // The models are owned through unique_ptr, so the pointer given to addDevice stays valid while
  // the vector grows and across a replug.
  std::vector<std::unique_ptr<ProbeModel>> models;
  // Indexed like models. An empty path marks the probe as gone, which unplugAll relies on.
  std::vector<std::string> paths;  // empty once unplugged

  // Returns the device number that unplug, replug and model take. It is the plug order, not the
  // order in which libusb lists devices. refuseOpen runs after attach because it needs the testbed
  // path.
  int plug(const Spec& spec) {
    models.push_back(std::make_unique<ProbeModel>(spec.settings));
    paths.push_back(attach(*models.back(), spec.bus, spec.address));
    if (spec.openRefused) bed.refuseOpen(paths.back());
    if (spec.accessDenied) libusb_refusals::deny_access(spec.bus, spec.address);
    return int(models.size()) - 1;
  }
  std::string attach(ProbeModel& model, uint8_t busNumber, uint8_t address) {
    // The port follows the address: unique on the bus.
    return bed.addDevice(busNumber, std::to_string(address), address, model.description(), &model);
  }
  // Clearing the path marks the device as unplugged, so unplugAll skips it later.
  void unplug(int device) {
    bed.removeDevice(paths[size_t(device)]);
    paths[size_t(device)].clear();
  }
  // The device leaves and comes back, as after a replug.
  void replug(int device, uint8_t busNumber, uint8_t address) {
    unplug(device);
    models[size_t(device)]->powerCycle();
    paths[size_t(device)] = attach(*models[size_t(device)], busNumber, address);
  }
  // The index is the plug order. With a single probe plugged, model(0) and model(dev) are the same
  // model.
  ProbeModel& model(int device) { return *models[size_t(device)]; }
  void unplugAll() {
    for (size_t i = 0; i < paths.size(); ++i)
      if (!paths[i].empty()) unplug(int(i));
  }
};

// Replaced by fresh, which main hands to check::run. bus() dereferences it, so it must be set
// before any test uses the testbed.
std::unique_ptr<Bus> g_bus;
Bus& bus() { return *g_bus; }

// The handles open on the testbed, once they number expected (a close
// reaches the testbed a moment after it returns), or after a second.
int open_handles(int expected = 0) {
  // waitFor polls for at most 1000 ms. The count is returned either way, so a mismatch shows up as
  // a wrong number in CHECK_EQ rather than as a hang.
  usbtestbed::Testbed::waitFor([expected] { return bus().bed.openHandles() == expected; }, 1000);
  return bus().bed.openHandles();
}

std::string serial_of(TEnumProbixInterface kind, uint8_t index) {
  TDeviceInfo info;
  if (Probix_GetDeviceInfo(kind, index, &info, sizeof info) != PROBE_OK) return "<none>";
  return info.enumUniqueId;
}

// 24 characters long, the one text length the driver passes through unchanged.
const std::string kSerial24 = "PRBX0123456789ABCDEFGHIJ";

// libusb lists devices in an order of its own (newest first, or as sysfs
// lists them): the tests find probes by their serial's first letter.
uint8_t index_of(TEnumProbixInterface kind, char first) {
  // Because an unreadable serial reads as "", index_of(kind, '\0') finds a probe that could not be
  // opened. If no serial matches, the function returns 0xFF.
  for (uint8_t i = 0; i < Probix_GetNbDevices(kind); ++i)
    if (serial_of(kind, i)[0] == first) return i;
  return 0xFF;
}

std::vector<std::string> serials(TEnumProbixInterface kind) {
  std::vector<std::string> out;
  // Sorting makes the comparisons independent of libusb's order. An empty serial sorts first,
  // which is why a denied probe shows up as {"", kSerial24}.
  for (uint8_t i = 0; i < Probix_GetNbDevices(kind); ++i) out.push_back(serial_of(kind, i));
  std::sort(out.begin(), out.end());
  return out;
}

// Replaces the first character of kSerial24, so serial('A') is "ARBX0123456789ABCDEFGHIJ". The
// result keeps the 24-character length.
std::string serial(char first) { return first + kSerial24.substr(1); }

// The order matters here. Probix_FreeLibrary closes the driver's handles while the old testbed
// still exists, the refusals are cleared, and the old Bus is destroyed before the new one is
// built, so two testbeds never exist at once.
void fresh() {
  Probix_FreeLibrary();
  libusb_refusals::reset();
  g_bus.reset();
  g_bus = std::make_unique<Bus>();
}

// The result is checked, but h is returned even on failure, in which case it is still
// PROBIX_NO_HANDLE.
TProbixHandle open_ok(TEnumProbixInterface kind, uint8_t index) {
  TProbixHandle h = PROBIX_NO_HANDLE;
  CHECK_EQ(Probix_OpenDevice(kind, index, 0, &h), PROBE_OK);
  return h;
}

}  // namespace

// All six product ids in kProductIds are listed on interface kind 0, and only the two-interface
// model on kind 1. The foreign vendor id differs in both bytes, and product 0x0001 is not in the
// table.
TEST(enumerate_accepts_the_six_models_and_nothing_else) {
  for (unsigned i = 0; i < 6; ++i) bus().plug(probe(uint8_t(10 + i), kSerial24, kProductIds[i]));
  Spec foreignVendor = probe(20, kSerial24);
  foreignVendor.settings.vendorId = uint16_t(kVendorId ^ 0x0101);
  bus().plug(foreignVendor);
  bus().plug(probe(21, kSerial24, 0x0001));

  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  CHECK_EQ(Probix_GetNbDevices(0), 6u);
  CHECK_EQ(Probix_Reenumerate(1, 0), PROBE_OK);
  CHECK_EQ(Probix_GetNbDevices(1), 1u);
  // An unknown kind gives a count of 0, while reenumerating kind 2 is refused outright.
  CHECK_EQ(Probix_GetNbDevices(7), 0u);
  CHECK_EQ(Probix_Reenumerate(2, 0), PROBE_BAD_PARAMETER);

  TDeviceInfo info;
  // The 0x5A fill means the zero checks on devPath and deviceUsed prove the driver wrote those
  // fields.
  std::memset(&info, 0x5A, sizeof info);
  CHECK_EQ(Probix_GetDeviceInfo(1, 0, &info, sizeof info), PROBE_OK);
  CHECK_EQ(info.productId, kSecondInterfaceId);
  CHECK_EQ(info.vendorId, kVendorId);
  CHECK_EQ(std::string(info.enumUniqueId), kSerial24);
  CHECK_EQ(info.devPath[0], 0);
  CHECK_EQ(info.deviceUsed, 0);
  // Both lists are sorted, because libusb's listing order does not match kProductIds.
  std::vector<uint16_t> listed, accepted(kProductIds, kProductIds + 6);
  for (unsigned i = 0; i < 6; ++i) {
    CHECK_EQ(Probix_GetDeviceInfo(0, uint8_t(i), &info, sizeof info), PROBE_OK);
    listed.push_back(info.productId);
  }
  std::sort(listed.begin(), listed.end());
  std::sort(accepted.begin(), accepted.end());
  CHECK(listed == accepted);
  // Reading serials opens each probe once and closes it again.
  CHECK_EQ(open_handles(), 0);
}

TEST(enumerate_converts_serial_descriptors) {
  // A 12-byte binary serial is expected to come back as its 24 uppercase hex digits. Serials of
  // 16, 31 and 0 characters are expected as "Unexpected_SN_Format".
  std::string raw12 = {'\x00', '\x1a', '\xff', 'A', '\x10', '\x7f', '\x80', '\x01', '\x02', '\x03', '\x04', '\xfe'};
  struct Row {
    Spec spec;
    std::string serial;
  } rows[] = {
      {probe(1, raw12), "001AFF41107F8001020304FE"},
      {probe(2, kSerial24), kSerial24},
      {probe(3, "SHORT-SERIAL-16C"), "Unexpected_SN_Format"},
      {probe(4, std::string(31, 'x')), "Unexpected_SN_Format"},
      {probe(5, ""), "Unexpected_SN_Format"},
  };
  // The empty-serial row also fails its serial request, so its expectation becomes "Cant_get_SN"
  // instead.
  rows[4].spec.settings.serialRequestFails = true;
  rows[4].serial = "Cant_get_SN";
  for (auto& r : rows) bus().plug(r.spec);
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  CHECK_EQ(Probix_GetNbDevices(0), 5u);
  std::vector<std::string> expected;
  for (auto& r : rows) expected.push_back(r.serial);
  std::sort(expected.begin(), expected.end());
  CHECK(serials(0) == expected);
}

// Both probes stay listed even though reenumeration reports PROBE_ACCESS_DENIED. The denied one
// simply has an empty serial.
TEST(enumerate_lists_probes_that_cannot_be_opened) {
  bus().plug(probe(1, kSerial24));
  Spec denied = probe(2, kSerial24);
  denied.accessDenied = true;
  bus().plug(denied);
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_ACCESS_DENIED);
  CHECK_EQ(Probix_GetNbDevices(0), 2u);
  CHECK(serials(0) == std::vector<std::string>({"", kSerial24}));
  TProbixHandle h = PROBIX_NO_HANDLE;
  CHECK_EQ(Probix_OpenDevice(0, index_of(0, '\0'), 0, &h), PROBE_ACCESS_DENIED);
  CHECK_EQ(Probix_OpenDevice(0, index_of(0, 'P'), 0, &h), PROBE_OK);

  // Starts over on a new bus to check a probe whose open fails with an I/O-like error. It is
  // listed with an empty serial, and opening it reports PROBE_USB_ERROR.
  fresh();
  Spec broken = probe(3, kSerial24);
  broken.openRefused = true;
  bus().plug(broken);
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_USB_ERROR);
  CHECK_EQ(Probix_GetNbDevices(0), 1u);
  CHECK_EQ(serial_of(0, 0), std::string());
  CHECK_EQ(Probix_OpenDevice(0, 0, 0, &h), PROBE_USB_ERROR);

  fresh();
  // When libusb cannot initialise, reenumeration fails and the table stays empty.
  libusb_refusals::fail_init(true);
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_USB_ERROR);
  CHECK_EQ(Probix_GetNbDevices(0), 0u);
}

TEST(reenumerate_keeps_present_probes_and_drops_those_that_left) {
  int a = bus().plug(probe(1, serial('A')));
  int b = bus().plug(probe(2, serial('B')));
  int c = bus().plug(probe(3, serial('C')));
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  TProbixHandle ha = open_ok(0, index_of(0, 'A'));
  TProbixHandle hb = open_ok(0, index_of(0, 'B'));
  // Opening B as well gives two libusb handles on the testbed.
  CHECK_EQ(open_handles(2), 2);

  bus().unplug(b);
  bus().replug(c, 1, 9);  // back at another address: a new probe to the table
  bus().plug(probe(4, serial('D')));
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  // The three entries are A kept, C at its new address, and D newly plugged.
  CHECK_EQ(Probix_GetNbDevices(0), 3u);
  // The probe kept comes first, the new ones after it.
  CHECK_EQ(serial_of(0, 0)[0], 'A');
  CHECK(serials(0) == std::vector<std::string>({serial('A'), serial('C'), serial('D')}));
  // A keeps its open handle and still works; B was closed and forgotten.
  CHECK_EQ(open_ok(0, 0), ha);
  uint8_t data[8];
  TDeviceRequest rq = request(PROBIX_ACCESS_READ, 0x33, data, sizeof data);
  CHECK_EQ(Probix_SendCommand(ha, &rq, 100), PROBE_OK);
  // B left, so reenumeration closed its handle. Both commands and close on that handle are now
  // refused.
  CHECK_EQ(Probix_SendCommand(hb, &rq, 100), PROBE_BAD_PARAMETER);
  CHECK_EQ(Probix_CloseDevice(hb), PROBE_BAD_PARAMETER);
  // Only A is open; C and D were listed but never opened.
  CHECK_EQ(open_handles(1), 1);

  // Back at the same address: the record (and handle) stay; the old USB
  // handle now belongs to a device that is gone, so commands fail until the
  // probe is closed and opened again.
  bus().replug(a, 1, 1);
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  CHECK_EQ(Probix_GetNbDevices(0), 3u);
  CHECK_EQ(open_ok(0, 0), ha);
  CHECK_EQ(Probix_SendCommand(ha, &rq, 100), PROBE_TRANSFER_ERROR);
  // Closing succeeds even though the USB device behind the handle has gone. The next open gets a
  // working USB handle.
  CHECK_EQ(Probix_CloseDevice(ha), PROBE_OK);
  TProbixHandle again = open_ok(0, 0);
  CHECK_EQ(Probix_SendCommand(again, &rq, 100), PROBE_OK);

  // Clearing closes everything and starts from an empty table.
  CHECK_EQ(Probix_Reenumerate(0, 1), PROBE_OK);
  CHECK_EQ(open_handles(), 0);
  // After clearing, the table is rebuilt from the bus with the same three probes.
  CHECK_EQ(Probix_GetNbDevices(0), 3u);
  CHECK_EQ(Probix_SendCommand(again, &rq, 100), PROBE_BAD_PARAMETER);

  // Everything unplugged: an empty bus empties the table.
  bus().unplugAll();
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  CHECK_EQ(Probix_GetNbDevices(0), 0u);
}

// Both probes sit at address 5, and both testbed ports are named "5". The second reenumeration
// keeps the count at 2, so records are matched by bus as well as by address.
TEST(reenumerate_tells_apart_probes_with_one_address_on_two_buses) {
  bus().plug(probe(5, serial('X'), plain_model(), 1));
  bus().plug(probe(5, serial('Y'), plain_model(), 2));
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  CHECK_EQ(Probix_GetNbDevices(0), 2u);
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  CHECK_EQ(Probix_GetNbDevices(0), 2u);
  CHECK(serials(0) == std::vector<std::string>({serial('X'), serial('Y')}));
}

TEST(table_holds_26_probes) {
  // 27 probes, each with a serial of 24 copies of one letter, against a table of 26.
  for (int i = 0; i < 27; ++i) bus().plug(probe(uint8_t(i + 1), std::string(24, char('A' + i))));
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  CHECK_EQ(Probix_GetNbDevices(0), 26u);
  // Which probe is left out depends on libusb's order, so the test saves the first listing rather
  // than naming the missing serial.
  const std::vector<std::string> known = serials(0);
  // The 26 known probes stay; the one left out is still left out.
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  CHECK_EQ(Probix_GetNbDevices(0), 26u);
  CHECK(serials(0) == known);
  TDeviceInfo2 info;
  // Index 26 is the first one past the full table.
  CHECK_EQ(Probix_GetDeviceInfo2(0, 26, &info, sizeof info), PROBE_BAD_PARAMETER);
}

// copied is the number of bytes the full record fills, min(size, 4133), and the serial sits at
// offset 4096. For size 5000, status is PROBE_RECORD_TOO_LARGE and 4133 bytes are copied. The
// serial is checked because 4133 > 4120, bytes 4133 to 4999 must be zero, and bytes from 5000 on
// stay 0xEE.
TEST(get_device_info_sizes) {
  bus().plug(probe(1, kSerial24));
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  struct Row {
    uint32_t size;
    uint32_t status;
  } rows[] = {{4133, PROBE_OK}, {5000, PROBE_RECORD_TOO_LARGE}, {296, PROBE_OK}, {295, PROBE_BAD_PARAMETER},
              {200, PROBE_BAD_PARAMETER}, {0, PROBE_BAD_PARAMETER}};
  for (const Row& r : rows) {
    std::vector<uint8_t> buf(6000, 0xEE);
    CHECK_EQ(Probix_GetDeviceInfo(0, 0, reinterpret_cast<TDeviceInfo*>(buf.data()), r.size), r.status);
    uint32_t copied = std::min<uint32_t>(r.size, 4133);
    // Sizes below 4120 do not reach the serial, so only its presence in a large enough record is
    // checked.
    if (copied > 4096 + 24) CHECK(std::memcmp(&buf[4096], kSerial24.data(), 24) == 0);
    for (uint32_t i = copied; i < r.size; ++i)
      if (!CHECK_EQ(buf[i], 0)) break;
    for (uint32_t i = r.size; i < buf.size(); ++i)
      if (!CHECK_EQ(buf[i], 0xEE)) break;
  }
  TDeviceInfo info;
  // Kind 2 is reported as not supported here, while kind 3 is a bad parameter. Index 1 is out of
  // range with only one probe plugged.
  CHECK_EQ(Probix_GetDeviceInfo(2, 0, &info, sizeof info), PROBE_NOT_SUPPORTED);
  CHECK_EQ(Probix_GetDeviceInfo(3, 0, &info, sizeof info), PROBE_BAD_PARAMETER);
  CHECK_EQ(Probix_GetDeviceInfo(0, 1, &info, sizeof info), PROBE_BAD_PARAMETER);
  CHECK_EQ(Probix_GetDeviceInfo(0, 0, nullptr, sizeof info), PROBE_BAD_PARAMETER);
}

// Any size up to 41 succeeds with a prefix of the record, including 0. Larger sizes report
// PROBE_RECORD_TOO_LARGE but still copy all 41 bytes and zero the rest.
TEST(get_device_info2_sizes) {
  bus().plug(probe(1, kSerial24));
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  struct Row {
    uint32_t size;
    uint32_t status;
  } rows[] = {{41, PROBE_OK}, {42, PROBE_RECORD_TOO_LARGE}, {100, PROBE_RECORD_TOO_LARGE},
              {20, PROBE_OK}, {1, PROBE_OK}, {0, PROBE_OK}};
  for (const Row& r : rows) {
    std::vector<uint8_t> buf(128, 0xEE);
    CHECK_EQ(Probix_GetDeviceInfo2(0, 0, reinterpret_cast<TDeviceInfo2*>(buf.data()), r.size), r.status);
    // Built zeroed with only the expected fields set, so comparing the first copied bytes checks
    // that a partial copy is a prefix of the full record. For size 20, the first 20 bytes must
    // match and bytes 20 to 127 stay 0xEE.
    TDeviceInfo2 expect{};
    std::memcpy(expect.enumUniqueId, kSerial24.data(), 24);
    expect.vendorId = kVendorId;
    expect.productId = plain_model();
    uint32_t copied = std::min<uint32_t>(r.size, 41);
    CHECK(std::memcmp(buf.data(), &expect, copied) == 0);
    for (uint32_t i = copied; i < r.size; ++i)
      if (!CHECK_EQ(buf[i], 0)) break;
    // Nothing past the caller's record is touched.
    for (uint32_t i = r.size; i < buf.size(); ++i)
      if (!CHECK_EQ(buf[i], 0xEE)) break;
  }
  TDeviceInfo2 info;
  CHECK_EQ(Probix_GetDeviceInfo2(3, 0, &info, 41), PROBE_BAD_PARAMETER);
  CHECK_EQ(Probix_GetDeviceInfo2(0, 0, nullptr, 41), PROBE_BAD_PARAMETER);
}

// Three probes are plugged: a plain one (P), the old model (O), and one whose interface claim
// fails (B).
TEST(open_and_close) {
  bus().plug(probe(1, serial('P')));
  bus().plug(probe(2, serial('O'), kOldModelId));
  Spec busy = probe(3, serial('B'));
  busy.settings.claimFails = true;
  bus().plug(busy);
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);

  TProbixHandle h = open_ok(0, index_of(0, 'P'));
  CHECK(h != PROBIX_NO_HANDLE);
  CHECK_EQ(open_ok(0, index_of(0, 'P')), h);
  CHECK_EQ(open_handles(1), 1);
  // Two opens of the same probe claim its interface once.
  CHECK_EQ(bus().bed.claimedInterfaces(), 1);

  TProbixHandle other = PROBIX_NO_HANDLE;
  // The old model is listed but refused at open. The failed claim gives PROBE_USB_ERROR, and the
  // open-handle count stays at 1, so the failed open does not leave a handle open.
  CHECK_EQ(Probix_OpenDevice(0, index_of(0, 'O'), 0, &other), PROBE_MODEL_NOT_SUPPORTED);
  CHECK_EQ(Probix_OpenDevice(0, index_of(0, 'B'), 0, &other), PROBE_USB_ERROR);
  CHECK_EQ(open_handles(1), 1);
  // Index 3 is past the three listed probes.
  CHECK_EQ(Probix_OpenDevice(0, 3, 0, &other), PROBE_BAD_PARAMETER);
  CHECK_EQ(Probix_OpenDevice(2, 0, 0, &other), PROBE_BAD_PARAMETER);
  CHECK_EQ(Probix_OpenDevice(0, 0, 0, nullptr), PROBE_BAD_PARAMETER);

  CHECK_EQ(Probix_CloseDevice(h), PROBE_OK);
  CHECK_EQ(open_handles(), 0);
  CHECK_EQ(bus().bed.claimedInterfaces(), 0);
  // A handle that was already closed, and any unknown value, are both refused.
  CHECK_EQ(Probix_CloseDevice(h), PROBE_BAD_PARAMETER);
  CHECK_EQ(Probix_CloseDevice(PROBIX_NO_HANDLE), PROBE_BAD_PARAMETER);
  CHECK_EQ(Probix_CloseDevice(12345), PROBE_BAD_PARAMETER);
}

// The test plugs one probe, so dev is 0 and model(0) is the same model.
TEST(commands_move_command_and_data_on_the_right_endpoints) {
  int dev = bus().plug(probe(1, kSerial24));
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  TProbixHandle h = open_ok(0, 0);

  // Write: command then data on the OUT endpoint; read back through LOAD.
  std::vector<uint8_t> payload(300);
  // i * 7 wraps in uint8_t, giving a payload that is not all one value.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7);
  TDeviceRequest store = request(PROBIX_ACCESS_WRITE, ProbeModel::kStore, payload.data(), uint32_t(payload.size()));
  // The length goes into cdb[1] (low byte) and cdb[2] (high byte): 300 is 0x012C, so cdb[1] = 0x2C
  // and cdb[2] = 0x01.
  store.cdb[1] = uint8_t(payload.size());
  store.cdb[2] = uint8_t(payload.size() >> 8);
  bus().model(0).clearTransfers();
  CHECK_EQ(Probix_SendCommand(h, &store, 100), PROBE_OK);
  CHECK_EQ(bus().model(0).transfers().size(), size_t(2));
  CHECK_EQ(bus().model(0).transfers()[0].endpoint, 0x01);
  // The command phase is a 16-byte transfer on OUT endpoint 0x01, followed by the data on the same
  // endpoint.
  CHECK_EQ(bus().model(0).transfers()[0].data.size(), size_t(16));
  CHECK_EQ(bus().model(0).transfers()[1].endpoint, 0x01);
  CHECK(bus().model(dev).stored(0) == payload);

  std::vector<uint8_t> back(300, 0);
  TDeviceRequest load = request(PROBIX_ACCESS_READ, ProbeModel::kLoad, back.data(), 300);
  CHECK_EQ(Probix_SendCommand(h, &load, 100), PROBE_OK);
  CHECK(back == payload);
  CHECK_EQ(bus().model(0).transfers().back().endpoint, 0x81);

  // Any access type other than 0 and 3 reads from the first IN endpoint.
  uint8_t in[4] = {};
  TDeviceRequest other = request(7, 0x40, in, 4);
  CHECK_EQ(Probix_SendCommand(h, &other, 100), PROBE_OK);
  CHECK_EQ(in[3], 0x43);

  // No data phase: only the command goes out.
  bus().model(0).clearTransfers();
  // A request with no buffer and zero length is accepted. The same null buffer with length 4 is
  // refused below.
  TDeviceRequest bare = request(PROBIX_ACCESS_READ, 0x50, nullptr, 0);
  CHECK_EQ(Probix_SendCommand(h, &bare, 100), PROBE_OK);
  CHECK_EQ(bus().model(0).transfers().size(), size_t(1));

  // Access type 3 needs the second IN endpoint, which this model lacks.
  bus().model(0).clearTransfers();
  TDeviceRequest trace = request(PROBIX_ACCESS_READ_2, 0, in, 4);
  CHECK_EQ(Probix_SendCommand(h, &trace, 100), PROBE_NOT_SUPPORTED);
  // The unsupported request is rejected before anything reaches the bus.
  CHECK(bus().model(0).transfers().empty());

  TDeviceRequest nullBuffer = request(PROBIX_ACCESS_READ, 0x50, nullptr, 4);
  CHECK_EQ(Probix_SendCommand(h, &nullBuffer, 100), PROBE_BAD_PARAMETER);
  CHECK_EQ(Probix_SendCommand(h, nullptr, 100), PROBE_BAD_PARAMETER);
  CHECK_EQ(Probix_CloseDevice(h), PROBE_OK);
  CHECK_EQ(Probix_SendCommand(h, &bare, 100), PROBE_BAD_PARAMETER);
}

// A fault in the command phase ends the request after one transfer. Timeout faults map to
// PROBE_TIMEOUT and the others to PROBE_TRANSFER_ERROR. Without a fault, both phases run.
TEST(commands_report_transfer_faults) {
  int dev = bus().plug(probe(1, kSerial24));
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  TProbixHandle h = open_ok(0, 0);
  uint8_t in[64];
  struct Row {
    std::vector<Fault> faults;
    uint32_t status;
    size_t transfers;  // how many transfers were attempted
  } rows[] = {
      {{Fault::Timeout}, PROBE_TIMEOUT, 1},
      {{Fault::TimeoutAfterHalf}, PROBE_TIMEOUT, 1},
      {{Fault::Short}, PROBE_TRANSFER_ERROR, 1},
      {{Fault::IoError}, PROBE_TRANSFER_ERROR, 1},
      {{}, PROBE_OK, 2},
  };
  for (auto& r : rows) {
    for (auto f : r.faults) bus().model(dev).queueFault(f);
    bus().model(0).clearTransfers();
    TDeviceRequest rq = request(PROBIX_ACCESS_READ, 0x11, in, sizeof in);
    CHECK_EQ(Probix_SendCommand(h, &rq, 100), r.status);
    CHECK_EQ(bus().model(0).transfers().size(), r.transfers);
  }
  // Faults in the data phase, after a good command phase, in both directions.
  struct DataRow {
    uint8_t accessType;
    Fault fault;
    uint32_t status;
  } dataRows[] = {{PROBIX_ACCESS_READ, Fault::Short, PROBE_TRANSFER_ERROR},
                  {PROBIX_ACCESS_READ, Fault::Timeout, PROBE_TIMEOUT},
                  {PROBIX_ACCESS_WRITE, Fault::Short, PROBE_TRANSFER_ERROR},
                  {PROBIX_ACCESS_WRITE, Fault::IoError, PROBE_TRANSFER_ERROR}};
  for (const DataRow& r : dataRows) {
    // Queuing Pass first lets the command transfer through, so the second fault lands on the data
    // phase and two transfers are seen.
    bus().model(dev).queueFault(Fault::Pass);
    bus().model(dev).queueFault(r.fault);
    bus().model(0).clearTransfers();
    TDeviceRequest rq = request(r.accessType, 0x11, in, sizeof in);
    CHECK_EQ(Probix_SendCommand(h, &rq, 100), r.status);
    CHECK_EQ(bus().model(0).transfers().size(), size_t(2));
  }
}

// On the two-interface model, each interface kind gets its own handle and claim. Kind 1 sends on
// 0x03 and reads on 0x83. Access type 3 reads 0x82 on kind 0 and 0x84 on kind 1.
TEST(second_interface_has_its_own_endpoints) {
  int dev = bus().plug(probe(1, kSerial24, kSecondInterfaceId));
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  CHECK_EQ(Probix_Reenumerate(1, 0), PROBE_OK);
  TProbixHandle h0 = open_ok(0, 0);
  TProbixHandle h1 = open_ok(1, 0);
  CHECK(h0 != h1);
  CHECK_EQ(bus().bed.claimedInterfaces(), 2);

  uint8_t in[8] = {};
  bus().model(0).clearTransfers();
  TDeviceRequest rq = request(PROBIX_ACCESS_READ, 0x21, in, sizeof in);
  CHECK_EQ(Probix_SendCommand(h1, &rq, 100), PROBE_OK);
  CHECK_EQ(bus().model(0).transfers()[0].endpoint, 0x03);
  CHECK_EQ(bus().model(0).transfers()[1].endpoint, 0x83);

  // Access type 3: the second IN stream only, with no command phase.
  bus().model(0).clearTransfers();
  TDeviceRequest trace = request(PROBIX_ACCESS_READ_2, 0, in, sizeof in);
  CHECK_EQ(Probix_SendCommand(h0, &trace, 100), PROBE_OK);
  CHECK_EQ(bus().model(0).transfers().size(), size_t(1));
  CHECK_EQ(bus().model(0).transfers()[0].endpoint, 0x82);
  CHECK_EQ(in[7], 7);
  CHECK_EQ(Probix_SendCommand(h1, &trace, 100), PROBE_OK);
  CHECK_EQ(bus().model(0).transfers().back().endpoint, 0x84);
  (void)dev;

  CHECK_EQ(Probix_CloseDevice(h0), PROBE_OK);
  CHECK_EQ(Probix_CloseDevice(h1), PROBE_OK);
  CHECK_EQ(open_handles(), 0);
}

// secondIn stays true while secondInterface is cleared. Kind 1 is still listed by product id, and
// the open succeeds without claiming anything, but commands on it fail.
TEST(second_interface_model_without_that_interface_opens_unclaimed) {
  Spec odd = probe(1, kSerial24, kSecondInterfaceId);
  odd.settings.secondInterface = false;
  bus().plug(odd);
  CHECK_EQ(Probix_Reenumerate(1, 0), PROBE_OK);
  TProbixHandle h = open_ok(1, 0);
  CHECK_EQ(bus().bed.claimedInterfaces(), 0);
  uint8_t in[4];
  TDeviceRequest rq = request(PROBIX_ACCESS_READ, 0x21, in, sizeof in);
  CHECK_EQ(Probix_SendCommand(h, &rq, 100), PROBE_TRANSFER_ERROR);
  CHECK_EQ(Probix_CloseDevice(h), PROBE_OK);
  CHECK_EQ(open_handles(), 0);
}

// The mass-storage calls see the interface-0 listing, so index_of(0, 'T') is also a valid index
// for OrvaneMass_Enum_GetDevice, and index 2 is out of range.
TEST(mass_storage_style_entry_points) {
  bus().plug(probe(1, serial('P')));
  bus().plug(probe(2, serial('T'), kSecondInterfaceId));
  CHECK_EQ(OrvaneMass_Enum_Reenumerate(), PROBE_OK);
  CHECK_EQ(OrvaneMass_Enum_GetNbDevices(), 2u);
  TProbixDevice* dev = nullptr;
  CHECK_EQ(OrvaneMass_Enum_GetDevice(2, &dev), PROBE_BAD_PARAMETER);
  CHECK_EQ(OrvaneMass_Enum_GetDevice(index_of(0, 'T'), &dev), PROBE_OK);
  CHECK(dev != nullptr);

  uint8_t one = 0;
  uint16_t id = 0;
  // The buffer size must match the field exactly: 1 byte for IS_PROBE, 2 for the ids. A null
  // device gives PROBE_UNKNOWN_INFO, while a null buffer gives PROBE_BAD_PARAMETER.
  struct Row {
    TProbixDevice* device;
    uint32_t info;
    void* buffer;
    uint32_t size;
    uint32_t status;
  } rows[] = {
      {dev, PROBIX_INFO_IS_PROBE, &one, 1, PROBE_OK},
      {dev, PROBIX_INFO_IS_PROBE, &one, 2, PROBE_BAD_INFO_SIZE},
      {dev, PROBIX_INFO_VENDOR_ID, &id, 2, PROBE_OK},
      {dev, PROBIX_INFO_VENDOR_ID, &id, 4, PROBE_BAD_INFO_SIZE},
      {dev, PROBIX_INFO_PRODUCT_ID, &id, 1, PROBE_BAD_INFO_SIZE},
      {dev, 1001, &id, 2, PROBE_UNKNOWN_INFO},
      {nullptr, PROBIX_INFO_VENDOR_ID, &id, 2, PROBE_UNKNOWN_INFO},
      {dev, PROBIX_INFO_VENDOR_ID, nullptr, 2, PROBE_BAD_PARAMETER},
  };
  for (const Row& r : rows) CHECK_EQ(OrvaneMass_GetDeviceInfo(r.device, r.info, r.buffer, r.size), r.status);
  CHECK_EQ(one, 1);
  CHECK_EQ(OrvaneMass_GetDeviceInfo(dev, PROBIX_INFO_PRODUCT_ID, &id, 2), PROBE_OK);
  CHECK_EQ(id, kSecondInterfaceId);

  // The mass-storage open always uses interface 0, even on the two-interface model.
  TProbixHandle h = PROBIX_NO_HANDLE, again = PROBIX_NO_HANDLE;
  CHECK_EQ(OrvaneMass_OpenDevice(dev, &h), PROBE_OK);
  // The exclusive open returns the handle the plain open already holds.
  CHECK_EQ(OrvaneMass_OpenDeviceExclusive(dev, &again), PROBE_OK);
  CHECK_EQ(again, h);
  uint8_t in[4];
  TDeviceRequest rq = request(PROBIX_ACCESS_READ, 0x30, in, 4);
  // Device 1 in plug order is the two-interface probe T. The read on 0x81 shows that interface 0
  // was used.
  ProbeModel& twoInterfaces = bus().model(1);
  twoInterfaces.clearTransfers();
  CHECK_EQ(OrvaneMass_SendCommand(nullptr, h, &rq, 100), PROBE_OK);
  CHECK_EQ(twoInterfaces.transfers().size(), size_t(2));
  CHECK_EQ(twoInterfaces.transfers().back().endpoint, 0x81);
  CHECK_EQ(OrvaneMass_CloseDevice(nullptr, h), PROBE_OK);
  CHECK_EQ(OrvaneMass_CloseDevice(nullptr, h), PROBE_BAD_PARAMETER);

  // A reference to a probe that has since left is refused, not followed.
  bus().unplugAll();
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  // After the probes leave, the old TProbixDevice pointer gets the same refusals as an unknown
  // one.
  CHECK_EQ(OrvaneMass_GetDeviceInfo(dev, PROBIX_INFO_VENDOR_ID, &id, 2), PROBE_UNKNOWN_INFO);
  CHECK_EQ(OrvaneMass_OpenDevice(dev, &h), PROBE_BAD_PARAMETER);
}

// Three handles are spread over two probes and both interface kinds. All close at once, and a
// second FreeLibrary still reports PROBE_OK.
TEST(free_library_closes_everything_and_releases_libusb) {
  bus().plug(probe(1, kSerial24));
  bus().plug(probe(2, kSerial24, kSecondInterfaceId));
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  CHECK_EQ(Probix_Reenumerate(1, 0), PROBE_OK);
  open_ok(0, 0);
  open_ok(0, 1);
  open_ok(1, 0);
  CHECK_EQ(open_handles(3), 3);
  CHECK_EQ(Probix_FreeLibrary(), PROBE_OK);
  CHECK_EQ(open_handles(), 0);
  CHECK_EQ(Probix_GetNbDevices(0), 0u);
  CHECK_EQ(Probix_GetNbDevices(1), 0u);
  CHECK_EQ(Probix_FreeLibrary(), PROBE_OK);
  // Usable again afterwards, with a new context.
  CHECK_EQ(Probix_Reenumerate(0, 0), PROBE_OK);
  CHECK_EQ(Probix_GetNbDevices(0), 2u);
}

// Outside the mock environment, main prints a one-failure summary and exits with 1. After the run,
// the driver is freed before the testbed, so its handles close while the testbed still exists.
int main(int argc, char** argv) {
  if (!usbtestbed::Testbed::inMockEnvironment()) {
    std::printf("run this test under umockdev-wrapper\n0 passed, 1 failed\n");
    return 1;
  }
  const int result = check::run(argc, argv, fresh);
  Probix_FreeLibrary();
  g_bus.reset();
  return result;
}
