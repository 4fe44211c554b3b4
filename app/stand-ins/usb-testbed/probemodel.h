#pragma once
// A MODEL of a Probix debug probe for tests of probe-usb-driver: its
// descriptors and a small firmware on the bulk endpoints. It is not a probe's
// firmware; it answers as the driver relies on, and lets tests break it.
//
// Descriptors: vendor and product ID, serial number at string index 3 (each
// byte one UTF-16 unit, so 12-byte and 24-byte serials are both possible; no
// string when the serial request is to fail); interface 0 (vendor class)
// with bulk endpoints first IN 0x81, OUT 0x01 and, optionally, a second IN
// 0x82; the two-interface model adds interface 1 with 0x83, 0x03 (and 0x84).
//
// Firmware, per interface, on 16-byte command blocks sent to the OUT endpoint:
//   0xA1 STORE: cdb[1..4] = length (little-endian); the next OUT data is kept
//   0xA2 LOAD:  the next read on the first IN endpoint returns the kept data
//               (shorter than asked if less was kept)
//   any other:  reads return byte i = cdb[0] ^ i
//   the second IN endpoint is a running byte counter (a trace stream)
//
// Faults, queued and taken one per bulk transfer: a timeout (no answer), a
// timeout after half the data, a short transfer, an I/O error; Pass lets one
// transfer through to aim a later fault. A claim of an interface can fail.
#include "stand-ins/usb-testbed/usbtestbed.h"

#include <deque>
#include <string>
#include <vector>

class ProbeModel : public usbtestbed::DeviceModel
{
public:
    static constexpr uint8_t kStore = 0xA1;
    static constexpr uint8_t kLoad = 0xA2;

    struct Settings
    {
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        std::string serial;  // each byte one UTF-16 unit of the descriptor
        bool serialRequestFails = false;
        bool secondInterface = false;  // interface 1 with its own endpoints
        bool secondIn = false;         // a second bulk IN endpoint on each interface
        bool claimFails = false;
    };
    enum class Fault { Pass, Timeout, TimeoutAfterHalf, Short, IoError };
    struct Transfer
    {
        uint8_t endpoint;
        std::vector<uint8_t> data;  // bytes moved
        int requested;
    };

    explicit ProbeModel(Settings settings);

    usbtestbed::DeviceDescription description() const;

    void queueFault(Fault fault) { m_faults.push_back(fault); }
    const std::vector<Transfer> &transfers() const { return m_transfers; }
    void clearTransfers() { m_transfers.clear(); }
    // What STORE kept on an interface (0 or 1).
    const std::vector<uint8_t> &stored(int interfaceNumber) const { return m_interfaces[interfaceNumber].stored; }
    // Back to power-on: firmware state and queued faults forgotten.
    void powerCycle();

    // DeviceModel
    int controlRequest(const usbtestbed::SetupPacket &setup, uint8_t *data) override;
    int bulkTransfer(uint8_t endpoint, uint8_t *data, int length, int &movedBeforeTimeout) override;
    int claimInterface(int interface) override;

private:
    struct InterfaceState
    {
        std::vector<uint8_t> stored;
        uint32_t pendingStore = 0;
        bool loadNext = false;
        uint8_t lastCommand = 0;
        uint8_t traceCounter = 0;
    };
    std::vector<uint8_t> endpointsOf(int interfaceNumber) const;
    int interfaceOf(uint8_t endpoint, int *position) const;
    void serve(InterfaceState &st, bool in, int position, uint8_t *data, int &moved);

    Settings m_settings;
    std::deque<Fault> m_faults;
    std::vector<Transfer> m_transfers;
    InterfaceState m_interfaces[2];
};
