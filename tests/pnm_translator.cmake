# The PNM translator's file exports the protocol's names and nothing else.
add_test(NAME PNMTranslatorFile.ExportsOnlyTheProtocol
	COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.sh $<TARGET_FILE:PNMTranslator>
		translatorName translatorInfo translatorVersion inputFormats outputFormats Identify Translate)
