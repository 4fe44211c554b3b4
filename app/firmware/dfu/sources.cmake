# Sources of the DFU programmer that the fuzz build compiles too.
set(DOSEDESK_DFU_PURE_SOURCES
  dfulayout.cpp
  optionbytes.cpp
)
