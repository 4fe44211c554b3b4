# Sources of the platform seams, shared by the main build and the sanitizer
# build of the fuzz targets.
set(DOSEDESK_PLATFORM_SOURCES
  seam.cpp
  atomicfile.cpp
  clock.cpp
  localformats.cpp
  localpaths.cpp
  mountedvolumes.cpp
  processrunner.cpp
  desktopservices.cpp
  privatefolder.cpp
)
