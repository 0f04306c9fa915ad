# halvexfs dlname from a fresh settings folder: define a name, resolve a path
# through it, find it by its folder, check the definitions file, remove it.
#   -DTOOL=<;-list: emulator and program>  -DWORK=<a scratch folder of the host>
#   -DSETTINGS=<that folder as the program names it>  -DFOLDER=<the DLName's folder>
#   -DSEP=<the program's path separator>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# run(STATUS REGEX ARGS...): the exit status, and a regular expression that
# standard output followed by standard error must match.
function(run status output)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "XEBSettingsDir=${SETTINGS}" --unset=XEBDLNameDefinitions
            ${TOOL} ${ARGN}
    RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT got STREQUAL status)
    message(FATAL_ERROR "halvexfs ${ARGN}: exit status ${got}, expected ${status}\n${out}\n${err}")
  endif()
  if(NOT "${out}${err}" MATCHES "${output}")
    message(FATAL_ERROR "halvexfs ${ARGN}: output does not match '${output}':\n${out}\n${err}")
  endif()
endfunction()

string(REPLACE "\\" "\\\\" folder_regex "${FOLDER}")
string(REPLACE "\\" "\\\\" sep_regex "${SEP}")
# The folder is not there: defined all the same, with a warning.
run(0 "DATA=${folder_regex}\r?\nhalvexfs: warning: dlname add: '${folder_regex}' is not a folder"
    dlname add DATA ${FOLDER})
run(0 "DATA=${folder_regex} \\(unchanged\\)" dlname add DATA ${FOLDER})
run(0 "DATA=${folder_regex}x \\(replaces ${folder_regex}\\)" dlname add DATA ${FOLDER}x)
run(0 "DATA=${folder_regex} \\(replaces ${folder_regex}x\\)" dlname add DATA ${FOLDER})
run(1 "refused the folder '${folder_regex}\\\\nEVIL=x': it holds a line break"
    dlname add NL "${FOLDER}\nEVIL=x")
# One answer a path, one a line; --tsv keeps the question beside it.
run(0 "^${folder_regex}${sep_regex}plans${sep_regex}plan\\.txt\r?\n$"
    dlname resolve DATA/plans/plan.txt)
# (TSV doubles a backslash.)
run(0 "^dlname path\treal path\r?\nDATA/plans/plan\\.txt\t[^\n]+plan\\.txt\r?\n$"
    --tsv dlname resolve DATA/plans/plan.txt)
run(1 "cannot resolve 'DATA/../../etc/passwd': it holds a '\\.\\.' component"
    dlname resolve DATA/../../etc/passwd)
run(0 "^DATA\r?\n$" dlname find ${FOLDER})
run(0 "^DATA/plans/plan\\.txt\r?\n$" dlname find --within ${FOLDER}${SEP}plans${SEP}plan.txt)
run(0 "^DATA\r?\n$" dlname find --within ${FOLDER})
run(1 "no DLName's folder holds" dlname find --within ${FOLDER}x${SEP}plan.txt)
run(1 "^halvexfs: dlname find: no DLName has the folder '" dlname find ${FOLDER}${SEP})  # exactly
if(SEP STREQUAL "\\")
  # Windows takes both for one folder: the lookup does not, and says so.
  string(TOLOWER "${FOLDER}" lower)
  string(REPLACE "\\" "/" slashed "${lower}")
  run(1 "no DLName has the folder '${slashed}/'; DATA has '${folder_regex}', which differs from it only in case or separators\r?\n$"
      dlname find ${slashed}/)
  run(1 "no DLName has the folder '${slashed}/other'\r?\n$" dlname find ${slashed}/other)
endif()
run(0 "^dlname +folder\r?\nDATA +${folder_regex}\r?\n$" dlname list)
run(1 "^halvexfs: dlname add: refused the name 'TWO WORDS'" dlname add "TWO WORDS" ${FOLDER})
run(0 ": 1 definitions, 0 bad lines" dlname check)
file(APPEND ${WORK}/cfg/DLNameDefinitions.txt "this line is bad\n")
run(1 ":2: no '=' between a name and a folder\r?\n.*1 definitions, 1 bad lines" dlname check)
run(0 "DATA removed" dlname remove DATA)
run(1 "no definition of 'DATA' in '" dlname remove DATA)
run(1 "\nhalvexfs: dlname resolve: cannot resolve 'DATA/x': it does not begin with a registered DLName\r?\n$"
    dlname resolve DATA/x)
run(0 "^active\r?\n$" dlname status)
file(WRITE ${WORK}/cfg/DLNameActivation "1\n")
run(1 "^inactive\r?\n$" dlname status)
run(1 "warning: DLNames are inactive" dlname resolve DATA/x)
file(REMOVE_RECURSE ${WORK})
