# Generated parts of the application package (${PROJECT_BINARY_DIR}/resources):
# the game database "kwomb.db" and the user database "user.db", built by
# kwomb-assetgen from the SQL files of resources/gamedata/<name>/ (every *.sql,
# in file-name order) and enciphered with the key string of the settings file;
# and the placeholder card art of resources/gamedata/art/manifest.json, written
# into ${PROJECT_BINARY_DIR}/resources/content (a content folder of the
# stand-in server: "card/i_1.png" is served as "card/i_1-hd.png"). The game
# database's image checksums come from the same manifest, so they match the
# served files. The stage background archives (stage_bg/<leaf>.zip of every
# background that the SQL and fixture files name) go into the same content
# folder. The placeholder sprite sheets, animation lists, character
# maps and plain images of resources/gamedata/art/sheets.json, and the game's sound files of
# resources/gamedata/sound/manifest.json (MP3 tones the client looks up by
# name), are written into the package itself. Nothing binary is kept in the
# repository.

set(ZT_SETTINGS_FILE "${PROJECT_SOURCE_DIR}/resources/devserver/settings.json"
    CACHE FILEPATH "Settings file whose key string enciphers the packaged databases")

set(ZT_PACKAGE_DIR ${PROJECT_BINARY_DIR}/resources)
set(ZT_CONTENT_DIR ${ZT_PACKAGE_DIR}/content)
set(ZT_ART_MANIFEST ${PROJECT_SOURCE_DIR}/resources/gamedata/art/manifest.json)
set(ZT_SHEET_MANIFEST ${PROJECT_SOURCE_DIR}/resources/gamedata/art/sheets.json)
set(ZT_SOUND_MANIFEST ${PROJECT_SOURCE_DIR}/resources/gamedata/sound/manifest.json)
set(zt_generated_databases)

