# Tests of the layer rules (ctest "layers.rules.*"): a copy of the real app/
# and cmake/ with files planted in it, configured, and only the planted code
# built. Each GROUP is one copy:
#   compile  includes a part may not use fail where they stand (the include
#            roots, the fence of logic), and so does drawing code that opens
#            dialogs; the includes a part may use resolve;
#   scan     includes the compiler would resolve from the file's own folder
#            fail the build before anything is compiled;
#   links    links and include folders that would open headers past the
#            include roots fail the configuration.
#   cmake -DSOURCE_DIR=repo -DWORK=dir -DGROUP=name -DNINJA=ninja -P test-layers.cmake
cmake_minimum_required(VERSION 3.25)

set(tree ${WORK}/tree)
set(build ${WORK}/build)
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE_DIR}/app ${SOURCE_DIR}/cmake DESTINATION ${tree})
file(WRITE ${tree}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(layers_${GROUP} C CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
list(APPEND CMAKE_MODULE_PATH \${CMAKE_CURRENT_SOURCE_DIR}/cmake)
include(GNUInstallDirs)
add_subdirectory(app)
")

set(failures "")
macro(fail text)
  string(APPEND failures "\n${text}")
endmacro()

# plant(FILE path CONTENT text [TARGET target]): writes app/<path>; with
# TARGET, adds it to that target's sources in the CMakeLists.txt of the
# nearest folder above it that has one.
function(plant)
  cmake_parse_arguments(PARSE_ARGV 0 P "" "FILE;CONTENT;TARGET" "")
  file(WRITE ${tree}/app/${P_FILE} "${P_CONTENT}")
  if(P_TARGET)
    get_filename_component(dir ${tree}/app/${P_FILE} DIRECTORY)
    while(NOT EXISTS ${dir}/CMakeLists.txt)
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
    file(RELATIVE_PATH source ${dir} ${tree}/app/${P_FILE})
    file(APPEND ${dir}/CMakeLists.txt "\ntarget_sources(${P_TARGET} PRIVATE ${source})\n")
  endif()
endfunction()

function(configure out_code out_log)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${build} -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_code} ${code} PARENT_SCOPE)
  set(${out_log} "${out}${err}" PARENT_SCOPE)
endfunction()

# The object file of a planted source, as ninja names it.
function(object_of source out)
  get_property(targets GLOBAL PROPERTY ninja_targets)
  if(NOT targets)
    execute_process(COMMAND ${NINJA} -C ${build} -t targets all OUTPUT_VARIABLE targets)
    set_property(GLOBAL PROPERTY ninja_targets "${targets}")
  endif()
  string(REGEX MATCH "[^\n]*/${source}\\.o" object "${targets}")
  if(NOT object)
    message(FATAL_ERROR "no object file for ${source} among the targets")
  endif()
  set(${out} ${object} PARENT_SCOPE)
endfunction()

# Each phrase must be in the output, where line breaks and runs of spaces
# count as one space (CMake wraps its messages).
function(expect_in output)
  string(REGEX REPLACE "[ \n]+" " " flat "${output}")
  foreach(phrase ${ARGN})
    string(FIND "${flat}" "${phrase}" at)
    if(at EQUAL -1)
      fail("should fail with: ${phrase}")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

function(build out_code out_log)
  execute_process(COMMAND ${NINJA} -C ${build} -j 2 -k 0 ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_code} ${code} PARENT_SCOPE)
  set(${out_log} "${out}${err}" PARENT_SCOPE)
endfunction()

