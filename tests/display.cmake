# The settings application on a real display, which the test starts for
# itself, and without one.
find_package(X11 REQUIRED)
add_executable(close_window ${CMAKE_CURRENT_SOURCE_DIR}/display/close_window.cpp)
target_link_libraries(close_window PRIVATE X11::X11)

set(HG_TEST_ARTEFACTS ${CMAKE_BINARY_DIR}/test-artefacts)
file(MAKE_DIRECTORY ${HG_TEST_ARTEFACTS})
add_test(NAME SettingsApp.WindowOnTheDisplay
	COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/display/settings_window_test.sh
		$<TARGET_FILE:hg_settings_app> $<TARGET_FILE:close_window> ${HG_TEST_ARTEFACTS})
set_tests_properties(SettingsApp.WindowOnTheDisplay PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
	ENVIRONMENT "${HG_TEST_ENVIRONMENT}")
add_test(NAME SettingsApp.WithoutADisplay
	COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/display/no_display_test.sh $<TARGET_FILE:hg_settings_app>)
set_tests_properties(SettingsApp.WithoutADisplay PROPERTIES ENVIRONMENT "${HG_TEST_ENVIRONMENT}")
