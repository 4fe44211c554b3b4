#pragma once
#include "platform/seam.h"

#include <cstdint>
#include <string>
#include <vector>

// The device-programming library as the firmware update uses it: one call
// per step of the update, with the arguments and results the update relies
// on. Every call returns 0 for success unless noted. A seam: system() is our
// DFU programmer (firmware/dfu/dfuprogrammer.h), for the boot loader's IDs of
// the build; tests install scripted stand-ins to reach every failure path.

// One DFU device found on the bus.
struct DfuDeviceRecord
{
    std::string usbIndex;      // what connectDfuBootloader takes: bus and port path, e.g. "1-2.3"
    std::string serialNumber;
    uint16_t dfuVersion = 0;   // bcdDFUVersion of the DFU functional descriptor
    std::vector<std::string> layouts;  // the memory layout string of each alternate setting
};

// What the caller knows of its device, beyond what the device says (not a
// call of the library the update was written for; ours honours it): the
// memory layouts it must announce, and whether it must both download and
// upload. A device that disagrees is refused at connection, before anything
// is erased.
struct DeviceMap
{
    std::vector<std::string> layouts;  // each announced by one alternate, sector for sector
    bool needsUpload = false;          // download is always needed
};

struct DeviceGeneralInfo
{
    std::string name;
    std::string type;
    std::string cpu;
};

// The option bytes, described as banks of categories of named bit fields.
struct OptionBitField
{
    enum Access : unsigned {
        ReadWrite = 0,
        Hidden = 1,    // bit 0: reserved, not shown to the user
        ReadOnly = 2,  // bit 1: shown, cannot be changed
    };
    std::string name;
    std::string description;
    unsigned access = ReadWrite;
    uint32_t address = 0;  // of the 32-bit word that holds the field
    unsigned firstBit = 0;
    unsigned bits = 1;
    uint32_t value = 0;
};

struct OptionCategory
{
    std::string name;
    std::vector<OptionBitField> fields;
};

struct OptionBank
{
    std::vector<OptionCategory> categories;
};

struct OptionBytesDescription
{
    std::vector<OptionBank> banks;
};

// The three display callbacks the library reports through, in this order.
struct DisplayCallbacks
{
    void (*initProgressBar)() = nullptr;
    void (*logMessage)(int messageType, const wchar_t *text) = nullptr;
    void (*loadBar)(int done, int total) = nullptr;
};

class ProgrammingLibrary : public Seam<ProgrammingLibrary>
{
public:
    virtual ~ProgrammingLibrary() = default;

    // Our DFU programmer (defined with it, in dosedesk_firmware_dfu).
    static ProgrammingLibrary &system();

    virtual void setLoadersPath(const char *path) = 0;
    virtual void setDisplayCallbacks(const DisplayCallbacks &callbacks) = 0;
    virtual void setVerbosityLevel(int level) = 0;

    // Returns the number of DFU devices found; *list points to that many
    // records, owned by the library until deleteInterfaceList().
    virtual int getDfuDeviceList(DfuDeviceRecord **list) = 0;
    virtual int connectDfuBootloader(const char *usbIndex) = 0;
    // Owned by the library; valid while connected.
    virtual const DeviceGeneralInfo *getDeviceGeneralInf() = 0;
    // Programs an Intel HEX file (or a raw binary at address). binaryPath is
    // not used for HEX files.
    virtual int downloadFile(const wchar_t *filePath, uint32_t address, uint32_t skipErase, uint32_t verify,
                             const wchar_t *binaryPath) = 0;
    // *data points to size bytes owned by the library until the next call.
    virtual int readMemory(uint32_t address, uint8_t **data, uint32_t size) = 0;
    // "-ob FIELD=VALUE [FIELD=VALUE...]"
    virtual int sendOptionBytesCmd(const char *command) = 0;
    // Null on failure; owned by the library until the next call or disconnect().
    virtual const OptionBytesDescription *initOptionBytesInterface() = 0;
    virtual int execute(uint32_t address) = 0;
    virtual void disconnect() = 0;
    virtual void deleteInterfaceList() = 0;

    // Beyond the calls above: the device map, in force from the next
    // connection; and whether anything was erased or written to the device's
    // flash since connecting (the flash may then hold no firmware).
    virtual void setDeviceMap(const DeviceMap &map) = 0;
    virtual bool flashTouched() const = 0;
};
