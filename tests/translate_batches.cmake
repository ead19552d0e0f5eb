# translate's batches for large collections, --scale, the usage messages
# and the bash completion, end to end through the built program.
if(TARGET translate)
	foreach(case files_from skip_existing parallel_hosts scale messages completion)
		add_test(NAME TranslateBatches.${case}
			COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/translate_batches.sh ${case})
		set_tests_properties(TranslateBatches.${case} PROPERTIES
			SKIP_RETURN_CODE 77
			ENVIRONMENT "TRANSLATE=$<TARGET_FILE:translate>;SOURCE_DIR=${CMAKE_SOURCE_DIR};CORPUS_DIR=${HG_CORPUS_DIR};BUILD_DIR=${CMAKE_BINARY_DIR}")
	endforeach()
endif()
