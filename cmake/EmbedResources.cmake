# Compiles the program's resource files into it.
#
# veltrasco_embed_resources(TARGET <name> ROOT <folder> [FUNCTION <name>])
#
# Every file <folder>/<type>/<name>.<ext> becomes the resource <name> of type <TYPE> (the
# folder's name in capitals; see platform/resources.h). Files directly in <folder>, hidden
# files and editor backups are left out. New files are picked up at the next build.
#
# <name> is an INTERFACE library that puts the generated table's object file on the link
# line of every program that links it, directly or through other libraries, so the table is
# always linked in (a table inside a static archive would be skipped, as nothing names it).
# FUNCTION names another function of vt::platform to return the table, for a test's own set
# of files beside the program's.

if(NOT TARGET veltrasco_embed_resources AND CMAKE_CROSSCOMPILING)
  # A cross build runs the embedder on the build machine, so it is built with the host's compiler.
  set(host_embedder ${PROJECT_BINARY_DIR}/host/veltrasco_embed_resources)
  set(embedder_source ${CMAKE_CURRENT_LIST_DIR}/embed_resources.cpp)
  if(NOT EXISTS ${host_embedder} OR ${embedder_source} IS_NEWER_THAN ${host_embedder})
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/host)
    execute_process(COMMAND c++ -std=c++20 -O2 -Wall -Wextra -o ${host_embedder} ${embedder_source}
                    RESULT_VARIABLE host_result)
    if(NOT host_result EQUAL 0)
      message(FATAL_ERROR "Could not build the resource embedder with the host's c++")
    endif()
  endif()
  add_executable(veltrasco_embed_resources IMPORTED GLOBAL)
  set_target_properties(veltrasco_embed_resources PROPERTIES IMPORTED_LOCATION ${host_embedder})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${embedder_source})
elseif(NOT TARGET veltrasco_embed_resources)
  add_executable(veltrasco_embed_resources ${CMAKE_CURRENT_LIST_DIR}/embed_resources.cpp)
  target_compile_options(veltrasco_embed_resources PRIVATE ${VELTRASCO_COMPILE_OPTIONS})
endif()

function(veltrasco_embed_resources)
  cmake_parse_arguments(ARG "" "TARGET;ROOT;FUNCTION" "" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${ARG_ROOT} ${ARG_ROOT}/*)
  list(SORT files)

  set(list_text "")
  set(inputs "")
  set(seen "")
  foreach(rel IN LISTS files)
    string(FIND "${rel}" "/" slash)
    if(slash EQUAL -1)
      continue()  # CMakeLists.txt, notes: not resources
    endif()
    get_filename_component(leaf "${rel}" NAME)
    if("/${rel}" MATCHES "/\\." OR leaf MATCHES "~$")
      continue()
    endif()
    if(rel MATCHES "[\t\n]")
      message(FATAL_ERROR "Resource file name with a tab or line break: ${rel}")
    endif()
    get_filename_component(name "${rel}" NAME_WLE)
    string(SUBSTRING "${rel}" 0 ${slash} folder)
    string(TOUPPER "${folder}" type)
    string(TOUPPER "${type}/${name}" key)
    if(key IN_LIST seen)
      message(FATAL_ERROR "Two resources named ${name} of type ${type} (names ignore case): ${rel}")
    endif()
    list(APPEND seen "${key}")
    string(APPEND list_text "${type}\t${name}\t${ARG_ROOT}/${rel}\n")
    list(APPEND inputs "${ARG_ROOT}/${rel}")
  endforeach()

  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}.list)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_table.cpp)
  file(GENERATE OUTPUT ${list_file} CONTENT "${list_text}")
  add_custom_command(
    OUTPUT ${source}
    COMMAND veltrasco_embed_resources ${source} ${list_file} ${ARG_FUNCTION}
    DEPENDS veltrasco_embed_resources ${list_file} ${inputs}
    COMMENT "Embedding resources"
    VERBATIM)

  add_library(${ARG_TARGET}_objects OBJECT ${source})
  target_include_directories(${ARG_TARGET}_objects PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${ARG_TARGET}_objects PRIVATE ${VELTRASCO_COMPILE_OPTIONS})

  add_library(${ARG_TARGET} INTERFACE)
  target_link_libraries(${ARG_TARGET} INTERFACE veltrasco_platform $<TARGET_OBJECTS:${ARG_TARGET}_objects>)
  add_dependencies(${ARG_TARGET} ${ARG_TARGET}_objects)
endfunction()
