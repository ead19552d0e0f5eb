# The gdk-pixbuf loader and the Qt plugin, tried in the libraries that load
# them. Each suite is skipped when its loader is not built.
# The cases both suites try, compiled once.
add_library(hg_loader_cases STATIC ${CMAKE_CURRENT_SOURCE_DIR}/loaders/loader_cases.cpp)
target_link_libraries(hg_loader_cases PUBLIC hg_test_support)
target_include_directories(hg_loader_cases PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/loaders)

# The MIME database with the two image types, as a desktop has it once
# the package is installed: gdk-pixbuf recognises a file by its type.
set(HG_TEST_SHARE ${CMAKE_BINARY_DIR}/test-share)
add_custom_command(OUTPUT ${HG_TEST_SHARE}/mime/mime.cache
	COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/host/desktop/halvorengraphe.xml
		${HG_TEST_SHARE}/mime/packages/halvorengraphe.xml
	COMMAND update-mime-database ${HG_TEST_SHARE}/mime
	DEPENDS ${CMAKE_SOURCE_DIR}/host/desktop/halvorengraphe.xml
	COMMENT "Making the tests' MIME database")
add_custom_target(hg_test_mime ALL DEPENDS ${HG_TEST_SHARE}/mime/mime.cache)

# clang 14's leak checker takes a dynamic thread-local block that starts
# 16 bytes into a page for one of the C library's own and reads a size
# from before it, then crashes at exit. The add-on's two buffer slots, as
# the loaders load it, are such a block whenever the allocator happens to
# place them there; loaded with the suite's program, they lie in the
# initial thread-local block instead, which the checker reads right.
set(HG_EARLY_ADDON "")
if(HG_SANITIZE)
	set(HG_EARLY_ADDON "-Wl,--no-as-needed,$<TARGET_FILE:Halvorengraphe>,--as-needed")
endif()

function(hg_loader_suite name source)
	add_executable(${name} ${source})
	target_link_libraries(${name} PRIVATE hg_loader_cases GTest::gtest_main ${ARGN} ${HG_EARLY_ADDON})
	add_dependencies(${name} Halvorengraphe hg_test_mime)
endfunction()

if(TARGET pixbufloader-mag)
	find_package(PkgConfig REQUIRED)
	pkg_check_modules(GDK_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
	pkg_get_variable(GDK_PIXBUF_MODULEDIR gdk-pixbuf-2.0 gdk_pixbuf_moduledir)
	pkg_get_variable(GDK_PIXBUF_QUERY_LOADERS gdk-pixbuf-2.0 gdk_pixbuf_query_loaders)
	# A loaders cache of the system's loaders and ours, so that ours has to
	# win recognition among them.
	file(GLOB system_loaders ${GDK_PIXBUF_MODULEDIR}/*.so)
	set(HG_PIXBUF_CACHE ${CMAKE_BINARY_DIR}/loaders/gdk-pixbuf/loaders.cache)
	add_custom_command(OUTPUT ${HG_PIXBUF_CACHE}
		COMMAND env ${HG_FOREIGN_PRELOAD} ${GDK_PIXBUF_QUERY_LOADERS} ${system_loaders}
			$<TARGET_FILE:pixbufloader-mag> $<TARGET_FILE:pixbufloader-maki> > ${HG_PIXBUF_CACHE}
		DEPENDS pixbufloader-mag pixbufloader-maki
		COMMENT "Making the tests' gdk-pixbuf loaders cache")
	add_custom_target(hg_pixbuf_cache ALL DEPENDS ${HG_PIXBUF_CACHE})

	hg_loader_suite(hg_gdk_pixbuf_tests loaders/gdk_pixbuf_loader_test.cpp PkgConfig::GDK_PIXBUF)
	add_dependencies(hg_gdk_pixbuf_tests hg_pixbuf_cache)
	# The suite names its own loaders cache and MIME database.
	target_compile_definitions(hg_gdk_pixbuf_tests PRIVATE
		HG_PIXBUF_CACHE="${HG_PIXBUF_CACHE}" HG_TEST_SHARE="${HG_TEST_SHARE}")
	gtest_discover_tests(hg_gdk_pixbuf_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT
		"${HG_TEST_ENVIRONMENT}")
else()
	add_test(NAME GdkPixbufLoader.NotBuilt COMMAND sh -c "echo 'skipped: HG_GDK_PIXBUF_LOADER is OFF'; exit 77")
	set_tests_properties(GdkPixbufLoader.NotBuilt PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The Qt plugin's suite, built against each Qt the plugin is built for.
foreach(version 5 6)
	if(TARGET halvorengraphe-mag-qt${version})
		find_package(Qt${version} REQUIRED COMPONENTS Gui)
		hg_loader_suite(hg_qt${version}_plugin_tests loaders/qt_plugin_test.cpp Qt${version}::Gui)
		add_dependencies(hg_qt${version}_plugin_tests halvorengraphe-mag-qt${version})
		target_compile_definitions(hg_qt${version}_plugin_tests PRIVATE
			HG_QT_PLUGINS="${CMAKE_BINARY_DIR}/loaders/qt${version}")
		gtest_discover_tests(hg_qt${version}_plugin_tests DISCOVERY_TIMEOUT 60
			TEST_PREFIX Qt${version}. PROPERTIES ENVIRONMENT "${HG_TEST_ENVIRONMENT}")
	else()
		add_test(NAME Qt${version}.QtPlugin.NotBuilt
			COMMAND sh -c "echo 'skipped: the Qt ${version} plugin is not built'; exit 77")
		set_tests_properties(Qt${version}.QtPlugin.NotBuilt PROPERTIES SKIP_RETURN_CODE 77)
	endif()
endforeach()
