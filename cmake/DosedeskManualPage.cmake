# dosedesk_manual_page(TARGET program COMPONENT component DESCRIPTION text DATE yyyy-mm-dd
#                      [DROP_LINES regex])
# Makes the manual page of a program at build time from its --help and
# --version (help2man), compressed as Debian wants it, and installs it in
# section 1 with the component. The page is reproducible: its date is DATE,
# the program runs by its bare name with HOME "~", and a help line matching
# DROP_LINES (one that describes the build tree's copy) is left out; the
# build fails if a path of the build machine is left in the page.
find_program(DOSEDESK_HELP2MAN help2man REQUIRED)
set(DOSEDESK_MANUAL_PAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/manual-page.cmake)

function(dosedesk_manual_page)
  cmake_parse_arguments(M "" "TARGET;COMPONENT;DESCRIPTION;DATE;DROP_LINES" "" ${ARGN})
  execute_process(COMMAND date -u -d "${M_DATE}" +%s OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "dosedesk_manual_page: not a date: ${M_DATE}")
  endif()
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${M_TARGET}.1.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${DOSEDESK_HELP2MAN} -DPROGRAM=$<TARGET_FILE:${M_TARGET}>
            "-DDESCRIPTION=${M_DESCRIPTION}" -DEPOCH=${epoch} "-DDROP_LINES=${M_DROP_LINES}" -DOUT=${page}
            "-DFORBIDDEN=${CMAKE_SOURCE_DIR};${CMAKE_BINARY_DIR}" -P ${DOSEDESK_MANUAL_PAGE_SCRIPT}
    DEPENDS ${M_TARGET} ${DOSEDESK_MANUAL_PAGE_SCRIPT}
    COMMENT "Manual page of ${M_TARGET}"
    VERBATIM)
  add_custom_target(${M_TARGET}-manual-page ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${M_COMPONENT})
endfunction()
