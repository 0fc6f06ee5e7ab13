# Every target's AUTOMOC runs moc through cmake/moc-own-header.sh.in (see there why).
get_target_property(KEL_REAL_MOC Qt6::moc LOCATION)
if(NOT KEL_REAL_MOC)
  message(FATAL_ERROR "Qt's moc was not found")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-own-header.sh.in ${CMAKE_BINARY_DIR}/moc-own-header.sh
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
               @ONLY)

function(kel_moc_own_headers dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/moc-own-header.sh)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    kel_moc_own_headers(${subdir})
  endforeach()
endfunction()
