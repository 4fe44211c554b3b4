# Scans the files one part of app/ compiles (its targets' sources and its
# headers, see DosedeskLayers.cmake) for the includes that the include roots
# cannot stop; run by the build before any of the part's code is compiled.
#   cmake -DPART=dir -DKIND=kind -DFILES=list
#         [-DQT_WIDGETS_DIR=dir] [-DQT_PRINT_DIR=dir] -P check-layers.cmake
# Fails listing every include that breaks a rule.
cmake_minimum_required(VERSION 3.25)

# Headers of modules that logic must not use, however they are named.
function(module_of header out)
  set(module "")
  if(header MATCHES "(^|/)QtWidgets(/|$)" OR (QT_WIDGETS_DIR AND EXISTS "${QT_WIDGETS_DIR}/${header}"))
    set(module "Qt Widgets")
  elseif(header MATCHES "(^|/)QtPrintSupport(/|$)" OR (QT_PRINT_DIR AND EXISTS "${QT_PRINT_DIR}/${header}"))
    set(module "Qt PrintSupport")
  elseif(header MATCHES "(^|/)qcustomplot\\.h$")
    set(module "QCustomPlot")
  endif()
  set(${out} "${module}" PARENT_SCOPE)
endfunction()

file(READ ${FILES} files)
set(errors "")
foreach(file ${files})
  get_filename_component(folder ${file} DIRECTORY)
  # A directive may follow a comment: /* ... */ #include "x.h" is one.
  file(STRINGS ${file} lines REGEX "^([ \t]|/\\*.*\\*/)*#[ \t]*(include|include_next|import)([^A-Za-z0-9_]|$)")
  foreach(line ${lines})
    string(REGEX REPLACE "^([ \t]|/\\*.*\\*/)*#[ \t]*(include|include_next|import)[ \t]*" "" spec "${line}")
    if(spec MATCHES "^\"([^\"]*)\"")
      set(header ${CMAKE_MATCH_1})
      set(quoted TRUE)
    elseif(spec MATCHES "^<([^>]*)>")
      set(header ${CMAKE_MATCH_1})
      set(quoted FALSE)
    else()
      list(APPEND errors "${file}: computed include: ${line}")
      continue()
    endif()
    if(header MATCHES "^/" OR header MATCHES "(^|/)\\.\\.?(/|$)")
      list(APPEND errors "${file}: \"${header}\": no absolute, \".\" or \"..\" paths (include by folder relative to app/, \"data/medicao.h\")")
    elseif(quoted AND EXISTS ${folder}/${header})
      list(APPEND errors "${file}: \"${header}\" resolves from the file's own folder, past the include roots (include it by its folder relative to app/)")
    elseif(KIND STREQUAL "logic")
      module_of(${header} module)
      if(NOT module STREQUAL "")
        list(APPEND errors "${file}: app/${PART} is logic and must not include ${header} (${module})")
      endif()
    endif()
  endforeach()
endforeach()

if(errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "layer rules broken:\n  ${text}")
endif()
