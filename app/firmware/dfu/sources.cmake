# Sources of the DFU programmer that the fuzz build compiles too (no libusb).
set(DOSEDESK_DFU_PURE_SOURCES
  dfudescriptors.cpp
  dfulayout.cpp
  firmwareimage.cpp
  optionbytes.cpp
)
