# hg_library_soname(RESULT NAME DIRECTORY...): the SONAME of the shared
# library libNAME found in DIRECTORY... or the system's folders, for a
# library loaded by that name on first use (dlopen) rather than linked.
function(hg_library_soname result name)
	find_library(HG_LIBRARY_FILE_${name} NAMES ${name} HINTS ${ARGN})
	execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${HG_LIBRARY_FILE_${name}}"
		OUTPUT_VARIABLE headers ERROR_QUIET)
	string(REGEX MATCH "SONAME +([^\n]+)" found "${headers}")
	if(NOT CMAKE_MATCH_1)
		message(FATAL_ERROR "lib${name} (${HG_LIBRARY_FILE_${name}}) names no SONAME")
	endif()
	set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
