# The translate command, end to end through the built program.
if(TARGET translate)
	foreach(case samples read_setting round_trip write_setting corpus_to_bits standard_streams large_pipe batch failures usage
			identify_and_list headless signals mime_and_thumbnailer install png_against_imagemagick
			out_of_memory)
		add_test(NAME TranslateCommand.${case}
			COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/translate_command.sh ${case})
		set_tests_properties(TranslateCommand.${case} PROPERTIES
			SKIP_RETURN_CODE 77
			ENVIRONMENT "TRANSLATE=$<TARGET_FILE:translate>;SOURCE_DIR=${CMAKE_SOURCE_DIR};CORPUS_DIR=${HG_CORPUS_DIR};BUILD_DIR=${CMAKE_BINARY_DIR};SANITIZED=$<IF:$<OR:$<BOOL:${HG_SANITIZE}>,$<BOOL:${HG_TSAN}>>,ON,OFF>")
	endforeach()
endif()
