# SQLite, which keeps the preference store, as the target SQLite::SQLite3.
#
# Linux: the system's library. Windows: SQLite compiled by the cross
# toolchain from Debian's sqlite3 source package of the same version as the
# system's library, generated once per build tree (build/<preset>/sqlite) and
# linked statically, so the platform DLL imports no SQLite DLL. No SQLite
# source is kept in the repository.
if(NOT WIN32)
  find_package(SQLite3 REQUIRED)
  return()
endif()

enable_language(C)
find_program(HFS_DPKG_QUERY dpkg-query REQUIRED)
execute_process(COMMAND ${HFS_DPKG_QUERY} -W -f=\${Version} libsqlite3-dev
                OUTPUT_VARIABLE HFS_SQLITE_VERSION RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR HFS_SQLITE_VERSION STREQUAL "")
  message(FATAL_ERROR "libsqlite3-dev is not installed (scripts/install-deps.sh installs it)")
endif()

set(HFS_SQLITE_DIR ${CMAKE_BINARY_DIR}/sqlite)
add_custom_command(
    OUTPUT ${HFS_SQLITE_DIR}/sqlite3.c ${HFS_SQLITE_DIR}/sqlite3.h
    COMMAND /bin/sh ${CMAKE_CURRENT_LIST_DIR}/sqlite-amalgamation.sh ${HFS_SQLITE_DIR}
            ${HFS_SQLITE_VERSION}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sqlite-amalgamation.sh
    COMMENT "Generating SQLite ${HFS_SQLITE_VERSION} from Debian's source package"
    VERBATIM)

add_library(hfs_sqlite3 STATIC ${HFS_SQLITE_DIR}/sqlite3.c)
target_compile_definitions(hfs_sqlite3 PRIVATE
    SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0 SQLITE_DEFAULT_FOREIGN_KEYS=1)
target_compile_options(hfs_sqlite3 PRIVATE -w)
target_include_directories(hfs_sqlite3 SYSTEM INTERFACE ${HFS_SQLITE_DIR})
add_library(SQLite::SQLite3 ALIAS hfs_sqlite3)
