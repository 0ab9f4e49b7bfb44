# Unity builds (-DCMAKE_UNITY_BUILD=ON, test.sh passes it): each target's sources are
# compiled in batches, one file including several of them, so the heavy headers are
# parsed, and the templates and inline functions they use compiled, once per batch
# instead of once per file. test.sh's batches hold a whole target (up to 64 files):
# a batch of 29 files compiles in two thirds of the time of the same files in four
# batches of 8. A developer's build leaves it off: a change then rebuilds one file,
# not its batch.
#
# The files of a batch share one translation unit, so a file-local name (a constant
# or a helper in an anonymous namespace, a static function, a macro) is seen by every
# file after it: two files that each define `kFont` do not compile together. The build
# stops with "redefinition of 'kFont'" (clang) or "redefinition of 'const char*
# {anonymous}::kFont'" (g++), naming both files, from a source
# build/<dir>/CMakeFiles/<target>.dir/Unity/unity_<n>_cxx.cxx. Give one of the names a
# more particular name (or share one definition from a header; a file-local macro is
# #undef'd at the end of its file), or, where that cannot be done, add the file below:
# it is then compiled on its own (the batches are made again at the next configure).
# `cmake ... -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0` and a build of the
# target shows a clash before test.sh does.
#
# Paths from the project root.
set(ZT_UNITY_ALONE
)

# g++ reports a class that holds a type of an anonymous namespace when the class is not
# defined in the file being compiled (-Wsubobject-linkage: meant for headers, where such
# a class breaks the one-definition rule). In a batch every source is an included file,
# so each class of a .cpp with a file-local member type would be reported: a unity build
# leaves that warning to the file-by-file builds (a developer's, scripts/check-builds.sh).
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# Marks the files above in every folder whose targets compile them (called once, at the end).
function(zt_unity_alone)
  set(files ${ZT_UNITY_ALONE})
  if(NOT files)
    return()
  endif()
  list(TRANSFORM files PREPEND ${PROJECT_SOURCE_DIR}/)
  get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  list(APPEND dirs ${PROJECT_SOURCE_DIR})
  set_source_files_properties(${files} DIRECTORY ${dirs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
