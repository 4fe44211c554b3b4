# The layers of dosedesk (app/), and the build rules that keep them apart.
#
# Each folder of app/ is one subsystem. Its code comes in parts of three kinds:
#   logic    the folder itself: plain classes, a library of its own that does
#            not link Qt Widgets, PrintSupport or QCustomPlot;
#   drawing  a subfolder for code that needs QCustomPlot or QPrinter (charts,
#            report pages): a library that may link them, but opens no
#            window or dialog;
#   widgets  the subfolder widgets/: widget classes, a library per folder;
#            together they form the thin widget layer dosedesk_widgets.
# Besides: cli/ (a tool that uses logic and drawing parts only), and the
# test-only stand-ins/ and testsupport/. A subfolder without a CMakeLists.txt
# (say data/io/) belongs to the part above it; one with a CMakeLists.txt is
# built apart (a part of its own, tests, benches, fuzzers).
#
# Parts are ranked by folder, then kind:
#   folders  shell > viewer > instrument, firmware, report > data > platform
#   kinds    widgets > drawing > logic
# A part may use a part of a lower-ranked folder whose kind is not above its
# own, a part of its own folder of a lower kind, and the part of the folder
# it sits in when it is more of the same (firmware/dfu uses firmware). So
# shell/widgets may use viewer/widgets, data/widgets may not use
# shell/widgets, and viewer/charts may not use shell logic.
#
# How the build holds that, for every library and program of a part:
#  - Include roots. Project headers are included by their folder relative to
#    app/ ("data/medicao.h"). A part's headers are copied (timestamps kept)
#    into a root of its own, build/layers/roots/<part>/, and a target sees
#    only its own root and those of the parts it links; so a header of a part
#    it may not use does not resolve: a compiler error at the include. Tests
#    and benches (targets of no part) see the whole app/ folder instead:
#    they may include anything. Generated headers (ui_*.h, *.moc, the DFU
#    IDs) come from folders of their own target.
#  - Links, at configure time: a part links only libraries of parts it may
#    use, no target that would hand it other include folders (test support,
#    the USB testbed), and a logic part not Qt Widgets, PrintSupport or
#    QCustomPlot.
#  - A fence for logic: its compiler finds first headers that stop it with
#    an #error wherever a Qt Widgets, PrintSupport or QCustomPlot header is
#    reached, whatever the spelling of the include.
#  - Drawing opens no window: QCustomPlot's header pulls in all of Qt
#    Widgets, so each object of a drawing library is checked as it is
#    compiled: its undefined symbols must name no dialog, message box, file
#    chooser or the desktop's handlers, and no show()/exec()/open() of
#    widgets, windows or menus (check-drawing-object.sh, the compiler
#    launcher of drawing libraries).
#  - A scan of the files each part compiles (its targets' sources and its
#    headers; check-layers.cmake), before any of them is compiled: an include
#    that the compiler would resolve from the including file's own folder
#    (such as "../viewer/x.h" or "widgets/x.h"), an absolute or ".." path, a
#    computed include, and in logic any Qt Widgets, PrintSupport or
#    QCustomPlot header fail the build.
#
# The functions a folder's CMakeLists.txt calls:
#   dosedesk_logic_library(NAME target SOURCES ... [LINKS ...])
#       the logic of the current folder;
#   dosedesk_logic_sublibrary(NAME target SOURCES ... [LINKS ...])
#       more logic of the folder above, built apart (firmware/dfu: only it
#       needs libusb); a part of its own that may use the folder above;
#   dosedesk_drawing_library(NAME target SOURCES ... [LINKS ...])
#       drawing code of the current folder;
#   dosedesk_widget_sources(SOURCES ... [LINKS ...])
#       the widget classes of the current widgets/ folder: the library
#       dosedesk_<folder>_widgets (dosedesk_shell_widgets, ...), part of
#       dosedesk_widgets. LINKS names every library whose headers they use,
#       widget libraries of other folders included;
#   dosedesk_part(KIND tool|test)
#       the current folder is a part without a library of its own (cli/,
#       stand-ins/, testsupport/);
#   dosedesk_program(NAME target SOURCES ... [LINKS ...])
#       a program of the current folder's part (dosedesk, dosedesk-cli).
# A new subsystem folder needs one line in DOSEDESK_FOLDER_ORDER.

