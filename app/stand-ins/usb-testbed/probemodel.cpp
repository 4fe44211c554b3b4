/*
 * Builds the probe's descriptors from Settings and runs its per-interface firmware on bulk
 * transfers. bulkTransfer maps an endpoint address back to its interface and its position in that
 * interface's endpoint list, takes at most one fault from the front of the queue, lets serve
 * update that interface's state, and logs every served transfer with the bytes moved. powerCycle
 * resets both interface states and the fault queue but keeps the transfer log.
 */
#include "stand-ins/usb-testbed/probemodel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

ProbeModel::ProbeModel(Settings settings) : m_settings(std::move(settings)) {}

usbtestbed::DeviceDescription ProbeModel::description() const
{
    usbtestbed::DeviceDescription d;
    d.device = usbtestbed::deviceDescriptor(m_settings.vendorId, m_settings.productId, 0x0100, 1, 2, 3);
    usbtestbed::ConfigurationBuilder config;
    // One or two vendor-class interfaces, each at alternate 0, whose endpoints are all bulk
    // (attributes 2) with 512-byte packets.
    for (int n = 0; n < (m_settings.secondInterface ? 2 : 1); ++n) {
        config.interface(uint8_t(n), 0, 0xFF, 0, 0, 0);
        for (uint8_t ep : endpointsOf(n))
            config.endpoint(ep, 2, 512);
    }
    d.configuration = config.build();
    d.strings = {{1, "Probix"}, {2, "Probix debug probe"}};
    if (!m_settings.serialRequestFails) {
        // The serial goes into rawStrings, so each byte becomes one UTF-16 unit with no UTF-8
        // decoding; with serialRequestFails there is no entry and a request for index 3 stalls.
        std::vector<uint16_t> &units = d.rawStrings[3];
        for (char c : m_settings.serial)
            units.push_back(uint8_t(c));
    }
    return d;
}

void ProbeModel::powerCycle()
{
    m_faults.clear();
    m_interfaces[0] = InterfaceState();
    m_interfaces[1] = InterfaceState();
}

std::vector<uint8_t> ProbeModel::endpointsOf(int n) const
{
    // Position in this list: 0 is the first IN, 1 the OUT, 2 the optional second IN; serve relies
    // on this order.
    std::vector<uint8_t> eps = n == 0 ? std::vector<uint8_t>{0x81, 0x01} : std::vector<uint8_t>{0x83, 0x03};
    if (m_settings.secondIn)
        eps.push_back(n == 0 ? 0x82 : 0x84);
    return eps;
}

int ProbeModel::interfaceOf(uint8_t endpoint, int *position) const
{
    // Returns -1 for an endpoint that is not described, leaving position untouched.
    for (int n = 0; n < (m_settings.secondInterface ? 2 : 1); ++n) {
        const std::vector<uint8_t> eps = endpointsOf(n);
        for (size_t i = 0; i < eps.size(); ++i) {
            if (eps[i] == endpoint) {
                *position = int(i);
                return n;
            }
        }
    }
    return -1;
}

int ProbeModel::controlRequest(const usbtestbed::SetupPacket &, uint8_t *)
{
    return usbtestbed::kStall;  // a probe answers only the standard requests
}

int ProbeModel::claimInterface(int)
{
    return m_settings.claimFails ? -EBUSY : 0;
}

void ProbeModel::serve(InterfaceState &st, bool in, int position, uint8_t *data, int &moved)
{
    if (!in) {
        // While a STORE is pending every OUT transfer is data, even a 16-byte one; e.g.
        // pendingStore 100 then two 64-byte writes leave 36, then 0, and all 128 bytes are kept.
        if (st.pendingStore > 0) {
            st.stored.insert(st.stored.end(), data, data + moved);
            st.pendingStore = uint32_t(moved) >= st.pendingStore ? 0 : st.pendingStore - uint32_t(moved);
        } else if (moved == 16) {
            st.lastCommand = data[0];
            // Any command other than LOAD cancels a LOAD that was waiting.
            st.loadNext = data[0] == kLoad;
            if (data[0] == kStore) {
                st.pendingStore = data[1] | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
                st.stored.clear();
            }
        }
    } else if (position > 0) {
        // Only the second IN endpoint gets here, since position 1 is the OUT; the counter wraps at
        // 256 and carries on across transfers.
        for (int i = 0; i < moved; ++i)
            data[i] = st.traceCounter++;
    } else if (st.loadNext) {
        // LOAD answers one read only, cut to what was kept.
        moved = std::min<int>(moved, int(st.stored.size()));
        std::memcpy(data, st.stored.data(), size_t(moved));
        st.loadNext = false;
    } else {
        // E.g. after command 0x10 a read returns 0x10, 0x11, 0x12, 0x13, ...
        for (int i = 0; i < moved; ++i)
            data[i] = uint8_t(st.lastCommand ^ i);
    }
}

int ProbeModel::bulkTransfer(uint8_t endpoint, uint8_t *data, int length, int &movedBeforeTimeout)
{
    int position = 0;
    const int n = interfaceOf(endpoint, &position);
    if (n < 0)
        return usbtestbed::kStall;
    // Short moves half with no error; TimeoutAfterHalf moves half and reports a timeout; Timeout
    // and IoError move nothing.
    int moved = length;
    int result = 0;
    if (!m_faults.empty()) {
        const Fault f = m_faults.front();
        m_faults.pop_front();
        switch (f) {
        case Fault::Pass: break;
        case Fault::Timeout: moved = 0; result = usbtestbed::kTimeout; break;
        case Fault::TimeoutAfterHalf: moved = length / 2; result = usbtestbed::kTimeout; break;
        case Fault::Short: moved = length / 2; break;
        case Fault::IoError: moved = 0; result = -EPROTO; break;
        }
    }
    // The firmware still runs on a faulted transfer, but only with the reduced byte count, so a
    // timed-out command block moves 0 bytes and is not taken as a command.
    serve(m_interfaces[n], (endpoint & 0x80) != 0, position, data, moved);
    m_transfers.push_back({endpoint, std::vector<uint8_t>(data, data + moved), length});
    // Set only on a timeout; the testbed reports this count when the pending URB is cancelled.
    if (result == usbtestbed::kTimeout)
        movedBeforeTimeout = moved;
    return result < 0 ? result : moved;
}
