# The layers of dosedesk (app/), and the build rules that keep them apart.
#
# Each folder of app/ is one subsystem. Its code comes in parts of three kinds:
#   logic    the folder itself: plain classes, a library of its own that does
#            not link Qt Widgets, PrintSupport or QCustomPlot;
#   drawing  a subfolder for code that needs QCustomPlot or QPrinter (charts,
#            report pages): a library that may link them, but opens no
#            window or dialog;
#   widgets  the subfolder widgets/: widget classes. Together they form one
#            thin layer, the library dosedesk_widgets.
# Besides: cli/ (a tool that uses logic and drawing libraries only), and the
# test-only stand-ins/ and testsupport/.
#
# Dependencies run one way. Between subsystems:
#   shell -> instrument, viewer, report, firmware -> data -> platform
# (report prints the viewer's charts, so report -> viewer too); and within
# the kinds: widgets -> drawing -> logic. A part may include a part of lower
# rank (below) or itself; widget parts may include each other. Includes of
# the project's headers are qualified by folder relative to app/
# ("data/medicao.h"); only generated files (ui_*.h, *.moc) go unqualified.
#
# The build fails when a part includes upwards or sideways, when a logic part
# includes a header of Qt Widgets, PrintSupport or QCustomPlot, when a
# drawing part includes a window or dialog class or shows or runs one, and
# (at configure time) when a logic library links one of those modules.
#
# A new subsystem folder needs one line in DOSEDESK_FOLDER_ORDER.

set(DOSEDESK_FOLDER_ORDER
  platform=0     # seams: volumes, local paths, clock, processes, desktop, file dialogs
  data=1         # Medicao and its files
  instrument=2   # the instrument link
  viewer=2       # the measurement viewer
  firmware=2     # firmware packages and the update
  report=3       # the PDF report (prints the viewer's charts)
  shell=4        # start-up, language, main window
)

set(DOSEDESK_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/check-layers.cmake)

# The folders of the modules logic code must not use.
function(_dosedesk_module_dir target name out)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  list(FILTER dirs INCLUDE REGEX "/${name}/?$")
  list(GET dirs 0 dir)
  set(${out} ${dir} PARENT_SCOPE)
endfunction()
_dosedesk_module_dir(Qt5::Widgets QtWidgets DOSEDESK_QT_WIDGETS_DIR)
_dosedesk_module_dir(Qt5::PrintSupport QtPrintSupport DOSEDESK_QT_PRINT_DIR)
set(DOSEDESK_PARTS_TABLE ${CMAKE_BINARY_DIR}/layers/parts.txt)
set_property(GLOBAL PROPERTY DOSEDESK_PARTS "")
set_property(GLOBAL PROPERTY DOSEDESK_LOGIC_TARGETS "")
set_property(GLOBAL PROPERTY DOSEDESK_DRAWING_TARGETS "")

function(_dosedesk_rank folder kind out)
  if(kind STREQUAL "widgets")
    set(${out} 20 PARENT_SCOPE)
  elseif(kind STREQUAL "tool")
    set(${out} 30 PARENT_SCOPE)
  elseif(kind STREQUAL "test")
    set(${out} 40 PARENT_SCOPE)
  else()
    set(order -1)
    foreach(entry ${DOSEDESK_FOLDER_ORDER})
      string(REPLACE "=" ";" entry ${entry})
      list(GET entry 0 name)
      if(name STREQUAL folder)
        list(GET entry 1 order)
      endif()
    endforeach()
    if(order EQUAL -1)
      message(FATAL_ERROR "app/${folder} is no known subsystem: add it to DOSEDESK_FOLDER_ORDER in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
    if(kind STREQUAL "drawing")
      math(EXPR order "10 + ${order}")
    endif()
    set(${out} ${order} PARENT_SCOPE)
  endif()
endfunction()

# dosedesk_part(KIND kind [SUBFOLDERS dir...]): the current folder is a part
# of that kind; its own *.h and *.cpp, and those of the SUBFOLDERS that belong
# to it (code built into a library of its own), are checked at every build.
function(dosedesk_part)
  cmake_parse_arguments(P "" "KIND" "SUBFOLDERS" ${ARGN})
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR}/app ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder ${dir})
  _dosedesk_rank(${folder} ${P_KIND} rank)
  set_property(GLOBAL APPEND PROPERTY DOSEDESK_PARTS "${dir}|${P_KIND}|${rank}")
  if(P_KIND STREQUAL "test")
    return()  # test code may include anything; nothing may include it
  endif()

  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${P_SUBFOLDERS})
    file(GLOB sub_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND files ${sub_files})
  endforeach()
  string(REPLACE "/" "_" name ${dir})
  set(list_file ${CMAKE_BINARY_DIR}/layers/${name}.files)
  file(WRITE ${list_file}.in "${files}")
  configure_file(${list_file}.in ${list_file} COPYONLY)
  set(stamp ${CMAKE_BINARY_DIR}/layers/${name}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DPART=${dir} -DKIND=${P_KIND} -DRANK=${rank}
            -DTABLE=${DOSEDESK_PARTS_TABLE} -DFILES=${list_file}
            -DQT_WIDGETS_DIR=${DOSEDESK_QT_WIDGETS_DIR} -DQT_PRINT_DIR=${DOSEDESK_QT_PRINT_DIR}
            -P ${DOSEDESK_LAYER_CHECK}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${list_file} ${DOSEDESK_PARTS_TABLE} ${DOSEDESK_LAYER_CHECK}
    COMMENT "Checking the includes of app/${dir}"
    VERBATIM)
  add_custom_target(layers_${name} DEPENDS ${stamp})
  set(DOSEDESK_PART_CHECK layers_${name} PARENT_SCOPE)
