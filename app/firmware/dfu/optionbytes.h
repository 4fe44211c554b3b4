#pragma once
#include "firmware/programminglibrary.h"

#include <cstdint>
#include <string>
#include <vector>

// The Halvex32's option bytes as the boot loader shows them: the flash
// controller's option register window from 0x52002018 up to 0x52002150,
// read and written whole through the boot loader's option-byte alternate.
// The words the flash loader programs carry the fields below; the rest of
// the window is read-only status.
//
//   0x20  user configuration   RDP 8-15, BOR_LEV 2-3, WDG_SW 4, RST_STOP 6,
//                              RST_STANDBY 7, WDG_FREEZE_STOP 17,
//                              WDG_FREEZE_STANDBY 18, SECURE_ENABLE 21,
//                              IO_LOW_VOLTAGE 29, BANK_SWAP 31; read-only
//                              OPT_BUSY 0 (hidden), OPT_CHANGE_ERR 30
//   0x2C / 0x12C  protected area of bank 1 / 2: PROT_START 0-11, PROT_END 16-27, PROT_ERASE 31
//   0x34 / 0x134  secure area of bank 1 / 2:    SEC_START 0-11, SEC_END 16-27, SEC_ERASE 31
//   0x3C / 0x13C  write protection of bank 1 / 2: WRP 0-7, one bit per 16 sectors (1 = not protected)
//   0x44  boot addresses       BOOT_ADDR0 0-15, BOOT_ADDR1 16-31 (address >> 16)
//   0x4C / 0x14C  user data of bank 1 / 2: USER_DATA 0-15
//
// Area start and end are in 256-byte units from the bank's base.
namespace dfu::optionbytes {

constexpr uint32_t kWindowStart = 0x52002018;
constexpr uint32_t kWindowEnd = 0x52002150;
constexpr uint32_t kWindowSize = kWindowEnd - kWindowStart;

// The full description, with the values read from the window (kWindowSize bytes).
OptionBytesDescription describe(const std::vector<uint8_t> &window);

// Applies "FIELD=VALUE" assignments (the text after "-ob") to the window.
// Values are decimal or 0x-hex and must fit the field; only fields that can
// be written are accepted. False, with a reason, on any bad assignment; the
// window is then unchanged.
bool apply(const std::string &assignments, std::vector<uint8_t> &window, std::string *error);

uint32_t word(const std::vector<uint8_t> &window, uint32_t address);

// The assignments of an option-byte command "-ob FIELD=VALUE [...]" (the
// text after "-ob"); false, with error, for any other command.
bool parseCommand(const std::string &command, std::string *assignments, std::string *error);

// Whether every field that can be written reads in got as in wanted (two
// windows); false, with error naming the first that does not.
bool writableFieldsMatch(const std::vector<uint8_t> &wanted, const std::vector<uint8_t> &got, std::string *error);

} // namespace dfu::optionbytes