if(GROUP STREQUAL "compile")
  # name|file|target|content|expected error (phrases joined by &&), or "ok".
  # The good cases ask the compiler whether the headers resolve, without
  # compiling them (the real code compiles them all the time).
  set(cases
    "angle_brackets|data/planted_angle.cpp|dosedesk_data|#include <viewer/archivelisting.h>\n|viewer/archivelisting.h: No such file"
    "stand_in|instrument/planted_stand_in.cpp|dosedesk_instrument|#include <stand-ins/clock/fixedclock.h>\n|stand-ins/clock/fixedclock.h: No such file"
    "sideways|instrument/planted_sideways.cpp|dosedesk_instrument|#include \"viewer/archivelisting.h\"\n|viewer/archivelisting.h: No such file"
    "logic_own_widgets|data/planted_own_widgets.cpp|dosedesk_data|#include \"data/widgets/config.h\"\n|data/widgets/config.h: No such file"
    "drawing_shell_logic|viewer/charts/planted_shell.cpp|dosedesk_charts|#include \"shell/language.h\"\n|shell/language.h: No such file"
    "widgets_upwards|data/widgets/planted_upwards.cpp|dosedesk_data_widgets|#include \"shell/widgets/mainwindow.h\"\n|shell/widgets/mainwindow.h: No such file"
    "tool_widgets|cli/planted_widgets.cpp|dosedesk-cli|#include \"shell/widgets/mainwindow.h\"\n|shell/widgets/mainwindow.h: No such file"
    "fence_new_subfolder|data/io/planted_fence.cpp|dosedesk_data|#include <QtTest/qtest_widgets.h>\n|logic code must not use Qt Widgets"
    "drawing_dialogs|viewer/charts/planted_dialogs.cpp|dosedesk_charts|@dialogs@|drawing code opens no window or dialog&&QMessageBox::warning(&&QDialog::open()&&QWidget::show()"
    "logic_downwards|data/planted_logic_ok.cpp|dosedesk_data|data/medicao.h platform/seam.h QString|ok"
    "new_subfolder_header|data/io/planted_io_ok.cpp|dosedesk_data|data/io/planted_io_ok.h|ok"
    "sublibrary_uses_folder|firmware/dfu/planted_dfu_ok.cpp|dosedesk_firmware_dfu|firmware/intelhex.h firmware/dfu/dfu_ids.h|ok"
    "drawing_uses_logic|viewer/charts/planted_charts_ok.cpp|dosedesk_charts|data/medicao.h platform/localpaths.h qcustomplot.h QPrinter|ok"
    "widgets_use_lower_widgets|shell/widgets/planted_shell_ok.cpp|dosedesk_shell_widgets|viewer/widgets/medidas.h data/widgets/config.h platform/widgets/messageboxes.h QMessageBox|ok"
    "viewer_asks_report|viewer/widgets/planted_viewer_ok.cpp|dosedesk_viewer_widgets|report/widgets/relatorio.h viewer/charts/measurementcharts.h|ok"
    "generated|data/widgets/planted_generated_ok.cpp|dosedesk_data_widgets|ui_config.h|ok"
    "tool_uses_drawing|cli/planted_cli_ok.cpp|dosedesk-cli|data/medicao.h viewer/charts/measurementcharts.h report/pages/reportpages.h|ok"
  )
  set(dialogs [[
#include <QtWidgets>
void plantedWarning() { QMessageBox::warning(nullptr, "x", "y"); }
void plantedDialog() { QDialog d; d.open(); }
void plantedShow(QWidget *w) { w->show(); }
]])
  file(WRITE ${tree}/app/data/io/planted_io_ok.h "#pragma once\n")
  foreach(case ${cases})
    string(REPLACE "|" ";" case "${case}")
    list(GET case 1 file)
    list(GET case 2 target)
    list(GET case 3 content)
    list(GET case 4 expected)
    if(content STREQUAL "@dialogs@")
      set(content "${dialogs}")
    elseif(expected STREQUAL "ok")
      string(REPLACE " " ";" headers "${content}")
      set(content "")
      foreach(header ${headers})
        string(APPEND content "#if !__has_include(\"${header}\")\n#error ${header} does not resolve\n#endif\n")
      endforeach()
    endif()
    plant(FILE ${file} CONTENT "${content}" TARGET ${target})
  endforeach()
  configure(code log)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the planted tree does not configure:\n${log}")
  endif()
  set(objects "")
  foreach(case ${cases})
    string(REPLACE "|" ";" case "${case}")
    list(GET case 1 file)
    get_filename_component(source ${file} NAME)
    object_of(${source} object)
    list(APPEND objects ${object})
  endforeach()
  build(code log ${objects})
  foreach(case ${cases})
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 file)
    list(GET case 4 expected)
    get_filename_component(source ${file} NAME)
    object_of(${source} object)
    # What ninja printed for this object's command when it failed.
    string(FIND "${log}" "FAILED: ${object}" at)
    set(output "")
    if(NOT at EQUAL -1)
      string(SUBSTRING "${log}" ${at} -1 output)
      string(FIND "${output}" "\n[" end)
      string(SUBSTRING "${output}" 0 ${end} output)
    endif()
    if(expected STREQUAL "ok")
      if(output OR NOT EXISTS ${build}/${object})
        fail("${name}: app/${file} should build:\n${output}")
      endif()
    else()
      string(REPLACE "&&" ";" phrases "${expected}")
      foreach(phrase ${phrases})
        string(FIND "${output}" "${phrase}" seen)
        if(seen EQUAL -1 OR EXISTS ${build}/${object})
          fail("${name}: app/${file} should fail with \"${phrase}\":\n${output}")
        endif()
      endforeach()
    endif()
  endforeach()

