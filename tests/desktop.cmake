# The desktop's own programs with an installed tree: the thumbnail
# services and an image viewer.
if(TARGET translate)
	set(HG_DESKTOP_ENVIRONMENT "TRANSLATE=$<TARGET_FILE:translate>;BUILD_DIR=${CMAKE_BINARY_DIR};SOURCE_DIR=${CMAKE_SOURCE_DIR};CORPUS_DIR=${HG_CORPUS_DIR}")
	foreach(service tumbler gnome_factory)
		add_test(NAME ThumbnailServices.${service}
			COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop/thumbnail_services_test.sh ${service})
		set_tests_properties(ThumbnailServices.${service} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
			ENVIRONMENT "${HG_TEST_ENVIRONMENT};${HG_DESKTOP_ENVIRONMENT}")
	endforeach()
endif()