set(DOSEDESK_FOLDER_ORDER
  platform=0     # seams: volumes, local paths, clock, processes, desktop, file dialogs
  data=1         # Medicao and its files
  instrument=2   # the instrument link
  firmware=2     # firmware packages and the update
  report=2       # the PDF report (handed the charts as pictures)
  viewer=3       # the measurement viewer (its page asks for the report)
  shell=4        # start-up, language, main window
)
set(DOSEDESK_KIND_ORDER logic=0 drawing=1 widgets=2)

set(DOSEDESK_APP_DIR ${PROJECT_SOURCE_DIR}/app)
set(DOSEDESK_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)
set(DOSEDESK_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/check-layers.cmake)
set(DOSEDESK_STAGE_HEADERS ${CMAKE_CURRENT_LIST_DIR}/stage-headers.cmake)
set(DOSEDESK_DRAWING_CHECK ${CMAKE_CURRENT_LIST_DIR}/check-drawing-object.sh)
set(DOSEDESK_HEADER_GLOBS *.h *.hh *.hpp *.hxx *.inl *.ipp *.tpp)
# Every target of a part waits for this one: the staged headers and the scans.
set(DOSEDESK_PART_CHECK dosedesk_layers)
set_property(GLOBAL PROPERTY DOSEDESK_PARTS "")

# The folders of the modules logic code must not use, for the scan.
function(_dosedesk_module_dir target name out)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  list(FILTER dirs INCLUDE REGEX "/${name}/?$")
  list(GET dirs 0 dir)
  set(${out} ${dir} PARENT_SCOPE)
endfunction()
_dosedesk_module_dir(Qt5::Widgets QtWidgets DOSEDESK_QT_WIDGETS_DIR)
_dosedesk_module_dir(Qt5::PrintSupport QtPrintSupport DOSEDESK_QT_PRINT_DIR)

# The fence of logic parts: the module headers of Qt Widgets and PrintSupport
# include their module's global header by this name, and QCustomPlot is one
# header; found here first, each stops the compiler.
set(DOSEDESK_FENCE_DIR ${DOSEDESK_LAYERS_DIR}/fence)
foreach(entry "QtWidgets/qtwidgetsglobal.h|Qt Widgets" "QtPrintSupport/qtprintsupportglobal.h|Qt PrintSupport"
              "qcustomplot.h|QCustomPlot")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 header)
  list(GET entry 1 module)
  file(CONFIGURE OUTPUT ${DOSEDESK_FENCE_DIR}/${header} CONTENT
    "#error \"logic code must not use ${module}: move this code into a drawing or widgets part (cmake/DosedeskLayers.cmake)\"\n")
endforeach()

function(_dosedesk_order list name out)
  set(order -1)
  foreach(entry ${list})
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 key)
    if(key STREQUAL name)
      list(GET entry 1 order)
    endif()
  endforeach()
  set(${out} ${order} PARENT_SCOPE)
endfunction()