elseif(GROUP STREQUAL "scan")
  plant(FILE data/planted_dotdot.cpp TARGET dosedesk_data
        CONTENT "#include \"data/../viewer/archivelisting.h\"\n")
  plant(FILE data/io/planted_relative.cpp TARGET dosedesk_data
        CONTENT "#include \"../../viewer/archivelisting.h\"\n")
  plant(FILE data/planted_sibling.cpp TARGET dosedesk_data
        CONTENT "/* the data folder's own dialog */ #include \"widgets/config.h\"\n")
  plant(FILE data/planted_header.h CONTENT "#pragma once\n#include \"../viewer/archivelisting.h\"\n")
  plant(FILE data/planted_uses_header.cpp TARGET dosedesk_data CONTENT "#include \"data/planted_header.h\"\n")
  plant(FILE data/planted_modules.cpp TARGET dosedesk_data
        CONTENT "#include <QtWidgets/QDialog>\n#include <qcustomplot.h>\n")
  plant(FILE data/planted_computed.cpp TARGET dosedesk_data
        CONTENT "#define VIEWER \"../viewer/archivelisting.h\"\n#include VIEWER\n")
  configure(code log)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the planted tree does not configure:\n${log}")
  endif()
  object_of(planted_uses_header.cpp object)
  build(code log ${object})
  expect_in("${log}"
      "planted_dotdot.cpp: \"data/../viewer/archivelisting.h\": no absolute"
      "io/planted_relative.cpp: \"../../viewer/archivelisting.h\": no absolute"
      "planted_sibling.cpp: \"widgets/config.h\" resolves from the file's own folder"
      "planted_header.h: \"../viewer/archivelisting.h\": no absolute"
      "planted_computed.cpp: computed include"
      "planted_modules.cpp: app/data is logic and must not include QtWidgets/QDialog (Qt Widgets)"
      "planted_modules.cpp: app/data is logic and must not include qcustomplot.h (QCustomPlot)")
  if(code EQUAL 0 OR EXISTS ${build}/${object})
    fail("the planted data part built")
  endif()

elseif(GROUP STREQUAL "links")
  file(APPEND ${tree}/app/data/CMakeLists.txt "\ntarget_link_libraries(dosedesk_data PUBLIC Qt5::Widgets)\n")
  file(APPEND ${tree}/app/data/CMakeLists.txt "\ntarget_link_libraries(dosedesk_data PUBLIC dosedesk_viewer)\n")
  file(APPEND ${tree}/app/instrument/CMakeLists.txt
       "\ntarget_link_libraries(dosedesk_instrument PRIVATE dosedesk_testsupport)\n")
  file(APPEND ${tree}/app/shell/CMakeLists.txt
       "\ntarget_include_directories(dosedesk_shell PRIVATE \${PROJECT_SOURCE_DIR}/app)\n")
  file(APPEND ${tree}/app/viewer/charts/CMakeLists.txt
       "\ntarget_link_libraries(dosedesk_charts PUBLIC dosedesk_platform_widgets)\n")
  configure(code log)
  expect_in("${log}"
      "dosedesk_data is a logic library and must not link Qt5::Widgets"
      "dosedesk_data (app/data, logic) must not link dosedesk_viewer (app/viewer, logic)"
      "dosedesk_instrument (app/instrument) must not link dosedesk_testsupport"
      "dosedesk_shell (app/shell): the include folder"
      "dosedesk_charts (app/viewer/charts, drawing) must not link dosedesk_platform_widgets")
  if(code EQUAL 0)
    fail("the configuration passed")
  endif()

else()
  message(FATAL_ERROR "unknown GROUP ${GROUP}")
endif()

if(failures)
  message(FATAL_ERROR "layer rules not kept (${GROUP}):${failures}\n--- output:\n${log}")
endif()
message(STATUS "layer rules (${GROUP}): all cases as expected")
