# quillbrook_check_layers(TARGET ...): a step of every build that fails when a source of one of
# these libraries includes a header of a library it does not link (cmake/check_layers.py).
function(quillbrook_check_layers)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(lines "")
  set(all_sources "")
  foreach(target IN LISTS ARGN)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    get_target_property(links ${target} LINK_LIBRARIES)
    set(own_links "")
    foreach(link IN LISTS links)
      if(link IN_LIST ARGN)
        list(APPEND own_links ${link})
      endif()
    endforeach()
    set(files "")
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
      if(source MATCHES "\\.(h|cpp)$" AND source MATCHES "^${PROJECT_SOURCE_DIR}/")
        list(APPEND files ${source})
      endif()
    endforeach()
    list(APPEND all_sources ${files})
    string(APPEND lines "${target}\t${own_links}\t${files}\n")
  endforeach()
  set(layers ${PROJECT_BINARY_DIR}/layers.txt)
  file(WRITE ${layers} "${lines}")
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/layers.checked
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/check_layers.py ${layers}
            ${PROJECT_SOURCE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/layers.checked
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/check_layers.py ${layers} ${all_sources}
    COMMENT "Checking that every include follows the libraries' links"
    VERBATIM)
  add_custom_target(check_layers ALL DEPENDS ${PROJECT_BINARY_DIR}/layers.checked)
endfunction()
