# The desktop's own programs with an installed tree: the thumbnail
# services, and the loaders in programs of their toolkits and in an image
# viewer.
hg_add_script_cases(ThumbnailServices ${CMAKE_CURRENT_SOURCE_DIR}/desktop/thumbnail_services_test.sh)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-artefacts)
string(JOIN " " preload ${HG_FOREIGN_PRELOAD})
set(installed_environment "ARTEFACTS=${CMAKE_BINARY_DIR}/test-artefacts" "PRELOAD=${preload}")
if(TARGET pixbufloader-mag)
	find_package(PkgConfig REQUIRED)
	pkg_get_variable(moduledir gdk-pixbuf-2.0 gdk_pixbuf_moduledir)
	pkg_get_variable(query gdk-pixbuf-2.0 gdk_pixbuf_query_loaders)
	get_property(relative GLOBAL PROPERTY HG_PIXBUF_LOADER_DIR)
	list(APPEND installed_environment PIXBUF_LOADERS_RELATIVE=${relative}
		PIXBUF_QUERY_LOADERS=${query} PIXBUF_MODULEDIR=${moduledir})
endif()
foreach(version 5 6)
	if(TARGET halvorengraphe-mag-qt${version})
		get_property(relative GLOBAL PROPERTY HG_QT${version}_PLUGIN_DIR)
		list(APPEND installed_environment QT${version}_PLUGINS_RELATIVE=${relative})
	endif()
endforeach()
hg_add_script_cases(InstalledLoaders ${CMAKE_CURRENT_SOURCE_DIR}/desktop/installed_loaders_test.sh
	${installed_environment})
