# Precompiled headers: the heavy outside headers (the standard library, fmt,
# nlohmann JSON, GoogleTest) are parsed once per family of targets instead of
# once per source file. A family shares one precompiled header (REUSE_FROM);
# its members are compiled with the same flags, and a member may add
# definitions of its own as long as the precompiled headers do not use them.
#
# What goes in is measured, not guessed: with g++ a header in a precompiled
# header still costs every file of the family some time (the templates its
# inline code uses are instantiated again in each file: about 2 s for JSON,
# 0.3 s for fmt or <filesystem>), so a header goes in only where most files of
# the family include it. Only outside headers go in: ours change too often,
# and a change to one would rebuild every file of the family.
#
# `-DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON` builds without them (a check that
# every file still includes what it uses).

set(ZT_PCH_STD
  <algorithm> <cstddef> <cstdint> <cstring> <functional> <map> <memory> <optional> <sstream> <string>
  <string_view> <utility> <vector>)

# The platform layer and the asset generator.
set(ZT_PCH_PLATFORM ${ZT_PCH_STD} <filesystem>)
# The engine's libraries, the client and the benchmarks.
set(ZT_PCH_ENGINE ${ZT_PCH_STD} <fmt/format.h>)
# The game foundation: JSON replies, formatted text, files.
set(ZT_PCH_FOUNDATION ${ZT_PCH_STD} <filesystem> <fstream> <fmt/format.h> <nlohmann/json.hpp>)
# The test programs and their helpers.
set(ZT_PCH_TESTS ${ZT_PCH_STD} <fmt/format.h> <gtest/gtest.h> <gmock/gmock.h>)
# The test programs whose files nearly all read or write JSON (the game foundation's, the tools').
set(ZT_PCH_TESTS_JSON ${ZT_PCH_TESTS} <filesystem> <fstream> <nlohmann/json.hpp>)

# g++ quietly ignores a precompiled header made with other definitions than the
# file's (a definition the file lacks, say): the build would only be slower.
# Make that a warning, so a family that stops sharing its header is noticed: an
# error where warnings are (ZT_WARNINGS_AS_ERRORS, cmake/ZtWarnings.cmake), never in
# a player's build, which is only slower for it.
add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Winvalid-pch>)

# zt_precompile(target HEADERS...): target gets its own precompiled header.
function(zt_precompile target)
  if(TARGET ${target})
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# zt_precompile_reuse(target owner): target uses owner's precompiled header.
function(zt_precompile_reuse target owner)
  if(TARGET ${target} AND TARGET ${owner})
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()
