# Sources of the firmware logic that the fuzz build compiles too.
set(DOSEDESK_FIRMWARE_SOURCES
  firmwarecipher.cpp
  intelhex.cpp
  firmwarelog.cpp
  widetext.cpp
)