endfunction()

function(_dosedesk_library kind)
  cmake_parse_arguments(L "" "NAME" "SOURCES;LINKS;SUBFOLDERS" ${ARGN})
  add_library(${L_NAME} STATIC ${L_SOURCES})
  target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  target_link_libraries(${L_NAME} PUBLIC ${L_LINKS})
  dosedesk_part(KIND ${kind} SUBFOLDERS ${L_SUBFOLDERS})
  set(DOSEDESK_PART_CHECK ${DOSEDESK_PART_CHECK} PARENT_SCOPE)
  add_dependencies(${L_NAME} ${DOSEDESK_PART_CHECK})
  string(TOUPPER ${kind} upper)
  set_property(GLOBAL APPEND PROPERTY DOSEDESK_${upper}_TARGETS ${L_NAME})
endfunction()

# dosedesk_logic_library(NAME target SOURCES ... [LINKS ...] [SUBFOLDERS ...]):
# the logic of the current folder.
function(dosedesk_logic_library)
  _dosedesk_library(logic ${ARGN})
  set(DOSEDESK_PART_CHECK ${DOSEDESK_PART_CHECK} PARENT_SCOPE)
endfunction()

# dosedesk_logic_sublibrary(NAME target SOURCES ... [LINKS ...]): more logic
# of the folder above, built apart (e.g. for a library it alone needs); that
# folder's part checks its files (SUBFOLDERS).
function(dosedesk_logic_sublibrary)
  cmake_parse_arguments(L "" "NAME" "SOURCES;LINKS" ${ARGN})
  add_library(${L_NAME} STATIC ${L_SOURCES})
  target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  target_link_libraries(${L_NAME} PUBLIC ${L_LINKS})
  if(DOSEDESK_PART_CHECK)
    add_dependencies(${L_NAME} ${DOSEDESK_PART_CHECK})
  endif()
  set_property(GLOBAL APPEND PROPERTY DOSEDESK_LOGIC_TARGETS ${L_NAME})
endfunction()

# dosedesk_drawing_library(NAME target SOURCES ... [LINKS ...]): drawing code
# of the current folder (QCustomPlot, QPrinter).
function(dosedesk_drawing_library)
  _dosedesk_library(drawing ${ARGN})
endfunction()

# dosedesk_widget_sources(SOURCES ... [LINKS ...]): widget classes of the
# current folder (a widgets/ subfolder), added to the widget layer.
function(dosedesk_widget_sources)
  cmake_parse_arguments(W "" "" "SOURCES;LINKS" ${ARGN})
  target_sources(dosedesk_widgets PRIVATE ${W_SOURCES})
  target_link_libraries(dosedesk_widgets PUBLIC ${W_LINKS})
  dosedesk_part(KIND widgets)
  add_dependencies(dosedesk_widgets ${DOSEDESK_PART_CHECK})
endfunction()

# Every library a target links, through the targets it links.
function(_dosedesk_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    set(libs "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND libs ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(lib ${libs})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(NOT lib MATCHES "^\\$<")
        list(APPEND todo ${lib})
        list(APPEND seen_all ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} ${seen_all} PARENT_SCOPE)
endfunction()

# Called once every folder is read: writes the table of parts for the
# include checks and refuses logic libraries that link widget modules.
function(dosedesk_check_layers)
  get_property(parts GLOBAL PROPERTY DOSEDESK_PARTS)
  string(REPLACE ";" "\n" table "${parts}")
  file(WRITE ${DOSEDESK_PARTS_TABLE}.in "${table}\n")
  configure_file(${DOSEDESK_PARTS_TABLE}.in ${DOSEDESK_PARTS_TABLE} COPYONLY)

  set(forbidden Qt5::Widgets Qt5::PrintSupport QCustomPlot::QCustomPlot dosedesk_widgets)
  get_property(logic GLOBAL PROPERTY DOSEDESK_LOGIC_TARGETS)
  get_property(drawing GLOBAL PROPERTY DOSEDESK_DRAWING_TARGETS)
  foreach(target ${logic})
    _dosedesk_link_closure(${target} linked)
    foreach(bad ${forbidden} ${drawing})
      if(bad IN_LIST linked)
        message(FATAL_ERROR "${target} is a logic library and must not link ${bad}")
      endif()
    endforeach()
  endforeach()
  foreach(target ${drawing})
    _dosedesk_link_closure(${target} linked)
    if(dosedesk_widgets IN_LIST linked)
      message(FATAL_ERROR "${target} is a drawing library and must not link the widget layer")
    endif()
  endforeach()
endfunction()
