# Runs the layering check on the fixture tree: core/Rule.cpp reaches a window four ways (a
# widget header by module folder, a GUI header by bare name, a widget library's header, and a
# GUI header behind a header no library owns); core/Clean.cpp reaches none.
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${TREE_LIST}" qt_lines REGEX "^qt;")
set(text "")
foreach(line IN LISTS qt_lines)
    string(APPEND text "${line}\n")
endforeach()
foreach(entry "core;core/Rule.cpp" "core;core/Clean.cpp" "widgets;ui/Window.cpp")
    list(GET entry 0 kind)
    list(GET entry 1 path)
    string(APPEND text "${kind};${FIXTURE}/${path}\n")
endforeach()
file(WRITE "${WORK}/fixture-libraries.txt" "${text}")

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} -DLIBRARIES=${WORK}/fixture-libraries.txt -DSOURCE_ROOT=${FIXTURE}
    -P ${CHECKER} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(out "${out}${err}")
if(result EQUAL 0)
    message(FATAL_ERROR "The check passed a core file that includes widget headers:\n${out}")
endif()
foreach(expected
        "core/Rule.cpp: includes <QtWidgets/QWidget>"
        "core/Rule.cpp: includes <QPainter>"
        "core/Rule.cpp: includes \"ui/Window.h\", a header of a widget library"
        "core/Helper.h: includes <QtGui/QColor>")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The check did not name '${expected}':\n${out}")
    endif()
endforeach()
foreach(clean "Clean.cpp" "<QString>" "core/Rule.h")
    string(FIND "${out}" "${clean}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "The check named '${clean}', which is allowed:\n${out}")
    endif()
endforeach()
