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
  # Units compiled in batches: each batch reads the shared headers once.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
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

# One Qt Test program a test folder, tests_<folder>, holding every tst_*.cpp of it;
# each file is one CTest test that runs the program with the file's name (see
# tests/support/KelTestMainU.h).  Tests whose name starts with tst_db run twice,
# once per database backend, told which through KEL_TEST_BACKEND.  Every program
# is made from tests/CMakeLists.txt: Qt Test defines the making folder into each,
# and one folder for all lets them share one precompiled header.
function(kel_folder_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS;DEPENDS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tst_*.cpp)
  set(program tests_${folder})
  add_executable(${program} ${tests})
  target_link_libraries(${program} PRIVATE kel_testsupport ${ARG_LIBS} Qt6::Test)
  # Files compiled in batches, as the libraries are: file-local names must differ across a folder.
  set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(ARG_DEPENDS)
    add_dependencies(${program} ${ARG_DEPENDS})
  endif()
  # Every test program reuses one precompiled set.  The moc output is included by the
  # tests' sources, so the generated moc unit is empty and reading the set would be all its cost.
  target_precompile_headers(${program} REUSE_FROM kel_testsupport)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${program}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set(env "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;LC_ALL=C.UTF-8")
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    if(name MATCHES "^tst_db")
      foreach(backend sqlite postgres)
        add_test(NAME ${name}_${backend} COMMAND ${program} ${name})
        set_tests_properties(${name}_${backend} PROPERTIES
          ENVIRONMENT "${env};KEL_TEST_BACKEND=${backend}" TIMEOUT 600)
      endforeach()
    else()
      add_test(NAME ${name} COMMAND ${program} ${name})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
    endif()
  endforeach()
endfunction()
