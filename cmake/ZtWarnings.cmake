# ZT_STRICT_WARNINGS: stricter warnings on our code (every target of this
# project; outside headers are system headers and stay quiet), each of them an
# error. On by default: the toolchain is Debian's g++ 12 (and clang 14 for the
# fuzz targets), and the code is clean under both.
#
# Left out: -Wnull-dereference, whose reports at -O2 are guesses about inlined
# standard-library code more often than faults of ours.
#
# Each flag below catches faults that g++ 12 and clang 14 both report (a few are
# known to one compiler only and are added for it alone).

set(ZT_STRICT_WARNING_FLAGS
  -Wshadow                     # a name that hides another (a member, a parameter, an outer local)
  -Wpedantic                   # what standard C++ does not allow
  -Wcast-qual                  # a cast that drops const or volatile
  -Wimplicit-fallthrough       # a switch case that runs into the next without [[fallthrough]]
  -Wformat=2                   # printf-style formats not made of literals, or that do not match
  -Wundef                      # #if on a name that is not a macro (a misspelt one reads as 0)
  -Wmissing-declarations       # a global function with no declaration before it (should it be static?)
)
set(zt_strict_cxx_flags
  -Wnon-virtual-dtor           # a class with virtual functions whose destructor is not virtual
  -Woverloaded-virtual         # a function that hides a virtual one of the base instead of overriding it
  -Wsuggest-override           # an override not marked `override` (it silently stops overriding when the base changes)
  -Wextra-semi                 # stray semicolons after function bodies and in classes
  -Wdeprecated-copy-dtor       # copying a class that has a user-declared destructor (rule of three)
)
list(TRANSFORM zt_strict_cxx_flags PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
list(TRANSFORM zt_strict_cxx_flags APPEND ">")
list(APPEND ZT_STRICT_WARNING_FLAGS ${zt_strict_cxx_flags})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ZT_STRICT_WARNING_FLAGS
    -Wduplicated-cond          # the same condition twice in an if / else-if chain
    -Wduplicated-branches      # if and else that do the same thing
    -Wlogical-op               # suspicious uses of && and || (x == a && x == b)
  )
  # g++ 12 and 13 at -O3 (Release) report the moves of short strings inside
  # libstdc++ as writes past the string (the compiler's bugs 105329 and 105651),
  # in every file that moves one into a vector: a Release build leaves those two
  # checks out. At -O2 (the developer's build, which CI builds) they stay on.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
    list(APPEND ZT_STRICT_WARNING_FLAGS
      $<$<CONFIG:Release>:-Wno-array-bounds>
      $<$<CONFIG:Release>:-Wno-stringop-overflow>
    )
  endif()
endif()

if(ZT_STRICT_WARNINGS)
  add_compile_options(${ZT_STRICT_WARNING_FLAGS})
  set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
endif()