# The part of the current source folder, registered with its kind on first use.
function(_dosedesk_part_here kind out)
  file(RELATIVE_PATH dir ${DOSEDESK_APP_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder ${dir})
  if(NOT kind MATCHES "^(tool|test)$")
    _dosedesk_order("${DOSEDESK_FOLDER_ORDER}" ${folder} order)
    if(order EQUAL -1)
      message(FATAL_ERROR "app/${folder} is no known subsystem: add it to DOSEDESK_FOLDER_ORDER in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
  endif()
  get_property(known GLOBAL PROPERTY DOSEDESK_PART_KIND_${dir})
  if(known AND NOT known STREQUAL kind)
    message(FATAL_ERROR "app/${dir} is a ${known} part; it cannot also hold ${kind} code")
  elseif(NOT known)
    set_property(GLOBAL APPEND PROPERTY DOSEDESK_PARTS ${dir})
    set_property(GLOBAL PROPERTY DOSEDESK_PART_KIND_${dir} ${kind})
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# Makes target a target of the part in dir: its include roots, its wait for
# the checks, its sources scanned.
function(_dosedesk_part_target target dir)
  string(REPLACE "/" "_" name ${dir})
  set(root ${DOSEDESK_LAYERS_DIR}/roots/${name})
  set_property(TARGET ${target} PROPERTY DOSEDESK_PART ${dir})
  set_property(GLOBAL APPEND PROPERTY DOSEDESK_PART_TARGETS_${dir} ${target})
  get_target_property(type ${target} TYPE)
  target_include_directories(${target} PRIVATE ${root})
  if(type MATCHES "LIBRARY")
    # A part that links this one gets its root; a test or bench the whole of app/.
    target_include_directories(${target} INTERFACE
      $<IF:$<BOOL:$<TARGET_PROPERTY:DOSEDESK_PART>>,${root},${DOSEDESK_APP_DIR}>)
  endif()
  get_property(kind GLOBAL PROPERTY DOSEDESK_PART_KIND_${dir})
  if(kind STREQUAL "logic")
    target_include_directories(${target} BEFORE PRIVATE ${DOSEDESK_FENCE_DIR})
  endif()
  add_dependencies(${target} ${DOSEDESK_PART_CHECK})
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${DOSEDESK_PART_CHECK})
endfunction()

function(_dosedesk_library kind)
  cmake_parse_arguments(L "" "NAME" "SOURCES;LINKS" ${ARGN})
  if(L_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "dosedesk_${kind}_library: unknown arguments ${L_UNPARSED_ARGUMENTS}")
  endif()
  _dosedesk_part_here(${kind} dir)
  add_library(${L_NAME} STATIC ${L_SOURCES})
  target_link_libraries(${L_NAME} PUBLIC ${L_LINKS})
  _dosedesk_part_target(${L_NAME} ${dir})
endfunction()

function(dosedesk_logic_library)
  _dosedesk_library(logic ${ARGN})
endfunction()

function(dosedesk_logic_sublibrary)
  _dosedesk_library(logic ${ARGN})
endfunction()

function(dosedesk_drawing_library)
  _dosedesk_library(drawing ${ARGN})
  cmake_parse_arguments(L "" "NAME" "SOURCES;LINKS" ${ARGN})
  # Each object is checked as it is compiled (keeping any launcher set for all).
  get_target_property(launcher ${L_NAME} CXX_COMPILER_LAUNCHER)
  if(NOT launcher)
    set(launcher "")
  endif()
  set_property(TARGET ${L_NAME} PROPERTY CXX_COMPILER_LAUNCHER ${DOSEDESK_DRAWING_CHECK} ${CMAKE_NM} ${launcher})
endfunction()

function(dosedesk_widget_sources)
  cmake_parse_arguments(W "" "" "SOURCES;LINKS" ${ARGN})
  if(W_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "dosedesk_widget_sources: unknown arguments ${W_UNPARSED_ARGUMENTS}")
  endif()
  _dosedesk_part_here(widgets dir)
  string(REGEX REPLACE "/.*" "" folder ${dir})
  set(target dosedesk_${folder}_widgets)
  add_library(${target} STATIC ${W_SOURCES})
  target_link_libraries(${target} PUBLIC Qt5::Widgets ${W_LINKS})
  _dosedesk_part_target(${target} ${dir})
  target_link_libraries(dosedesk_widgets INTERFACE ${target})
endfunction()

function(dosedesk_part)
  cmake_parse_arguments(P "" "KIND" "" ${ARGN})
  _dosedesk_part_here(${P_KIND} dir)
endfunction()

function(dosedesk_program)
  cmake_parse_arguments(P "" "NAME" "SOURCES;LINKS" ${ARGN})
  file(RELATIVE_PATH dir ${DOSEDESK_APP_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(kind GLOBAL PROPERTY DOSEDESK_PART_KIND_${dir})
  if(NOT kind)
    message(FATAL_ERROR "dosedesk_program(${P_NAME}): app/${dir} is no part yet (dosedesk_part or a library first)")
  endif()
  add_executable(${P_NAME} ${P_SOURCES})
  target_link_libraries(${P_NAME} PRIVATE ${P_LINKS})
  _dosedesk_part_target(${P_NAME} ${dir})
endfunction()

# May a part in dir `from` use the part in dir `to`?
function(_dosedesk_may_use from to out)
  set(ok FALSE)
  get_property(from_kind GLOBAL PROPERTY DOSEDESK_PART_KIND_${from})
  get_property(to_kind GLOBAL PROPERTY DOSEDESK_PART_KIND_${to})
  string(REGEX REPLACE "/.*" "" from_folder ${from})
  string(REGEX REPLACE "/.*" "" to_folder ${to})
  if(from STREQUAL to OR from_kind STREQUAL "test")
    set(ok TRUE)
  elseif(to_kind MATCHES "^(tool|test)$")
    set(ok FALSE)
  elseif(from_kind STREQUAL "tool")
    if(to_kind MATCHES "^(logic|drawing)$")
      set(ok TRUE)
    endif()
  else()
    _dosedesk_order("${DOSEDESK_FOLDER_ORDER}" ${from_folder} from_rank)
    _dosedesk_order("${DOSEDESK_FOLDER_ORDER}" ${to_folder} to_rank)
    _dosedesk_order("${DOSEDESK_KIND_ORDER}" ${from_kind} from_k)
    _dosedesk_order("${DOSEDESK_KIND_ORDER}" ${to_kind} to_k)
    if(from_folder STREQUAL to_folder)
      if(to_k LESS from_k OR (to_k EQUAL from_k AND from MATCHES "^${to}/"))
        set(ok TRUE)
      endif()
    elseif(to_rank LESS from_rank AND NOT to_k GREATER from_k)
      set(ok TRUE)
    endif()
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

# Every target a target links, through the targets it links; not through the
# libraries of other parts, which are checked on their own (a part that may
# use another may use all that one may use).
function(_dosedesk_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(part ${t} DOSEDESK_PART)
    if(part AND NOT t STREQUAL target)
      continue()
    endif()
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
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# A folder of the source tree outside the build folder, which would open
# headers past the include roots.
function(_dosedesk_source_folder path out)
  set(bad FALSE)
  if(NOT path MATCHES "^\\$<" AND IS_ABSOLUTE "${path}")
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE in_sources)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE in_build)
    if(in_sources AND NOT in_build)
      set(bad TRUE)
    endif()
  endif()
  set(${out} ${bad} PARENT_SCOPE)
endfunction()

function(_dosedesk_check_target target dir)
  get_property(kind GLOBAL PROPERTY DOSEDESK_PART_KIND_${dir})
  _dosedesk_link_closure(${target} linked)
  foreach(lib ${linked})
    get_target_property(to ${lib} DOSEDESK_PART)
    get_target_property(imported ${lib} IMPORTED)
    if(to)
      _dosedesk_may_use(${dir} ${to} ok)
      if(NOT ok)
        get_property(to_kind GLOBAL PROPERTY DOSEDESK_PART_KIND_${to})
        message(SEND_ERROR "${target} (app/${dir}, ${kind}) must not link ${lib} (app/${to}, ${to_kind}): "
          "parts use lower folders (shell > viewer > instrument, firmware, report > data > platform) "
          "and lower kinds (widgets > drawing > logic); see cmake/DosedeskLayers.cmake")
      endif()
    elseif(imported)
      if(kind STREQUAL "logic" AND lib MATCHES "^(Qt5::Widgets|Qt5::PrintSupport|QCustomPlot::QCustomPlot)$")
        message(SEND_ERROR "${target} is a logic library and must not link ${lib}")
      endif()
    else()
      get_target_property(dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
      if(dirs)
        message(SEND_ERROR "${target} (app/${dir}) must not link ${lib}: it is no part's library, and its "
          "include folders (${dirs}) would open headers past the include roots")
      endif()
    endif()
  endforeach()
  foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(dirs ${target} ${property})
    foreach(path ${dirs})
      _dosedesk_source_folder("${path}" bad)
      if(bad)
        message(SEND_ERROR "${target} (app/${dir}): the include folder ${path} would open headers past "
          "the include roots; include by folder relative to app/ (\"data/medicao.h\")")
      endif()
    endforeach()
  endforeach()
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(options MATCHES "(^|;)-(I|iquote|isystem|idirafter)")
    message(SEND_ERROR "${target} (app/${dir}): include folders come from the include roots, not from compile options")
  endif()
endfunction()

# The headers of the part in dir: those below it, except in subfolders built
# apart (with a CMakeLists.txt of their own).
function(_dosedesk_part_headers dir out)
  set(base ${DOSEDESK_APP_DIR}/${dir})
  set(globs ${DOSEDESK_HEADER_GLOBS})
  list(TRANSFORM globs PREPEND ${base}/)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${globs})
  set(headers "")
  foreach(file ${found})
    file(RELATIVE_PATH rel ${base} ${file})
    get_filename_component(sub ${rel} DIRECTORY)
    set(own TRUE)
    while(sub)
      if(EXISTS ${base}/${sub}/CMakeLists.txt)
        set(own FALSE)
        break()
      endif()
      get_filename_component(sub ${sub} DIRECTORY)
    endwhile()
    if(own)
      list(APPEND headers ${file})
    endif()
  endforeach()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# The C++ files a target compiles from the source tree.
function(_dosedesk_target_files target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files "")
  foreach(source ${sources})
    if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inl|ipp|tpp)$")
      continue()
    endif()
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${source}" NORMALIZE generated)
    if(EXISTS ${source} AND NOT generated)
      list(APPEND files ${source})
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Writes a file only when its content changes, so that nothing downstream
# rebuilds for an unchanged list.
function(_dosedesk_write path content)
  file(CONFIGURE OUTPUT ${path} CONTENT "${content}")
endfunction()

# Called once every folder is read: the link rules, and for each part the
# staging of its headers and the scan of its files, all in dosedesk_layers.
function(dosedesk_check_layers)
  get_property(parts GLOBAL PROPERTY DOSEDESK_PARTS)
  set(stamps "")
  foreach(dir ${parts})
    get_property(kind GLOBAL PROPERTY DOSEDESK_PART_KIND_${dir})
    if(kind STREQUAL "test")
      continue()  # test code may include anything; nothing may include it
    endif()
    get_property(targets GLOBAL PROPERTY DOSEDESK_PART_TARGETS_${dir})
    set(files "")
    foreach(target ${targets})
      _dosedesk_check_target(${target} ${dir})
      _dosedesk_target_files(${target} target_files)
      list(APPEND files ${target_files})
    endforeach()

    string(REPLACE "/" "_" name ${dir})
    set(root ${DOSEDESK_LAYERS_DIR}/roots/${name})
    _dosedesk_part_headers(${dir} headers)
    set(relative "")
    foreach(header ${headers})
      file(RELATIVE_PATH header ${DOSEDESK_APP_DIR} ${header})
      list(APPEND relative ${header})
    endforeach()
    set(copies ${relative})
    list(TRANSFORM copies PREPEND ${root}/)
    _dosedesk_write(${DOSEDESK_LAYERS_DIR}/${name}.headers "${relative}")
    add_custom_command(OUTPUT ${DOSEDESK_LAYERS_DIR}/${name}.staged
      BYPRODUCTS ${copies}
      COMMAND ${CMAKE_COMMAND} -DAPP=${DOSEDESK_APP_DIR} -DROOT=${root}
              -DLIST=${DOSEDESK_LAYERS_DIR}/${name}.headers -P ${DOSEDESK_STAGE_HEADERS}
      COMMAND ${CMAKE_COMMAND} -E touch ${DOSEDESK_LAYERS_DIR}/${name}.staged
      DEPENDS ${headers} ${DOSEDESK_LAYERS_DIR}/${name}.headers ${DOSEDESK_STAGE_HEADERS}
      COMMENT "Staging the headers of app/${dir}"
      VERBATIM)

    list(APPEND files ${headers})
    list(REMOVE_DUPLICATES files)
    _dosedesk_write(${DOSEDESK_LAYERS_DIR}/${name}.files "${files}")
    add_custom_command(OUTPUT ${DOSEDESK_LAYERS_DIR}/${name}.checked
      COMMAND ${CMAKE_COMMAND} -DPART=${dir} -DKIND=${kind} -DFILES=${DOSEDESK_LAYERS_DIR}/${name}.files
              -DQT_WIDGETS_DIR=${DOSEDESK_QT_WIDGETS_DIR} -DQT_PRINT_DIR=${DOSEDESK_QT_PRINT_DIR}
              -P ${DOSEDESK_LAYER_CHECK}
      COMMAND ${CMAKE_COMMAND} -E touch ${DOSEDESK_LAYERS_DIR}/${name}.checked
      DEPENDS ${files} ${DOSEDESK_LAYERS_DIR}/${name}.files ${DOSEDESK_LAYER_CHECK}
      COMMENT "Checking the includes of app/${dir}"
      VERBATIM)
    list(APPEND stamps ${DOSEDESK_LAYERS_DIR}/${name}.staged ${DOSEDESK_LAYERS_DIR}/${name}.checked)
  endforeach()
  add_custom_target(${DOSEDESK_PART_CHECK} DEPENDS ${stamps})
endfunction()
