# tarvello_add_resources(<target> TYPE <type> ID <number> FILE <path>
#                        [TYPE <type> ID <number> FILE <path> ...])
#
# Embeds each file into <target> as a resource of that type name and number, found at run time
# through win::findResource. Works for executables, shared libraries and static libraries (for
# these, consumers are made to link the generated object even though nothing names it).
function(tarvello_add_resources target)
  set(embed_script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResources.cmake)
  set(entries "")
  set(files "")
  set(rest ${ARGN})
  list(LENGTH rest count)
  while(count GREATER 0)
    if(count LESS 6)
      message(FATAL_ERROR "tarvello_add_resources(${target}): expected TYPE <type> ID <number> FILE <path> triples, got: ${rest}")
    endif()
    list(GET rest 0 kTYPE)
    list(GET rest 1 type)
    list(GET rest 2 kID)
    list(GET rest 3 id)
    list(GET rest 4 kFILE)
    list(GET rest 5 file)
    if(NOT kTYPE STREQUAL "TYPE" OR NOT kID STREQUAL "ID" OR NOT kFILE STREQUAL "FILE")
      message(FATAL_ERROR "tarvello_add_resources(${target}): expected TYPE <type> ID <number> FILE <path>, got: ${kTYPE} ${type} ${kID} ${id} ${kFILE} ${file}")
    endif()
    if(NOT id MATCHES "^-?[0-9]+$")
      message(FATAL_ERROR "tarvello_add_resources(${target}): resource number '${id}' is not an integer")
    endif()
    if(NOT type MATCHES "^[A-Za-z0-9_]+$")
      message(FATAL_ERROR "tarvello_add_resources(${target}): resource type '${type}' must be letters, digits or _")
    endif()
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND entries "${type}|${id}|${file}")
    list(APPEND files ${file})
    list(REMOVE_AT rest 0 1 2 3 4 5)
    list(LENGTH rest count)
  endwhile()

  get_property(serial TARGET ${target} PROPERTY TARVELLO_RESOURCE_SERIAL)
  if(NOT serial)
    set(serial 0)
  endif()
  math(EXPR next "${serial} + 1")
  set_property(TARGET ${target} PROPERTY TARVELLO_RESOURCE_SERIAL ${next})

  string(MAKE_C_IDENTIFIER "tarvello_resources_${target}_${serial}" symbol)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.list)
  string(REPLACE ";" "\n" lines "${entries}")
  file(CONFIGURE OUTPUT ${listing} CONTENT "${lines}\n" @ONLY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DSYMBOL=${symbol} -DLISTING=${listing}
            -P ${embed_script}
    DEPENDS ${files} ${listing} ${embed_script}
    COMMENT "Embedding resources into ${target}"
    VERBATIM)

  get_target_property(kind ${target} TYPE)
  target_sources(${target} PRIVATE ${output})
  target_link_libraries(${target} PRIVATE tarvello_win)
  if(kind STREQUAL "STATIC_LIBRARY")
    target_link_options(${target} INTERFACE "LINKER:--undefined=${symbol}")
  endif()
endfunction()
