# One static library per source folder: every .cpp/.h/.ui in the folder (and
# its sub-folders) belongs to it, so adding a unit needs no CMake edit.  PCH
# names the precompiled header set its units share (cmake/pch/<PCH>.h); EXCLUDE
# a pattern of files left to a library of their own.
function(kel_folder_library target)
  cmake_parse_arguments(ARG "" "PCH;EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(ARG_PCH)
    kel_use_pch(${target} ${ARG_PCH})
  endif()
endfunction()

# A target's precompiled set: its own build of cmake/pch/<set>.h, or the shared build
# made by kel_pch_<set> where one exists.
function(kel_use_pch target set)
  if(TARGET kel_pch_${set})
    target_precompile_headers(${target} REUSE_FROM kel_pch_${set})
  else()
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${set}.h)
  endif()
endfunction()

# One build of the screens' set serves every library and program that links Qt Widgets.
# GCC takes a set only where the command line defines at least the macros it was made
# with, and Qt defines one per linked module: its maker links Qt Widgets alone.
add_library(kel_pch_widgets STATIC ${CMAKE_SOURCE_DIR}/cmake/pch/widgets.cpp)
target_link_libraries(kel_pch_widgets PUBLIC Qt6::Widgets)
set_target_properties(kel_pch_widgets PROPERTIES AUTOMOC OFF AUTOUIC OFF)
target_precompile_headers(kel_pch_widgets PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/widgets.h)

# Qt Test executables: every tst_*.cpp in a test folder is one executable and
# one CTest test.  Executables whose name starts with tst_db run twice, once
# per database backend, told which through KEL_TEST_BACKEND.  Every test is
# made from tests/CMakeLists.txt: Qt Test defines the making folder into each
# program, and one folder for all lets them share one precompiled header.
function(kel_folder_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS;DEPENDS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE kel_testsupport ${ARG_LIBS} Qt6::Test)
    if(ARG_DEPENDS)
      add_dependencies(${name} ${ARG_DEPENDS})
    endif()
    # One precompiled set for every test program: one source each would not repay its own.
    # The moc output is included by the test's source, so the generated moc unit is empty
    # and reading the precompiled set would be all its cost.
    target_precompile_headers(${name} REUSE_FROM kel_testsupport)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set(env "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;LC_ALL=C.UTF-8")
    if(name MATCHES "^tst_db")
      foreach(backend sqlite postgres)
        add_test(NAME ${name}_${backend} COMMAND ${name})
        set_tests_properties(${name}_${backend} PROPERTIES
          ENVIRONMENT "${env};KEL_TEST_BACKEND=${backend}" TIMEOUT 600)
      endforeach()
    else()
      add_test(NAME ${name} COMMAND ${name})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
    endif()
  endforeach()
endfunction()