# zt_generated_database(name [ART]): ART fills the image checksums from the manifest.
function(zt_generated_database name)
  set(sql_dir ${PROJECT_SOURCE_DIR}/resources/gamedata/${name})
  set(output ${ZT_PACKAGE_DIR}/${name}.db)
  file(GLOB sql_files CONFIGURE_DEPENDS ${sql_dir}/*.sql)
  set(art_args)
  set(art_depends)
  if("ART" IN_LIST ARGN)
    set(art_args --art ${ZT_ART_MANIFEST})
    set(art_depends ${ZT_ART_MANIFEST})
  endif()
  # Every command makes its output's folder first: Ninja makes it by itself, Makefiles do not.
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZT_PACKAGE_DIR}
    COMMAND $<TARGET_FILE:kwomb-assetgen> database --settings ${ZT_SETTINGS_FILE} --sql ${sql_dir} --out ${output}
            ${art_args}
    DEPENDS kwomb-assetgen ${sql_files} ${ZT_SETTINGS_FILE} ${art_depends}
    COMMENT "Generating the packaged database ${name}.db"
    VERBATIM)
  set(zt_generated_databases ${zt_generated_databases} ${output} PARENT_SCOPE)
endfunction()

if(TARGET kwomb-assetgen)
  zt_generated_database(kwomb ART)
  zt_generated_database(user)

  # zt_generated_files(kind manifest folder comment): `kwomb-assetgen <kind>`
  # writes the manifest's files into the folder; a stamp file marks it done.
  set(zt_generated_stamps)
  function(zt_generated_files kind manifest folder comment)
    set(stamp ${PROJECT_BINARY_DIR}/assetgen/${kind}.stamp)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder} ${PROJECT_BINARY_DIR}/assetgen
      COMMAND $<TARGET_FILE:kwomb-assetgen> ${kind} --manifest ${manifest} --out ${folder}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS kwomb-assetgen ${manifest}
      COMMENT ${comment}
      VERBATIM)
    set(zt_generated_stamps ${zt_generated_stamps} ${stamp} PARENT_SCOPE)
  endfunction()
  zt_generated_files(art ${ZT_ART_MANIFEST} ${ZT_CONTENT_DIR} "Generating the placeholder art")
  # The sound writer encodes MP3 through libsndfile (LAME).
  if(NOT ZT_TOOLS_FROM)
    target_link_libraries(kwomb-assetgen PRIVATE PkgConfig::SNDFILE)
  endif()
  zt_generated_files(sound ${ZT_SOUND_MANIFEST} ${ZT_PACKAGE_DIR} "Generating the sound files")
  # Sprite sheets, animation lists, character maps and plain images, into the package root.
  zt_generated_files(sheets ${ZT_SHEET_MANIFEST} ${ZT_PACKAGE_DIR} "Generating the placeholder sprite sheets")

  # The particle pictures and file and the demo tile map, into the package root.
  set(zt_extras_stamp ${PROJECT_BINARY_DIR}/assetgen/extras.stamp)
  add_custom_command(
    OUTPUT ${zt_extras_stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZT_PACKAGE_DIR} ${PROJECT_BINARY_DIR}/assetgen
    COMMAND $<TARGET_FILE:kwomb-assetgen> extras --out ${ZT_PACKAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${zt_extras_stamp}
    DEPENDS kwomb-assetgen
    COMMENT "Generating the placeholder particles and tile map"
    VERBATIM)
  list(APPEND zt_generated_stamps ${zt_extras_stamp})

  # The stage background archives, stage_bg/<leaf>.zip of every background the
  # fixtures name, into the content folder (served by the stand-in server).
  file(GLOB_RECURSE zt_stage_name_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.sql
       ${PROJECT_SOURCE_DIR}/resources/*.json)
  set(zt_stages_stamp ${PROJECT_BINARY_DIR}/assetgen/stages.stamp)
  add_custom_command(
    OUTPUT ${zt_stages_stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZT_CONTENT_DIR} ${PROJECT_BINARY_DIR}/assetgen
    COMMAND $<TARGET_FILE:kwomb-assetgen> stages --scan ${PROJECT_SOURCE_DIR}/resources --out ${ZT_CONTENT_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${zt_stages_stamp}
    DEPENDS kwomb-assetgen ${zt_stage_name_files}
    COMMENT "Generating the stage background archives"
    VERBATIM)
  list(APPEND zt_generated_stamps ${zt_stages_stamp})

  # The build settings go into the package (the client reads them at start),
  # and both databases are served by the stand-in server as the downloads of
  # their version, zip/<version>.<name>, the version their SQL files insert.
  set(zt_package_settings ${ZT_PACKAGE_DIR}/settings.json)
  add_custom_command(
    OUTPUT ${zt_package_settings}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZT_PACKAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${ZT_SETTINGS_FILE} ${zt_package_settings}
    DEPENDS ${ZT_SETTINGS_FILE}
    COMMENT "Copying the build settings into the package"
    VERBATIM)
  set(zt_served_databases)
  foreach(db kwomb user)
    file(GLOB version_sql ${PROJECT_SOURCE_DIR}/resources/gamedata/${db}/*.sql)
    set(version_line)
    foreach(sql ${version_sql})
      file(STRINGS ${sql} line
           REGEX "^INSERT INTO (t_system \\(f_db_version\\)|t_sys \\(f_db_ver\\)) VALUES \\([0-9]+\\);")
      if(line)
        set(version_line "${line}")
      endif()
    endforeach()
    string(REGEX REPLACE ".*VALUES \\(([0-9]+)\\).*" "\\1" db_version "${version_line}")
    if(NOT db_version MATCHES "^[0-9]+$")
      message(FATAL_ERROR "resources/gamedata/${db} inserts no database version")
    endif()
    set(output ${ZT_CONTENT_DIR}/zip/${db_version}.${db}.db)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZT_CONTENT_DIR}/zip
      COMMAND ${CMAKE_COMMAND} -E copy ${ZT_PACKAGE_DIR}/${db}.db ${output}
      DEPENDS ${ZT_PACKAGE_DIR}/${db}.db
      COMMENT "Serving ${db}.db as version ${db_version}"
      VERBATIM)
    list(APPEND zt_served_databases ${output})
  endforeach()

  add_custom_target(zt_resources ALL DEPENDS ${zt_generated_databases} ${zt_generated_stamps}
                                             ${zt_package_settings} ${zt_served_databases})
  # Every program that runs the game (the client, the test programs, the
  # benchmarks) gets the package before it is built. The libraries do not wait
  # for it: they compile while the generator is built, and the fuzz targets,
  # which need no package, do not build it at all.
  function(zt_assetgen_wire)
    get_property(subdirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
    foreach(dir ${subdirs})
      if(NOT dir MATCHES "^${PROJECT_SOURCE_DIR}/(app|tests|bench)$")
        continue()
      endif()
      get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
      foreach(t ${targets})
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "EXECUTABLE")
          add_dependencies(${t} zt_resources)
        endif()
      endforeach()
    endforeach()
    # The tools' tests run the generator itself.
    if(TARGET tools_tests)
      if(NOT ZT_TOOLS_FROM)
        add_dependencies(tools_tests kwomb-assetgen)
      endif()
      target_compile_definitions(tools_tests PRIVATE ZT_ASSETGEN_PATH="$<TARGET_FILE:kwomb-assetgen>"
                                                     ZT_ART_MANIFEST="${ZT_ART_MANIFEST}"
                                                     ZT_SOUND_MANIFEST="${ZT_SOUND_MANIFEST}"
                                                     ZT_SHEET_MANIFEST="${ZT_SHEET_MANIFEST}")
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zt_assetgen_wire)
endif()
