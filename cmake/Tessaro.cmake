# Common settings for the project's own targets.

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

# Every target of the tree, the test mains and the generator included: a library built without the
# sanitizers would hide its faults from the programs that link it. Undefined behaviour is reported and
# the run goes on, so one run shows every report (scripts/test-sanitized gathers them). Line tables are
# all a report's stack needs; they, and no precompiled headers (a sanitized one weighs 160 MB a
# target), keep the tree at a third of a plain Debug tree's size.
if(TESSARO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=address,undefined)
    set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

function(tessaro_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
    if(TESSARO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Precompiled Qt headers, one set for the core-only targets and one for widget targets.
function(tessaro_pch target kind)
    if(kind STREQUAL "core")
        target_precompile_headers(${target} PRIVATE <QtCore/QString> <QtCore/QVariant> <QtCore/QList>
            <QtCore/QHash> <QtCore/QDate> <QtCore/QStringList> <string> <vector> <memory> <stdexcept>)
    else()
        target_precompile_headers(${target} PRIVATE <QtCore/QString> <QtCore/QVariant> <QtCore/QList>
            <QtCore/QHash> <QtCore/QDate> <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QMainWindow>
            <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QTableView>
            <QtWidgets/QMessageBox> <QtWidgets/QLayout> <string> <vector> <memory>)
    endif()
endfunction()

# tessaro_library(name core|widgets SOURCES ... LIBS ...)
function(tessaro_library name kind)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    tessaro_warnings(${name})
    tessaro_pch(${name} ${kind})
    # Every source with its library's kind, for the layering test.
    foreach(source ${ARG_SOURCES})
        if(source MATCHES "\\.(cpp|h)$")
            get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
            set_property(GLOBAL APPEND PROPERTY TESSARO_LIBRARY_SOURCES "${kind}|${path}")
        endif()
    endforeach()
endfunction()

# A CTest case that fails when a core library includes a widget, GUI or print header or a widget
# library's header (cmake/CheckLayers.cmake). The list of sources is written once every library
# of the tree is known.
function(tessaro_layer_test name)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tessaro_write_layer_list)
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -DLIBRARIES=${CMAKE_BINARY_DIR}/layers/libraries.txt
        -DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src
        -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
endfunction()

function(tessaro_write_layer_list)
    get_property(sources GLOBAL PROPERTY TESSARO_LIBRARY_SOURCES)
    set(text "")
    foreach(entry ${sources})
        string(REPLACE "|" ";" entry "${entry}")
        string(APPEND text "${entry}\n")
    endforeach()
    # Qt's widget, GUI and print header folders, by their module folder name.
    foreach(module Gui Widgets PrintSupport)
        get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
        foreach(dir ${dirs})
            if(dir MATCHES "/Qt${module}$")
                string(APPEND text "qt;${dir}\n")
            endif()
        endforeach()
    endforeach()
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layers/libraries.txt CONTENT "${text}" @ONLY)
endfunction()

# tessaro_test(name core|widgets [SCREEN <width>x<height>] [EVERY_DESKTOP <gtest pattern>...] SOURCES ...
# LIBS ...): one GoogleTest executable, each test a CTest case. SCREEN gives the offscreen platform a
# screen of that size. The tests EVERY_DESKTOP names run on an English desktop (LANG=C, under their
# own names) and again on a Korean one (LANG=ko_KR.UTF-8, named <name>.ko_KR.<test>): the font
# database names the faces in the desktop's language.
include(GoogleTest)
find_package(GTest REQUIRED)
function(tessaro_test name kind)
    cmake_parse_arguments(ARG "" "SCREEN" "SOURCES;LIBS;EVERY_DESKTOP" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    tessaro_warnings(${name})
    tessaro_pch(${name} ${kind})
    # A window test that waits for a dialog nobody answers must fail, not hold CI.
    set(desktops "")
    set(others "")
    if(ARG_EVERY_DESKTOP)
        list(JOIN ARG_EVERY_DESKTOP ":" patterns)
        set(others "-${patterns}")
        set(desktops C ko_KR)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120
            TEST_PREFIX "${name}." TEST_FILTER "${patterns}" TEST_LIST ${name}_C_TESTS)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120
            TEST_PREFIX "${name}.ko_KR." TEST_FILTER "${patterns}" TEST_LIST ${name}_ko_KR_TESTS)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120
        TEST_PREFIX "${name}." TEST_FILTER "${others}" TEST_LIST ${name}_TESTS)
    # The environment is a list: handed through PROPERTIES it would be split at its ";" into
    # property names. It is set on the discovered tests once they are known.
    set(platform offscreen)
    if(ARG_SCREEN)
        string(REPLACE "x" ";" screen_size ${ARG_SCREEN})
        list(GET screen_size 0 screen_width)
        list(GET screen_size 1 screen_height)
        set(screen_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_screen.json)
        file(WRITE ${screen_file} "{ \"screens\": [ { \"name\": \"screen\", \"x\": 0, \"y\": 0, "
            "\"width\": ${screen_width}, \"height\": ${screen_height} } ] }\n")
        set(platform "offscreen:configfile=${screen_file}")
    endif()
    set(environment "QT_QPA_PLATFORM=${platform};TESSARO_SHARE_DIR=${CMAKE_BINARY_DIR}/bin")
    set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
    file(WRITE ${environment_file}
        "if(${name}_TESTS)\n"
        "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
        "endif()\n")
    foreach(desktop ${desktops})
        set(lang ${desktop})
        if(desktop STREQUAL "ko_KR")
            set(lang ko_KR.UTF-8)
        endif()
        file(APPEND ${environment_file}
            "if(${name}_${desktop}_TESTS)\n"
            "  set_tests_properties(\${${name}_${desktop}_TESTS} PROPERTIES ENVIRONMENT\n"
            "    [==[${environment};LANG=${lang};LC_ALL=;LC_CTYPE=]==])\n"
            "endif()\n")
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
endfunction()

# tessaro_bench(name SOURCES ... LIBS ...): a Release timing program run by scripts/bench.
function(tessaro_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    tessaro_warnings(${name})
endfunction()

# Adds every listed subdirectory that exists, so subsystems can land one at a time.
# TESSARO_SKIP_DIRS (a list such as "backup;shell") leaves folders out of a local build.
set(TESSARO_SKIP_DIRS "" CACHE STRING "Subsystem folders to leave out of this build tree")
function(tessaro_subdirs)
    foreach(dir ${ARGN})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt AND NOT dir IN_LIST TESSARO_SKIP_DIRS)
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()
