# The bash completion of halvexfs offers a file name with a space as one
# word, and an option's own values where it takes them.
#   -DCOMPLETION=<the generated completion script>  -DWORK=<a scratch folder>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(TOUCH "${WORK}/with space.prt.1")
set(script [=[
source "$1"
t() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _halvexfs; printf '[%s]' "${COMPREPLY[@]}"; echo; }
t halvexfs ls wi
t halvexfs ls --sort ''
t halvexfs prefs save --mode ''
t halvexfs --tsv ls --sort t
]=])
execute_process(COMMAND bash -c "${script}" completion ${COMPLETION}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "[with space.prt.1]\n[name][version][size][time]\n[exchange][teamwork]\n[time]\n")
if(NOT got EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "completion gave (status ${got}):\n${out}${err}\nexpected:\n${expected}")
endif()
file(REMOVE_RECURSE ${WORK})
