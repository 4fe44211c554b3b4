# Tests of the layer rules (ctest "layers.rules"): each case is a file the
# include check must refuse or accept, and a logic library that links Qt
# Widgets must fail the configuration.
#   cmake -DSOURCE_DIR=repo -DWORK=dir -DQT_WIDGETS_DIR=dir -P test-layers.cmake
cmake_minimum_required(VERSION 3.25)
set(check ${SOURCE_DIR}/cmake/check-layers.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/parts.txt
  "platform|logic|0\ndata|logic|1\ndata/widgets|widgets|20\ninstrument|logic|2\nviewer|logic|2\n"
  "viewer/charts|drawing|12\nreport|logic|3\nshell|logic|4\nshell/widgets|widgets|20\ncli|tool|30\n"
  "stand-ins|test|40\n")

set(failures "")
# expect(name PART KIND RANK CONTENT EXPECTED): EXPECTED is "ok" or a phrase
# of the error.
function(expect name part kind rank content expected)
  file(WRITE ${WORK}/${name}.cpp "${content}")
  file(WRITE ${WORK}/${name}.files "${WORK}/${name}.cpp")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DPART=${part} -DKIND=${kind} -DRANK=${rank} -DTABLE=${WORK}/parts.txt
            -DFILES=${WORK}/${name}.files -DQT_WIDGETS_DIR=${QT_WIDGETS_DIR} -P ${check}
    RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
  if(expected STREQUAL "ok")
    if(NOT code EQUAL 0)
      set(failures "${failures}\n${name}: refused, should pass:\n${err}" PARENT_SCOPE)
    endif()
  else()
    string(FIND "${err}" "${expected}" at)
    if(code EQUAL 0 OR at EQUAL -1)
      set(failures "${failures}\n${name}: should fail with \"${expected}\", gave ${code}:\n${err}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

expect(logic_downwards data logic 1 "#include \"data/medicao.h\"\n#include \"platform/seam.h\"\n#include <QString>\n" ok)
expect(logic_widget_header data logic 1 "#include <QWidget>\n" "must not include <QWidget> (Qt Widgets)")
expect(logic_widget_module data logic 1 "#include <QtWidgets/QDialog>\n" "(Qt Widgets)")
expect(logic_qcustomplot viewer logic 2 "#include <qcustomplot.h>\n" "(QCustomPlot)")
expect(logic_upwards data logic 1 "#include \"shell/widgets/mainwindow.h\"\n" "must not include \"shell/widgets/mainwindow.h\"")
expect(logic_sideways instrument logic 2 "#include \"viewer/archivelist.h\"\n" "must not include \"viewer/archivelist.h\"")
expect(logic_own_widgets data logic 1 "#include \"data/widgets/config.h\"\n" "must not include \"data/widgets/config.h\"")
expect(report_uses_viewer report logic 3 "#include \"viewer/archivelist.h\"\n" ok)
expect(unqualified data logic 1 "#include \"medicao.h\"\n" "is not qualified by its folder")
expect(generated shell/widgets widgets 20 "#include \"ui_mainwindow.h\"\n#include \"tst_x.moc\"\n" ok)
expect(unknown_folder data logic 1 "#include \"nowhere/x.h\"\n" "in no folder of app/")
expect(widgets_use_widgets shell/widgets widgets 20 "#include \"data/widgets/config.h\"\n#include <QMessageBox>\n" ok)
expect(drawing_dialog viewer/charts drawing 12 "#include <QMessageBox>\n" "opens no window or dialog")
expect(drawing_show viewer/charts drawing 12 "void f(QWidget *w) { w->show(); }\n" "shows or runs no window")
expect(drawing_uses_logic viewer/charts drawing 12 "#include \"viewer/archivelist.h\"\n#include <qcustomplot.h>\n" ok)
expect(drawing_upwards viewer/charts drawing 12 "#include \"shell/widgets/mainwindow.h\"\n" "must not include")
expect(tool_uses_widgets cli tool 30 "#include \"shell/widgets/mainwindow.h\"\n" "must not include")
expect(tool_uses_logic cli tool 30 "#include \"data/medicao.h\"\n#include \"viewer/charts/history.h\"\n" ok)
expect(production_uses_stand_in shell/widgets widgets 20 "#include \"stand-ins/clock/fixedclock.h\"\n" "must not include")

# A logic library that links Qt Widgets fails the configuration.
set(project ${WORK}/link)
file(MAKE_DIRECTORY ${project}/app/data)
file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(layers_link CXX)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)
list(APPEND CMAKE_MODULE_PATH ${SOURCE_DIR}/cmake)
include(DosedeskLayers)
add_subdirectory(app/data)
cmake_language(DEFER CALL dosedesk_check_layers)
")
file(WRITE ${project}/app/data/CMakeLists.txt
  "dosedesk_logic_library(NAME dosedesk_data SOURCES data.cpp LINKS Qt5::Widgets)\n")
file(WRITE ${project}/app/data/data.cpp "int data() { return 0; }\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${project}/build
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "dosedesk_data is a logic library and must not link Qt5::Widgets" at)
if(code EQUAL 0 OR at EQUAL -1)
  set(failures "${failures}\nlogic library linking Qt Widgets: configuration should fail, gave ${code}:\n${err}")
endif()

if(failures)
  message(FATAL_ERROR "layer rules not kept:${failures}")
endif()
message(STATUS "layer rules: all cases as expected")
