# The PNG translator: its unit tests load the add-on file, and its file
# exports the protocol's names and nothing else.
find_package(PNG REQUIRED)
target_link_libraries(hg_test_support PUBLIC PNG::PNG)
target_compile_definitions(hg_tests PRIVATE
	HG_PNG_TRANSLATOR_PATH="$<TARGET_FILE:PNGTranslator>")
add_dependencies(hg_tests PNGTranslator)

add_test(NAME PNGTranslatorFile.ExportsOnlyTheProtocol
	COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.sh $<TARGET_FILE:PNGTranslator>
		translatorName translatorInfo translatorVersion inputFormats outputFormats Identify Translate)
