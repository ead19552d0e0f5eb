# Where a program or module of the build tree that is installed elsewhere
# finds the kits. CMake's own way rewrites the path in place at install
# time and reserves the room for it by ending the build tree's path with
# empty entries, which the dynamic loader takes for the current folder:
# it would look for every library there first. Here the build tree's
# folder is written as many times as the installed path needs room (the
# loader searches a folder once however often it is named), and the
# installed file gets its own path when it is installed.
#
#   hg_search_path(TARGET DESTINATION PATH)
#
# DESTINATION is the folder the target is installed into, relative to the
# prefix or absolute, as given to install(TARGETS), which must come first;
# PATH is the installed file's search path, from $ORIGIN.
function(hg_search_path target destination path)
	set(built "${CMAKE_BINARY_DIR}/lib")
	string(LENGTH "${path}" needed)
	set(reserved "${built}")
	string(LENGTH "${reserved}" room)
	while(room LESS needed)
		string(APPEND reserved ":${built}")
		string(LENGTH "${reserved}" room)
	endwhile()
	set_target_properties(${target} PROPERTIES
		BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${reserved}")
	if(IS_ABSOLUTE "${destination}")
		set(folder "${destination}")
	else()
		set(folder "\${CMAKE_INSTALL_PREFIX}/${destination}")
	endif()
	string(REPLACE "$ORIGIN" "\\\$ORIGIN" escaped "${path}")
	install(CODE "file(RPATH_SET FILE \"\$ENV{DESTDIR}${folder}/$<TARGET_FILE_NAME:${target}>\"
		NEW_RPATH \"${escaped}\")")
endfunction()
