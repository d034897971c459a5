# The layers of the tree and what each may include. A source of a folder includes headers of
# its own folder and of the folders listed for it, never of a layer above: a lower layer never
# reaches a higher one; an entry naming a header (kolva/doll_info.h) allows that header alone.
# Run at configure time over the tree, and by the tests over fixtures.
#
#   cmake -DROOT=<tree> -P cmake/layers.cmake   checks <tree> and fails naming each offence

set(pc98_layers
  "machine/chips="
  "machine/dos=machine/chips"
  "machine/front_ends=machine/chips"
  "machine/host=machine/chips machine/dos machine/front_ends"
  "pc98=machine"
  "zet=pc98 machine"
  "kcf=machine/chips"
  "mag=machine/chips"
  "kiss=machine/chips kcf"
  "lzh="
  "kolva/bank=machine kcf mag"
  "kolva/settings=kolva/bank machine kcf pc98"
  "kolva/files=kolva/settings kolva/bank zet pc98 machine kcf mag"
  "kolva=kolva/files kolva/settings kolva/bank zet pc98 machine kiss kcf mag"
  "vintra=kcf machine"
  "tools=kiss lzh kcf mag pc98 machine kolva/doll_info.h")

# The layer a quoted include names: the longest layer that is a prefix of its folder.
function(pc98_layer_of path result)
  set(best "")
  foreach(entry IN LISTS pc98_layers)
    string(REGEX REPLACE "=.*" "" layer "${entry}")
    string(LENGTH "${layer}/" n)
    string(LENGTH "${best}/" best_n)
    string(SUBSTRING "${path}/" 0 ${n} head)
    if(head STREQUAL "${layer}/" AND (best STREQUAL "" OR n GREATER best_n))
      set(best "${layer}")
    endif()
  endforeach()
  set(${result} "${best}" PARENT_SCOPE)
endfunction()

# Fails with every include in `root` that reaches a layer its folder may not use.
function(pc98_check_layers root)
  set(offences "")
  foreach(entry IN LISTS pc98_layers)
    string(REGEX REPLACE "=.*" "" layer "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" allowed "${entry}")
    separate_arguments(allowed)
    file(GLOB_RECURSE sources RELATIVE "${root}" "${root}/${layer}/*.h" "${root}/${layer}/*.cpp")
    foreach(source IN LISTS sources)
      get_filename_component(folder "${source}" DIRECTORY)
      pc98_layer_of("${folder}" own)
      if(NOT own STREQUAL layer)
        continue()  # a deeper layer's source, checked against its own list
      endif()
      file(STRINGS "${root}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*" "\\1" header "${line}")
        get_filename_component(header_folder "${header}" DIRECTORY)
        pc98_layer_of("${header_folder}" target)
        if(target STREQUAL "" OR target STREQUAL layer)
          continue()
        endif()
        set(permitted FALSE)
        foreach(lower IN LISTS allowed)
          string(LENGTH "${lower}/" n)
          string(SUBSTRING "${target}/" 0 ${n} head)
          if(head STREQUAL "${lower}/" OR header STREQUAL lower)
            set(permitted TRUE)
          endif()
        endforeach()
        if(NOT permitted)
          list(APPEND offences "${source} includes ${header} (${target} is not below ${layer})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(offences)
    list(JOIN offences "\n  " text)
    message(FATAL_ERROR "includes against the layers:\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND ROOT)
  pc98_check_layers("${ROOT}")
endif()
