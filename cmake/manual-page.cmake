# cmake -DHELP2MAN=... -DPROGRAM=... -DDESCRIPTION=... -DEPOCH=... [-DDROP_LINES=regex]
#       -DOUT=page.1.gz -DFORBIDDEN=path;path -P manual-page.cmake
# See DosedeskManualPage.cmake.
get_filename_component(dir ${PROGRAM} DIRECTORY)
get_filename_component(name ${PROGRAM} NAME)
set(raw ${OUT}.tmp)
# By its bare name, found on PATH, so that the usage line shows no folder.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME --unset=LANGUAGE "HOME=~" "PATH=${dir}:$ENV{PATH}"
          SOURCE_DATE_EPOCH=${EPOCH} LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
          ${HELP2MAN} --no-info --section=1 "--name=${DESCRIPTION}" --output=${raw} ${name}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man could not make the manual page of ${name}")
endif()
file(READ ${raw} text)
if(DROP_LINES)
  string(REGEX REPLACE "[^\n]*${DROP_LINES}[^\n]*\n" "" text "${text}")
endif()
# As written, and as roff writes it (a hyphen escaped).
foreach(path IN LISTS FORBIDDEN)
  string(REPLACE "-" "\\-" escaped "${path}")
  foreach(form "${path}" "${escaped}")
    string(FIND "${text}" "${form}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the manual page of ${name} names a path of this machine (${path}):\n${text}")
    endif()
  endforeach()
endforeach()
file(WRITE ${raw} "${text}")
execute_process(COMMAND gzip -9nc ${raw} OUTPUT_FILE ${OUT} RESULT_VARIABLE failed)
file(REMOVE ${raw})
if(failed)
  message(FATAL_ERROR "gzip failed on the manual page of ${name}")
endif()
