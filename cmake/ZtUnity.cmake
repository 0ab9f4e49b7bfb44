# Unity builds (-DCMAKE_UNITY_BUILD=ON, test.sh passes it): each target's sources are
# compiled in batches, one file including several of them, so the heavy headers are
# parsed once per batch instead of once per file. A developer's build leaves it off:
# a change then rebuilds one file, not its batch.
#
# The files of a batch share one translation unit, so two of them that each define the
# same file-local name (a constant or a helper in an anonymous namespace, a static
# function) do not compile together: the build stops with "redefinition of 'kFont'"
# (clang) or "redefinition of 'const QColor {anonymous}::kFont'" (g++), naming both
# files, from a source build/<dir>/CMakeFiles/<target>.dir/Unity/unity_<n>_cxx.cxx.
# Either give one of the names a more particular name or add the file below: it is
# then compiled on its own (the batches are made again at the next configure).
# `cmake ... -DCMAKE_UNITY_BUILD=ON` and a build of the target shows a clash before
# test.sh does.
#
# Paths from the project root.
set(ZT_UNITY_ALONE
  # Libraries and tools.
  engine/core/actions/ZTActionEase.cpp
  engine/core/support/ZTCArray.cpp
  engine/core/transitions/ZTTransitionZoom.cpp
  engine/extras/particles/ZTParticleSystem.cpp
  engine/extras/particles/ZTParticleSystemQuad.cpp
  engine/render/effects/ZTTiledGridActions.cpp
  engine/render/effects/ZTTransitionProgress.cpp
  engine/render/sprites/ZTSpriteBatchNode.cpp
  engine/render/sprites/ZTSpriteFrameCache.cpp
  game/adventure/TrialSubLayer.cpp
  game/cards/HeroNavBar.cpp
  game/cards/RoleCardList.cpp
  game/cards/SuitList.cpp
  game/entry/RegSelRoleLayer.cpp
  game/foundation/net/GameHttp.cpp
  game/shell/Notice.cpp
  game/shell/TipMaid.cpp
  game/shell/TopBar.cpp
  platform/image/PngCodec.cpp
  engine/extras/tilemap/ZTTMXXMLParser.cpp
  # Tests.
  tests/engine/render/textures/Texture2D.test.cpp
  tests/game/foundation/db/SqlManTables.test.cpp
  tests/game/foundation/ui/ScreenKit.test.cpp
  tests/platform/image/PngCodec.test.cpp
  tests/platform/image/Screenshot.test.cpp
  tests/window/WindowSurface.test.cpp
)

# g++ reports a class that holds a type of an anonymous namespace when the class is not
# defined in the file being compiled (-Wsubobject-linkage: meant for headers, where such
# a class breaks the one-definition rule). In a batch every source is an included file,
# so each class of a .cpp with a file-local member type would be reported: a unity build
# leaves that warning to the file-by-file builds (a developer's, run.sh's).
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# Marks the files above in every folder whose targets compile them (called once, at the end).
function(zt_unity_alone)
  set(files ${ZT_UNITY_ALONE})
  list(TRANSFORM files PREPEND ${PROJECT_SOURCE_DIR}/)
  get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  list(APPEND dirs ${PROJECT_SOURCE_DIR})
  set_source_files_properties(${files} DIRECTORY ${dirs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
