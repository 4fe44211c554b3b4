# Sources of the measurement-data library, shared by the main build and the
# sanitizer build of the fuzz targets (which compiles them with clang).
set(DOSEDESK_DATA_SOURCES
  textfile.cpp
  measurementfileset.cpp
  measurementheader.cpp
  measurementlock.cpp
  resultssummary.cpp
  medicao.cpp
  configsettings.cpp
  fixtures.cpp
  decimaltext.cpp
  exclusions.cpp
  recomputation.cpp
)
