# ccache and precompiled headers: ccache caches a file compiled with a
# precompiled header only when its "sloppiness" setting holds pch_defines and
# time_macros. When the compiler launcher is ccache and its own setting lacks
# them, the launcher is run with them added (the rest of the setting is kept).

foreach(lang C CXX)
  set(launcher "${CMAKE_${lang}_COMPILER_LAUNCHER}")
  if(NOT launcher)
    continue()
  endif()
  list(GET launcher 0 program)
  get_filename_component(program_name "${program}" NAME)
  if(NOT program_name STREQUAL "ccache")
    continue()
  endif()
  execute_process(COMMAND ${program} --get-config sloppiness
                  OUTPUT_VARIABLE sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0)
    continue()
  endif()
  string(REPLACE " " "" sloppiness "${sloppiness}")
  string(REPLACE "," ";" wanted "${sloppiness}")
  set(missing FALSE)
  foreach(item pch_defines time_macros)
    if(NOT item IN_LIST wanted)
      list(APPEND wanted ${item})
      set(missing TRUE)
    endif()
  endforeach()
  if(missing)
    list(REMOVE_ITEM wanted "")
    string(REPLACE ";" "," wanted "${wanted}")
    set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=${wanted} ${launcher})
    message(STATUS "ccache for ${lang}: sloppiness ${wanted} for precompiled headers")
  endif()
endforeach()
