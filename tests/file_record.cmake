# The files' own records through the translate command: identify's JSON
# and long forms, and the record carried into PNG files and back.
if(TARGET translate)
	foreach(case identify_json identify_verbose png_chunks png_position)
		add_test(NAME FileRecord.${case}
			COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/file_record.sh ${case})
		set_tests_properties(FileRecord.${case} PROPERTIES
			SKIP_RETURN_CODE 77
			ENVIRONMENT "TRANSLATE=$<TARGET_FILE:translate>;SOURCE_DIR=${CMAKE_SOURCE_DIR};CORPUS_DIR=${HG_CORPUS_DIR}")
	endforeach()
endif()
