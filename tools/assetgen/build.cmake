# Generated parts of the application package (${PROJECT_BINARY_DIR}/resources):
# the game database "kwomb.db" and the user database "user.db", built by
# kwomb-assetgen from the SQL files of resources/gamedata/<name>/ (every *.sql,
# in file-name order) and enciphered with the key string of the settings file.
# Nothing binary is kept in the repository.

set(ZT_SETTINGS_FILE "${PROJECT_SOURCE_DIR}/resources/devserver/settings.json"
    CACHE FILEPATH "Settings file whose key string enciphers the packaged databases")

set(ZT_PACKAGE_DIR ${PROJECT_BINARY_DIR}/resources)
set(zt_generated_databases)

function(zt_generated_database name)
  set(sql_dir ${PROJECT_SOURCE_DIR}/resources/gamedata/${name})
  set(output ${ZT_PACKAGE_DIR}/${name}.db)
  file(GLOB sql_files CONFIGURE_DEPENDS ${sql_dir}/*.sql)
  add_custom_command(
    OUTPUT ${output}
    COMMAND $<TARGET_FILE:kwomb-assetgen> database --settings ${ZT_SETTINGS_FILE} --sql ${sql_dir} --out ${output}
    DEPENDS kwomb-assetgen ${sql_files} ${ZT_SETTINGS_FILE}
    COMMENT "Generating the packaged database ${name}.db"
    VERBATIM)
  set(zt_generated_databases ${zt_generated_databases} ${output} PARENT_SCOPE)
endfunction()

if(TARGET kwomb-assetgen)
  zt_generated_database(kwomb)
  zt_generated_database(user)
  add_custom_target(zt_resources ALL DEPENDS ${zt_generated_databases})
  # Everything that runs the game (the client, every test program) links the
  # engine core, so the package is complete before any of them is built.
  add_dependencies(zt_engine_core zt_resources)

  # The tools' tests run the generator itself; wired once the test programs exist.
  function(zt_assetgen_wire_tests)
    if(TARGET tools_tests)
      add_dependencies(tools_tests kwomb-assetgen)
      target_compile_definitions(tools_tests PRIVATE ZT_ASSETGEN_PATH="$<TARGET_FILE:kwomb-assetgen>")
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zt_assetgen_wire_tests)
endif()
