# Debian's hardening flags, the ones dpkg-buildflags gives with
# hardening=+all: stack protector and stack clash protection, fortified libc
# calls, format checks, control-flow protection, full RELRO with immediate
# binding (executables are PIE by the compiler's default). On for every build
# of the deliverables, the default one included: a copy that users run from
# the build tree deserves the same protection as the packages.
#
# Not touched: the fuzz targets (projects of their own, built with clang and
# the sanitizers) and the Cortex-M loader (cross-compiled by commands of its
# own). Targets built with the sanitizers add -U_FORTIFY_SOURCE, since the
# fortified calls bypass the sanitizers' checks.
option(DOSEDESK_HARDENING "Build with Debian's hardening flags" ON)
if(DOSEDESK_HARDENING)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
  # Fortification needs the optimiser, which a Debug build turns off.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
    add_compile_options(-fcf-protection)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    add_compile_options(-mbranch-protection=standard)
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
