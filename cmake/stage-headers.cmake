# Copies the headers of one part of app/ into its include root (see
# DosedeskLayers.cmake), keeping their timestamps: an unchanged header keeps
# its copy untouched, so nothing that includes it is rebuilt, and the copy
# counts as the same file as its original for #pragma once. Copies of headers
# that are gone are removed.
#   cmake -DAPP=app -DROOT=root -DLIST=list-of-relative-paths -P stage-headers.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${LIST} headers)
set(wanted "")
foreach(header ${headers})
  get_filename_component(folder ${header} DIRECTORY)
  file(COPY ${APP}/${header} DESTINATION ${ROOT}/${folder})
  list(APPEND wanted ${ROOT}/${header})
endforeach()

file(GLOB_RECURSE staged LIST_DIRECTORIES false ${ROOT}/*)
foreach(copy ${staged})
  if(NOT copy IN_LIST wanted)
    file(REMOVE ${copy})
  endif()
endforeach()
