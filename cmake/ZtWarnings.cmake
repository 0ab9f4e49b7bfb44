# ZT_STRICT_WARNINGS: stricter warnings on our code (every target of this
# project; outside headers are system headers and stay quiet). On by default:
# the toolchain is Debian's g++ 12 (and clang 14 for the fuzz targets), and the
# code is clean under both.
#
# ZT_WARNINGS_AS_ERRORS: every warning an error. Off by default, so that a plain
# build, a player's and `./run.sh`'s never stops on a warning, whichever
# compiler is installed: a newer g++ or clang brings new warnings, and a
# player who only wants to run the game cannot mend them. CI turns it on
# (test.sh's two builds, scripts/check-builds.sh), and so may a developer
# (-DZT_WARNINGS_AS_ERRORS=ON), so that no warning lands.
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
endif()

# The optimiser of g++ 12 and 13 reports writes inside libstdc++'s own string
# code that cannot happen: after inlining a string's assignment or move, it
# follows a path for a length the string never has. Which files it hits depends
# on the inliner, so on the optimisation level and on whether a file is compiled
# alone or in a unity batch: these checks are left out at every level, or a
# developer's -Werror build of some build type would stop on a file that another
# type compiles cleanly. Reported in our code so far:
#   -Wrestrict          `carrier = "0"` (tools/devserver/Equipment.cpp), a short
#                       string assigned over one held in a map, reported as an
#                       overlapping copy (g++'s bug 105329), at -O2 and -O3 when
#                       the file is compiled alone
#   -Warray-bounds      moves of short strings into a vector at -O3, reported as
#   -Wstringop-overflow writes past the string, in every file that does it
#   -Wstringop-overread the same moves at -O3 (a literal or a built text pushed
#                       into a vector of strings: game/foundation/hock/HockScreens.h,
#                       game/shell/ScreenServices.h, game/battle/FightScript.cpp),
#                       reported as reads past the short-string buffer
# These are -Wall's: the -Wno- flags come after it (CMakeLists.txt adds -Wall first).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
  add_compile_options(-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()

if(ZT_STRICT_WARNINGS)
  add_compile_options(${ZT_STRICT_WARNING_FLAGS})
endif()
if(ZT_WARNINGS_AS_ERRORS)
  set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
endif()
