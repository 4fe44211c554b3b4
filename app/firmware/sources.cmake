# Sources of the firmware logic that the fuzz build compiles too.
set(DOSEDESK_FIRMWARE_SOURCES
  firmwarecipher.cpp
  firmwareinput.cpp
  instrumentimage.cpp
  intelhex.cpp
  firmwarelog.cpp
  widetext.cpp
)
