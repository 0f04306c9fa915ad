# halvexfs prefs from saving to a damaged store, in a settings folder of its
# own:  cmake -DTOOL=<halvexfs> -DDIR=<folder, made afresh> -P RunPrefs.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(ENV{XEBSettingsDir} ${DIR})
set(store ${DIR}/preferences.db)

# step(STATUS OUT ERR ARGS...): one command, its exit status and the regular
# expressions its standard output and error must match.
function(step status out err)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE stdout
                  ERROR_VARIABLE stderr)
  if(NOT got STREQUAL status OR NOT stdout MATCHES "${out}" OR NOT stderr MATCHES "${err}")
    message(FATAL_ERROR "halvexfs ${ARGN}: exit ${got} (expected ${status})\n"
                        "stdout:\n${stdout}\nstderr:\n${stderr}")
  endif()
endfunction()

step(1 "no preference store yet" "^$" prefs check)
step(0 "^$" "^$" prefs save --mode exchange --export /x a b c)
step(0 "^kind +folder\nexchange +a\nexchange +b\nexchange +c\nexport +/x\n$" "^$"
     prefs show --mode exchange)
step(1 "^$" "no teamwork list" prefs show --mode teamwork)
step(0 "^${store}\n$" "^$" prefs where)
step(0 "sound" "^$" prefs check)
step(2 "^$" "--mode is required" prefs save --export /x a)

# A store that is not a database: every command names it and the reason,
# and nothing writes to it.
file(REMOVE ${store} ${store}-wal ${store}-shm)
file(WRITE ${store} "not a database\n")
foreach(command "prefs;check" "prefs;show" "prefs;save;--mode;teamwork;--export;/y;q")
  step(2 "^$" "${store}: is not an SQLite database" ${command})
endforeach()
file(READ ${store} kept)
if(NOT kept STREQUAL "not a database\n")
  message(FATAL_ERROR "the damaged store was written:\n${kept}")
endif()
